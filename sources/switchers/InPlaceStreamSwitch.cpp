/*
 * Lets one of several audio inputs feed a single output, reusing the buffer each sample arrived
 * in. Every input compares itself with the shared atomic FpSelectedPin; a sample of the selected
 * one continues through the master input's base class code to Transform. Connecting the output or
 * calling Enable raises FneedMediaTypeChange, and the next Transform takes it down and attaches
 * the selected input's type to that sample. The extra inputs live in FInputPinsList under
 * FcsFilter, which grows as inputs connect. Enable picks the new input first and seeks the graph
 * after, so data restarts with the new choice in force.
 */
#include "sources/switchers/InPlaceStreamSwitch.h"

#include <chrono>
#include <thread>
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/switchers/SwitcherCommon.h"

namespace {
// Counts the inputs beyond the master, so the filter can reach 101 inputs in all.
constexpr std::size_t kMaxExtraInputs = 100;
constexpr LONG kSamplesPerBuffer = 352800;
}  // namespace

// ---- pins ----

TSwitcherInPlaceInputPin::TSwitcherInPlaceInputPin(TSwitcherInPlaceFilter* filter, HRESULT* phr, const QString& name)
    : TBCTransInPlaceInputPin("SwitcherInPlaceInputPin", filter, phr, name), FSwitcher(filter) {
  SetReconnectWhenActive(true);
}

HRESULT TSwitcherInPlaceInputPin::CheckConnect(IPin* pPin) {
  const HRESULT hr = CheckSwitcherInputPeer(pPin);
  return FAILED(hr) ? hr : TBCTransInPlaceInputPin::CheckConnect(pPin);
}

HRESULT TSwitcherInPlaceInputPin::CompleteConnect(IPin* pReceivePin) {
  const HRESULT hr = TBCTransInPlaceInputPin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  // AddSpareInput walks and grows the list without locking, so the lock has to be held here.
  TBCAutoLock l(FSwitcher->FilterLock());
  const HRESULT grown = FSwitcher->AddSpareInput();
  // S_FALSE means another extra input is still free: the connection stands and the pin keeps its
  // name. A real failure is handed back although the base class had completed the connection.
  if (grown != S_OK) return grown == S_FALSE ? hr : grown;
  const TSwitcherInputName n = NameSwitcherInput(this);
  if (!n.name.isEmpty()) SetName(n.name);
  return hr;
}

HRESULT TSwitcherInPlaceInputPin::Receive(IMediaSample* pSample) {
  if (!FSwitcher->IsSelected(this)) {
    // The short sleep keeps an upstream thread that tries again at once from spinning on the
    // refusal.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return E_NOINTERFACE;
  }
  // Runs the base checks on the pin that really got the sample. S_FALSE stops here too, not just
  // errors.
  HRESULT hr = TBCBaseInputPin::Receive(pSample);
  if (hr != S_OK) return hr;
  // The in-place machinery works on the master input: the selected sample goes through it.
  TSwitcherInPlaceInputPin* master = FSwitcher->MasterPin();
  // The qualified call skips this class's own Receive. A virtual call would refuse the sample
  // whenever the master is not the selected input, and would recurse without end when it is.
  return master->TBCTransformInputPin::Receive(pSample);
}

HRESULT TSwitcherInPlaceInputPin::EndOfStream() {
  // An input not selected ends its stream when it is refused: that is not the output's end.
  if (!FSwitcher->IsSelected(this)) return S_OK;
  return TBCTransInPlaceInputPin::EndOfStream();
}

HRESULT TSwitcherInPlaceInputPin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(Name());
  return *Id ? S_OK : E_OUTOFMEMORY;
}

TSwitcherInPlaceOutputPin::TSwitcherInPlaceOutputPin(TSwitcherInPlaceFilter* filter, HRESULT* phr)
    : TBCTransInPlaceOutputPin("SwitcherInPlaceOutputPin", filter, phr, QStringLiteral("Output")), FSwitcher(filter) {}

TSwitcherInPlaceOutputPin::~TSwitcherInPlaceOutputPin() {
  // Drops the helper's own count; a plain Release could go to the outer owner instead.
  if (FSeeking) FSeeking->NonDelegatingRelease();
}

HRESULT TSwitcherInPlaceOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMediaPosition::iid || riid == IMediaSeeking::iid) {
    TSwitcherInPlaceFilter* f = FSwitcher;
    // The inputs are handed over as a callable, so they can be gathered at the time of a call
    // instead of being fixed here.
    return QuerySwitcherSeeking(FSeeking, GetOwner(), this, [f] { return f->SeekingInputs(); }, riid, ppv);
  }
  return TBCTransInPlaceOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TSwitcherInPlaceOutputPin::CheckConnect(IPin* pPin) {
  const HRESULT hr = CheckSwitcherOutputPeer(pPin);
  return FAILED(hr) ? hr : TBCTransInPlaceOutputPin::CheckConnect(pPin);
}

