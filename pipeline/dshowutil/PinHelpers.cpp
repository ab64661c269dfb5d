#include "pipeline/dshowutil/PinHelpers.h"

#include <algorithm>
#include <set>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

bool EnumFilterPins(IBaseFilter* filter, std::vector<ComPtr<IPin>>& pins) {
  pins.clear();
  if (!filter) return false;
  ComPtr<IEnumPins> e;
  if (FAILED(filter->EnumPins(e.ReleaseAndGetAddressOf())) || !e) return false;
  pins = RemainingItems<IPin>(e.Get());
  return true;
}

bool PinDirection(IPin* pin, PIN_DIRECTION& direction) {
  return pin && SUCCEEDED(pin->QueryDirection(&direction));
}

namespace {
ComPtr<IPin> Peer(IPin* pin) {
  ComPtr<IPin> peer;
  if (!pin || pin->ConnectedTo(peer.ReleaseAndGetAddressOf()) != S_OK) return nullptr;
  return peer;
}

// The pins of that direction, in enumeration order.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction) {
  std::vector<ComPtr<IPin>> all, result;
  EnumFilterPins(filter, all);
  for (auto& pin : all) {
    PIN_DIRECTION d;
    if (PinDirection(pin.Get(), d) && d == direction) result.push_back(pin);
  }
  return result;
}

HRESULT FindThroughPin(IPin* pin, REFIID riid, void** ppv, std::set<IBaseFilter*>& visited) {
  PIN_DIRECTION direction;
  if (!PinDirection(pin, direction)) return E_NOINTERFACE;
  ComPtr<IPin> peer = Peer(pin);
  if (!peer) return E_NOINTERFACE;
  ComPtr<IBaseFilter> filter = GetFilterFromPin(peer.Get());
  if (!filter) return E_NOINTERFACE;
  HRESULT hr = filter->QueryInterface(riid, ppv);
  if (SUCCEEDED(hr)) return hr;
  // A cycle in the graph must not recurse for ever.
  if (!visited.insert(filter.Get()).second) return hr;
  for (auto& next : PinsOf(filter.Get(), direction)) {
    hr = FindThroughPin(next.Get(), riid, ppv, visited);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}
}  // namespace

ComPtr<IBaseFilter> GetFilterFromPin(IPin* pin) {
  if (!pin) return nullptr;
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  ComPtr<IBaseFilter> filter;
  filter.Attach(info.pFilter);
  return filter;
}

GUID GetFilterClassID(IBaseFilter* filter) {
  CLSID clsid = GUID_NULL;
  if (!filter || filter->GetClassID(&clsid) != S_OK) return GUID_NULL;
  return clsid;
}

GUID GetPinFilterClassID(IPin* pin) { return GetFilterClassID(GetFilterFromPin(pin).Get()); }

ComPtr<IPin> GetConnectedPin(IBaseFilter*, IPin* pin) { return Peer(pin); }

QString GetPinName(IPin* pin) {
  if (!pin) return QString();
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return QString();
  if (info.pFilter) info.pFilter->Release();
  int n = 0;
  while (n < MAX_PIN_NAME && info.achName[n]) ++n;
  return QString::fromUtf16(info.achName, n);
}

ComPtr<IPin> FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction) {
  return GetPinByDirection(direction, 0, filter);
}

ComPtr<IPin> GetPinByDirection(PIN_DIRECTION direction, int n, IBaseFilter* filter) {
  auto pins = PinsOf(filter, direction);
  if (n < 0 || size_t(n) >= pins.size()) return nullptr;
  return pins[size_t(n)];
}

ComPtr<IPin> GetInputPin(IBaseFilter* filter, int n) { return GetPinByDirection(PINDIR_INPUT, n, filter); }
ComPtr<IPin> GetOutputPin(IBaseFilter* filter, int n) { return GetPinByDirection(PINDIR_OUTPUT, n, filter); }

ComPtr<IPin> GetUnconnectedPin(PIN_DIRECTION direction, IBaseFilter* filter) {
  for (auto& pin : PinsOf(filter, direction))
    if (!Peer(pin.Get())) return pin;
  return nullptr;
}

ComPtr<IPin> GetConnectedPinByDirection(PIN_DIRECTION direction, IBaseFilter* filter) {
  for (auto& pin : PinsOf(filter, direction))
    if (Peer(pin.Get())) return pin;
  return nullptr;
}

int CountConnectedPins(PIN_DIRECTION direction, IBaseFilter* filter) {
  int n = 0;
  for (auto& pin : PinsOf(filter, direction))
    if (Peer(pin.Get())) ++n;
  return n;
}

int CountFilterPins(IBaseFilter* filter, int& inputs, int& outputs, int& connectedInputs, int& connectedOutputs) {
  inputs = outputs = connectedInputs = connectedOutputs = 0;
  std::vector<ComPtr<IPin>> pins;
  EnumFilterPins(filter, pins);
  for (auto& pin : pins) {
    PIN_DIRECTION d;
    if (!PinDirection(pin.Get(), d)) continue;
    bool connected = bool(Peer(pin.Get()));
    if (d == PINDIR_INPUT) {
      ++inputs;
      connectedInputs += connected;
    } else {
      ++outputs;
      connectedOutputs += connected;
    }
  }
  return inputs + outputs;
}

bool HasMultiplePins(IBaseFilter* filter, bool connectedOnly) {
  int in, out, cin, cout;
  CountFilterPins(filter, in, out, cin, cout);
  return connectedOnly ? cout > 1 : out > 1;
}

