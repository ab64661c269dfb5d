#pragma once
// The video chain as renderer insertion builds it: the system's video transform in front of
// every video renderer.
#include "platform/dshow/GraphInterfaces.h"

HRESULT SetUpVideoChain(IGraphBuilder* g);