HRESULT TSwitcherInPlaceOutputPin::QueryId(LPWSTR* Id) {
  if (!Id) return E_POINTER;
  *Id = CoTaskMemAllocString(Name());
  return *Id ? S_OK : E_OUTOFMEMORY;
}

// ---- filter ----

TSwitcherInPlaceFilter::TSwitcherInPlaceFilter()
    : TBCTransInPlaceFilter("SwitcherInPlace", nullptr, CLSID_SwitcherInPlaceFilter, nullptr, false) {}

// The extra inputs keep a raw pointer to this filter, so they are destroyed while its members
// still exist.
TSwitcherInPlaceFilter::~TSwitcherInPlaceFilter() { FInputPinsList.clear(); }

HRESULT TSwitcherInPlaceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAMStreamSelect::iid) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
  return TBCTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

void TSwitcherInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  auto master = std::make_unique<TSwitcherInPlaceInputPin>(this, &hr, QStringLiteral("Audio In 1"));
  auto output = std::make_unique<TSwitcherInPlaceOutputPin>(this, &hr);
  // Both pins are made before either is handed over: on failure the unique_ptrs free them and the
  // filter keeps none.
  if (FAILED(hr)) return;
  FInput = master.release();
  FOutput = output.release();
  FpSelectedPin = MasterPin();
}

int TSwitcherInPlaceFilter::GetPinCount() {
  TBCAutoLock l(&FcsFilter);
  return int(FInputPinsList.size()) + 2;
}

// Numbers 0 and 1 belong to the base class pair, the extras follow. With three extras GetPinCount
// gives 5, and n = 4 yields FInputPinsList[2].
TBCBasePin* TSwitcherInPlaceFilter::GetPin(int n) {
  if (n < 2) return TBCTransInPlaceFilter::GetPin(n);
  TBCAutoLock l(&FcsFilter);
  const std::size_t k = std::size_t(n - 2);
  return k < FInputPinsList.size() ? FInputPinsList[k].get() : nullptr;
}

// The caller holds the filter lock. Just the extras are searched for a free pin, so a free master
// does not stop the list from growing.
HRESULT TSwitcherInPlaceFilter::AddSpareInput() {
  for (auto& p : FInputPinsList)
    if (!p->IsConnected()) return S_FALSE;
  if (FInputPinsList.size() >= kMaxExtraInputs) return E_FAIL;
  HRESULT hr = S_OK;
  // The master is Audio In 1, so the first extra, made with the counter at 0, becomes Audio In 2.
  // The counter moves on only after success, which leaves no gaps in the names.
  auto pin = std::make_unique<TSwitcherInPlaceInputPin>(this, &hr, QStringLiteral("Audio In %1").arg(FNextInputPinNumber + 2));
  if (FAILED(hr)) return E_FAIL;
  ++FNextInputPinNumber;
  FInputPinsList.push_back(std::move(pin));
  IncrementPinVersion();
  return S_OK;
}

// Accepting a type also records its channels and sample width, which DecideBufferSize reads later;
// the last type accepted counts.
HRESULT TSwitcherInPlaceFilter::CheckInputType(const AM_MEDIA_TYPE* mtIn) {
  const HRESULT hr = CheckSwitcherAudioType(mtIn, false);
  if (hr == S_OK) {
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mtIn->pbFormat);
    FNumCh = wf->nChannels;
    FBitsSample = wf->wBitsPerSample;
  }
  return hr;
}

HRESULT TSwitcherInPlaceFilter::CheckConnect(PIN_DIRECTION dir, IPin* pPin) {
  if (dir == PINDIR_OUTPUT) {
    ComPtr<IBaseFilter> f = GetFilterFromPin(pPin);
    if (!f || GetFilterClassID(f.Get()) == CLSID_MorganSwitcher) return VFW_E_CANNOT_CONNECT;
  }
  return TBCTransInPlaceFilter::CheckConnect(dir, pPin);
}

HRESULT TSwitcherInPlaceFilter::CompleteConnect(PIN_DIRECTION dir, IPin* pReceivePin) {
  if (dir == PINDIR_OUTPUT) FneedMediaTypeChange = true;
  return TBCTransInPlaceFilter::CompleteConnect(dir, pReceivePin);
}

