#pragma once
// The splitter's own in-process interfaces live with the graph-building code that asks for them.
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
