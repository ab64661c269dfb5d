/*
 * Answers questions about filters and pins by walking their COM enumerators and turning the
 * results into vectors and owning pointers. The other functions build on FilterPins and
 * PinDirectionIs, and a null or failing object gives an empty, null or false answer instead of an
 * error code.
 */
#include "platform/dshow/graph/PinUtil.h"

#include "platform/dshow/MediaType.h"

std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter) {
  std::vector<ComPtr<IPin>> pins;
  if (!filter) return pins;
  ComPtr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.ReleaseAndGetAddressOf())) || !e) return pins;
  // The bound ends the walk even if an enumerator never reports its end.
  for (int guard = 0; guard < 4096; ++guard) {
    IPin* p = nullptr;
    ULONG got = 0;
    if (e->Next(1, &p, &got) != S_OK || got != 1 || !p) break;
    ComPtr<IPin> pin;
    // Next already added a reference for the caller; Attach takes it over without adding a second.
    pin.Attach(p);
    pins.push_back(pin);
  }
  return pins;
}

std::vector<ComPtr<IPin>> FilterPins(IBaseFilter* filter, PIN_DIRECTION dir) {
  std::vector<ComPtr<IPin>> out;
  for (auto& p : FilterPins(filter))
    if (PinDirectionIs(p.Get(), dir)) out.push_back(p);
  return out;
}

bool PinDirectionIs(IPin* pin, PIN_DIRECTION dir) {
  PIN_DIRECTION d;
  return pin && SUCCEEDED(pin->QueryDirection(&d)) && d == dir;
}

ComPtr<IBaseFilter> PinFilter(IPin* pin) {
  ComPtr<IBaseFilter> f;
  PIN_INFO info{};
  // QueryPinInfo returns pFilter with a reference, which passes to the result here.
  if (pin && SUCCEEDED(pin->QueryPinInfo(&info)) && info.pFilter) f.Attach(info.pFilter);
  return f;
}

ComPtr<IPin> ConnectedPeer(IPin* pin) {
  ComPtr<IPin> peer;
  if (pin && pin->ConnectedTo(peer.ReleaseAndGetAddressOf()) != S_OK) peer.Reset();
  return peer;
}

std::vector<std::pair<GUID, GUID>> PinTypePairs(IPin* pin) {
  std::vector<std::pair<GUID, GUID>> pairs;
  ComPtr<IEnumMediaTypes> e;
  if (!pin || FAILED(pin->EnumMediaTypes(e.ReleaseAndGetAddressOf())) || !e) return pairs;
  for (int guard = 0; guard < 1024; ++guard) {
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    if (e->Next(1, &mt, &got) != S_OK || got != 1 || !mt) break;
    pairs.emplace_back(mt->majortype, mt->subtype);
    // Each type is allocated by the enumerator and freed here once both GUIDs are copied.
    DeleteMediaType(mt);
  }
  return pairs;
}

bool IsRendererFilter(IBaseFilter* filter) {
  if (!filter) return false;
  ComPtr<IAMFilterMiscFlags> flags;
  if (SUCCEEDED(filter->QueryInterface(IAMFilterMiscFlags::iid, reinterpret_cast<void**>(flags.ReleaseAndGetAddressOf()))) &&
      flags && (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER))
    return true;
  // Stays false for a filter without any pins, which therefore doesn't count as a renderer.
  bool inputs = false;
  for (auto& p : FilterPins(filter)) {
    if (PinDirectionIs(p.Get(), PINDIR_OUTPUT)) return false;
    inputs = true;
  }
  return inputs;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // COM promises a stable pointer only for IUnknown, so two different interfaces of one object
  // compare equal only after this query.
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ua.ReleaseAndGetAddressOf()));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ub.ReleaseAndGetAddressOf()));
  return ua && ua == ub;
}