ComPtr<IPin> GetUpstreamPin(IBaseFilter* filter, IPin* pin) {
  if (pin) return Peer(pin);
  for (auto& input : PinsOf(filter, PINDIR_INPUT))
    if (auto peer = Peer(input.Get())) return peer;
  return nullptr;
}

ComPtr<IBaseFilter> GetUpstreamFilter(IBaseFilter* filter, IPin* pin) {
  return GetFilterFromPin(GetUpstreamPin(filter, pin).Get());
}

ComPtr<IBaseFilter> GetPrevFilter(IFilterGraph* graph, IBaseFilter* filter) {
  if (!graph || !filter) return nullptr;
  return GetFilterFromPin(Peer(GetInputPin(filter, 0).Get()).Get());
}

ComPtr<IBaseFilter> GetNextFilter(IFilterGraph* graph, IBaseFilter* filter) {
  if (!graph || !filter) return nullptr;
  return GetFilterFromPin(Peer(GetOutputPin(filter, 0).Get()).Get());
}

HRESULT FindInterfaceThroughPin(IPin* pin, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  std::set<IBaseFilter*> visited;
  return FindThroughPin(pin, riid, ppv, visited);
}

// ---------------------------------------------------------------------------------------------

TDSPinList::TDSPinList(IBaseFilter* BaseFilter) : FFilter(BaseFilter) { Update(); }

void TDSPinList::Update() {
  std::vector<ComPtr<IPin>> pins;
  ComPtr<IBaseFilter> filter;
  {
    std::lock_guard g(FLock);
    filter = FFilter;
  }
  if (!filter) return;
  EnumFilterPins(filter.Get(), pins);
  std::lock_guard g(FLock);
  FPins.insert(FPins.end(), pins.begin(), pins.end());
}

void TDSPinList::Assign(IBaseFilter* BaseFilter) {
  {
    std::lock_guard g(FLock);
    FPins.clear();
    FFilter = BaseFilter;
  }
  Update();
}

int TDSPinList::Count() const {
  std::lock_guard g(FLock);
  return int(FPins.size());
}

ComPtr<IPin> TDSPinList::GetPin(int index) const {
  std::lock_guard g(FLock);
  if (index < 0 || size_t(index) >= FPins.size()) return nullptr;
  return FPins[size_t(index)];
}

void TDSPinList::PutPin(int index, IPin* pin) {
  std::lock_guard g(FLock);
  if (index >= 0 && size_t(index) < FPins.size()) FPins[size_t(index)] = pin;
}

ComPtr<IPin> TDSPinList::First() const { return GetPin(0); }

ComPtr<IPin> TDSPinList::Last() const {
  std::lock_guard g(FLock);
  return FPins.empty() ? nullptr : FPins.back();
}

int TDSPinList::IndexOf(IPin* pin) const {
  std::lock_guard g(FLock);
  for (size_t i = 0; i < FPins.size(); ++i)
    if (FPins[i].Get() == pin) return int(i);
  return -1;
}

int TDSPinList::Add(IPin* pin) {
  std::lock_guard g(FLock);
  FPins.emplace_back(pin);
  return int(FPins.size()) - 1;
}

void TDSPinList::Insert(int index, IPin* pin) {
  std::lock_guard g(FLock);
  index = std::clamp(index, 0, int(FPins.size()));
  FPins.insert(FPins.begin() + index, ComPtr<IPin>(pin));
}

int TDSPinList::Remove(IPin* pin) {
  std::lock_guard g(FLock);
  for (size_t i = 0; i < FPins.size(); ++i) {
    if (FPins[i].Get() != pin) continue;
    FPins.erase(FPins.begin() + long(i));
    return int(i);
  }
  return -1;
}

void TDSPinList::Clear() {
  std::lock_guard g(FLock);
  FPins.clear();
}

bool TDSPinList::GetPinInfo(int index, PIN_INFO& info) const {
  info = PIN_INFO{};
  ComPtr<IPin> pin = GetPin(index);
  return pin && SUCCEEDED(pin->QueryPinInfo(&info));
}

std::vector<ComPtr<IPin>> TDSPinList::Snapshot() const {
  std::lock_guard g(FLock);
  return FPins;
}

namespace {

// The pin's first media type as (major, sub); false when it lists none.
bool firstPinType(IPin* pin, GUID& major, GUID& sub) {
  ComPtr<IEnumMediaTypes> e;
  if (!pin || FAILED(pin->EnumMediaTypes(e.ReleaseAndGetAddressOf())) || !e) return false;
  AM_MEDIA_TYPE* mt = nullptr;
  ULONG got = 0;
  if (e->Next(1, &mt, &got) != S_OK || got != 1 || !mt) return false;
  major = mt->majortype;
  sub = mt->subtype;
  DeleteMediaType(mt);
  return true;
}

}  // namespace

bool IsVbiPin(IPin* pin) {
  GUID major, sub;
  return firstPinType(pin, major, sub) && major == MEDIATYPE_VBI;
}

bool IsRawCapturePin(IPin* pin) {
  static constexpr GUID MEDIASUBTYPE_DONT = FourCCGuid("DONT");
  GUID major, sub;
  if (!firstPinType(pin, major, sub)) return true;
  return major == MEDIATYPE_Video && (sub == MEDIASUBTYPE_YV12 || sub == MEDIASUBTYPE_IYUV || sub == MEDIASUBTYPE_I420 ||
                                      sub == MEDIASUBTYPE_YUY2 || sub == MEDIASUBTYPE_DONT);
}