HRESULT TSwitcherInPlaceFilter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
  if (!MasterPin() || !MasterPin()->IsConnected()) return E_UNEXPECTED;
  if (!pAlloc || !pProperties) return E_POINTER;
  // Two seconds of 44.1 kHz stereo a buffer, whatever the format.
  ALLOCATOR_PROPERTIES want{4, LONG(FNumCh) * kSamplesPerBuffer * (FBitsSample / 8), 1, 0}, actual{};
  const HRESULT hr = pAlloc->SetProperties(&want, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties may succeed and still grant less than asked, so the result is compared.
  return actual.cBuffers < want.cBuffers || actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT TSwitcherInPlaceFilter::StartStreaming() {
  FbStartStreaming = true;
  return TBCTransInPlaceFilter::StartStreaming();
}

HRESULT TSwitcherInPlaceFilter::Transform(IMediaSample* pSample) {
  // The exchange reads and clears the flag in one step, so a request raised meanwhile by Enable is
  // not lost and each request marks one sample.
  if (!FneedMediaTypeChange.exchange(false)) return S_OK;
  TSwitcherInPlaceInputPin* selected = FpSelectedPin;
  if (!selected) return S_OK;
  TBCMediaType mt;
  selected->ConnectionMediaType(&mt);
  // Called for its side effect: FNumCh and FBitsSample follow the new input.
  CheckInputType(&mt);
  Output()->TakeType(&mt);
  if (IPin* down = Output()->GetConnected()) down->QueryAccept(&mt);
  return pSample->SetMediaType(&mt);
}

TSwitcherInputs TSwitcherInPlaceFilter::SeekingInputs() {
  TSwitcherInputs inputs;
  inputs.all.push_back(MasterPin());
  TBCAutoLock l(&FcsFilter);
  for (auto& p : FInputPinsList) inputs.all.push_back(p.get());
  inputs.active = FpSelectedPin;
  return inputs;
}

// Stream 0 is the master and stream 1 the first extra. Takes no lock: callers hold FcsFilter while
// they look up.
TSwitcherInPlaceInputPin* TSwitcherInPlaceFilter::inputOfStream(LONG index) {
  if (index <= 0) return MasterPin();
  const std::size_t k = std::size_t(index - 1);
  return k < FInputPinsList.size() ? FInputPinsList[k].get() : nullptr;
}

// The list size leaves out the master, which the spare input makes up for. With the master and
// Audio In 2 connected, the list holds Audio In 2 and the free Audio In 3, so the count is 2 and
// the streams are 0 and 1.
HRESULT TSwitcherInPlaceFilter::Count(DWORD* pcStreams) {
  if (!pcStreams) return E_POINTER;
  TBCAutoLock l(&FcsFilter);
  *pcStreams = DWORD(FInputPinsList.size());
  return S_OK;
}

HRESULT TSwitcherInPlaceFilter::Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                                     WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) {
  InputPin();  // the pins exist once asked for
  TBCAutoLock l(&FcsFilter);
  TSwitcherInPlaceInputPin* pin = inputOfStream(lIndex);
  if (!pin) return E_INVALIDARG;
  FillSwitcherStreamInfo(Output()->CurrentMediaType(), pin == FpSelectedPin, pin->Name(), ppmt, pdwFlags, plcid,
                         pdwGroup, ppszName, ppObject, ppUnk);
  return S_OK;
}

HRESULT TSwitcherInPlaceFilter::Enable(LONG lIndex, DWORD dwFlags) {
  DWORD count = 0;
  Count(&count);
  if (lIndex < 0 || lIndex > LONG(count) - 1 || !FbStartStreaming || !FpSelectedPin) return E_INVALIDARG;
  // Checked before anything changes, so a graph that cannot seek keeps its selection.
  if (!FGraph || !QueryAs<IMediaSeeking>(FGraph)) return E_NOINTERFACE;
  const TGraphPosition graph = ReadGraphPosition(FGraph);
  TSwitcherInPlaceInputPin* pin = nullptr;
  {
    TBCAutoLock l(&FcsFilter);
    pin = inputOfStream(lIndex);
  }
  // Without the enable flag the selection stays, yet the type is announced again and the seek
  // still runs.
  if (pin && (dwFlags & AMSTREAMSELECTENABLE_ENABLE)) FpSelectedPin = pin;
  if (TSwitcherInPlaceInputPin* selected = FpSelectedPin) {
    TBCMediaType mt;
    if (SUCCEEDED(selected->ConnectionMediaType(&mt))) selected->TBCBasePin::SetMediaType(&mt);
    // Raised before the seek, so that the first sample after it finds the flag set.
    FneedMediaTypeChange = true;
  }
  // Not paused: the seek's flush restarts every input at the position read.
  SeekGraph(FGraph, graph.position);
  if (!graph.control) return E_NOINTERFACE;
  if (graph.state == State_Running) graph.control->Run();
  else if (graph.state == State_Paused) graph.control->Pause();
  return S_OK;
}
