#pragma once
// Every interface of the media pipeline in one include.
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/SampleInterfaces.h"
