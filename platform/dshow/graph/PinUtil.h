#pragma once
// Small pin and filter questions the graph manager asks.
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"

std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter);
std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter, PIN_DIRECTION dir);
bool PinDirectionIs(IPin* pin, PIN_DIRECTION dir);
// The filter owning the pin (a reference), or null.
ComPtr<IBaseFilter> PinFilter(IPin* pin);
ComPtr<IPin> ConnectedPeer(IPin* pin);
// The output pin's preferred types as (major, sub) pairs, in its order.
std::vector<std::pair<GUID, GUID>> PinTypePairs(IPin* pin);
// A renderer: says so through IAMFilterMiscFlags, or has input pins and no output pins.
bool IsRendererFilter(IBaseFilter* filter);
// Same COM identity.
bool SameObject(IUnknown* a, IUnknown* b);
