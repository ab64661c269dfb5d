/*
 * Copies the active input's samples into the output's buffers and switches the active input on
 * request. FpInput names the active pin and is atomic, since the streaming code reads it while
 * Enable changes it; FcsPins guards the list of inputs. Enable pauses a running graph, has
 * SwitchInput drain the old input and install the new one, then resets the stamps, seeks and runs
 * again. Transform does the copy and keeps FrtNextStart and FrtNextStop going for samples without
 * times. Stream numbers count connected inputs only, whereas pin numbers count every pin.
 */
#include "sources/switchers/StreamSwitcher.h"

#include <algorithm>
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "sources/switchers/SwitcherCommon.h"

TStreamSwitcherFilter::TStreamSwitcherFilter(const char* objectName, REFCLSID clsid)
    : TBCBaseFilter(objectName, nullptr, &FcsState, clsid) {
  HRESULT hr = S_OK;
  FpInputs.push_back(std::make_unique<TStreamSwitcherInputPin>(this, &hr, QStringLiteral("Audio Channel 1")));
  FpInput = FpInputs.front().get();
  FpOutput = std::make_unique<TStreamSwitcherOutputPin>(this, &hr);
}

TStreamSwitcherFilter* TStreamSwitcherFilter::Create2() {
  return new TStreamSwitcherFilter("StreamSwitcherFilter", CLSID_StreamSwitcherFilter);
}

TStreamSwitcherFilter::~TStreamSwitcherFilter() {
  // Inputs go before the output; left to member order, the output would be destroyed first.
  FpInputs.clear();
  FpOutput.reset();
}

HRESULT TStreamSwitcherFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IAMStreamSelect::iid) return GetInterface(static_cast<IAMStreamSelect*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TStreamSwitcherFilter::GetPinCount() {
  TBCAutoLock l(&FcsPins);
  return int(FpInputs.size()) + 1;
}

// The output is pin 0 and inputs start at 1: with three inputs the count is 4 and n = 3 gives
// FpInputs[2].
TBCBasePin* TStreamSwitcherFilter::GetPin(int n) {
  TBCAutoLock l(&FcsPins);
  if (n == 0) return FpOutput.get();
  if (n < 1 || n > int(FpInputs.size())) return nullptr;
  return FpInputs[std::size_t(n - 1)].get();
}

// Returns a snapshot, so SwitchInput can wait on the pins without holding FcsPins. The pointers
// stay valid because inputs are only added until the filter is destroyed.
std::vector<TStreamSwitcherInputPin*> TStreamSwitcherFilter::Inputs() {
  TBCAutoLock l(&FcsPins);
  std::vector<TStreamSwitcherInputPin*> list;
  for (auto& p : FpInputs) list.push_back(p.get());
  return list;
}

TStreamSwitcherInputPin* TStreamSwitcherFilter::GetInputPin() { return FpInput; }

// The caller holds FcsPins. The countdown moves only on connected pins: with inputs connected,
// free, connected and n = 1, the first takes n to 0, the free one is skipped and the third is
// returned.
TStreamSwitcherInputPin* TStreamSwitcherFilter::connectedInputLocked(int n) {
  if (n < 0) return nullptr;
  for (auto& p : FpInputs)
    if (p->IsConnected() && n-- == 0) return p.get();
  return nullptr;
}

TStreamSwitcherInputPin* TStreamSwitcherFilter::GetConnectedInputPin(int n) {
  TBCAutoLock l(&FcsPins);
  return connectedInputLocked(n);
}

int TStreamSwitcherFilter::GetConnectedInputPinCount() {
  TBCAutoLock l(&FcsPins);
  return int(std::count_if(FpInputs.begin(), FpInputs.end(), [](auto& p) { return p->IsConnected(); }));
}

HRESULT TStreamSwitcherFilter::CompleteConnect(PIN_DIRECTION dir, IPin*, IPin*) {
  if (dir != PINDIR_INPUT) return S_OK;
  TBCAutoLock l(&FcsPins);
  int connected = 0;
  for (auto& p : FpInputs) connected += p->IsConnected();
  // A lone connected input becomes the active one, even if it is not the first pin in the list.
  if (connected == 1)
    for (auto& p : FpInputs)
      if (p->IsConnected()) FpInput = p.get();
  // Keeps one input free at all times for the next connection. The version is raised first because
  // the new pin's name is made from it.
  if (connected == int(FpInputs.size())) {
    IncrementPinVersion();
    HRESULT hr = S_OK;
    // The pin version starts at 1, so the second input is Audio Channel 2.
    auto pin = std::make_unique<TStreamSwitcherInputPin>(this, &hr, QStringLiteral("Audio Channel %1").arg(GetPinVersion()));
    if (FAILED(hr)) return E_FAIL;
    FpInputs.push_back(std::move(pin));
  }
  return S_OK;
}

HRESULT TStreamSwitcherFilter::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return CheckSwitcherAudioType(pmt, true); }

HRESULT TStreamSwitcherFilter::Transform(IMediaSample* msIn, IMediaSample* msOut) {
  BYTE *in = nullptr, *out = nullptr;
  HRESULT hr = msIn->GetPointer(&in);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = msOut->GetPointer(&out))) return hr;
  if (!in || !out) return S_FALSE;
  // Clips the copy to the output buffer; a longer input sample loses its tail.
  const LONG length = std::min(msIn->GetActualDataLength(), msOut->GetSize());
  std::memcpy(out, in, std::size_t(std::max<LONG>(0, length)));
  msOut->SetActualDataLength(length);
  REFERENCE_TIME start = 0, stop = 0;
  // Compared with S_OK because GetTime can also succeed without a stop time; such a sample takes
  // the running stamps instead.
  if (msIn->GetTime(&start, &stop) == S_OK) {
    msOut->SetTime(&start, &stop);
    FrtNextStart = start, FrtNextStop = stop;
  } else {
    msOut->SetTime(&FrtNextStart, &FrtNextStop);
  }
  // Unstamped samples continue from the last stamp by the duration of the data.
  if (TStreamSwitcherInputPin* active = FpInput) {
    const TBCMediaType& mt = active->CurrentMediaType();
    // The fields read here end with wBitsPerSample, within the first 16 bytes, so the shorter PCM
    // layout is enough.
    if (mt.formattype == FORMAT_WaveFormatEx && mt.pbFormat && mt.cbFormat >= 16) {
      const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
      const LONGLONG block = LONGLONG(wf->wBitsPerSample / 8) * wf->nChannels;
      // Sample widths under 8 bits make block 0; the test keeps both divisions from dividing by
      // zero.
      if (block > 0 && wf->nSamplesPerSec > 0) {
        // In 100 ns units: 176400 bytes of 16-bit stereo at 44100 Hz are 44100 blocks, giving
        // 10000000, one second. Dividing by block first drops a partial block.
        const LONGLONG duration = msIn->GetActualDataLength() / block * 10'000'000 / wf->nSamplesPerSec;
        FrtNextStart += duration, FrtNextStop += duration;
      }
    }
  }
  return S_OK;
}

void TStreamSwitcherFilter::SwitchInput(TStreamSwitcherInputPin* pin) {
  // With no input active, none of the threads released below can take itself for the selected one.
  FpInput = nullptr;
  // A held inactive input may pass once, and then finds itself inactive.
  for (TStreamSwitcherInputPin* p : Inputs()) {
    p->Block(false);
    p->Block(true);
  }
  if (FpOutput) {
    // While downstream flushes, a sample of the old input still on its way is refused there
    // rather than held by a paused renderer; none follows it once the receives are drained.
    DeliverBeginFlush();
    for (TStreamSwitcherInputPin* p : Inputs()) p->WaitForReceive();
    DeliverEndFlush();
  }
  // Set only after the old receives have ended, so samples of two inputs do not mix. The other
  // inputs stay blocked, and a null pin leaves all of them so.
  FpInput = pin;
  if (pin) pin->Block(false);
}

HRESULT TStreamSwitcherFilter::Count(DWORD* pcStreams) {
  if (!pcStreams) return E_POINTER;
  *pcStreams = DWORD(GetConnectedInputPinCount());
  return S_OK;
}

HRESULT TStreamSwitcherFilter::Info(LONG lIndex, AM_MEDIA_TYPE** ppmt, DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup,
                                    WCHAR** ppszName, IUnknown** ppObject, IUnknown** ppUnk) {
  TBCAutoLock l(&FcsPins);
  // Cleared before the index is checked, so a refused call still leaves null pointers behind.
  if (ppObject) *ppObject = nullptr;
  if (ppUnk) *ppUnk = nullptr;
  TStreamSwitcherInputPin* pin = connectedInputLocked(lIndex);
  if (!pin) return E_INVALIDARG;
  FillSwitcherStreamInfo(FpOutput->CurrentMediaType(), pin == FpInput, pin->Name(), ppmt, pdwFlags, plcid, pdwGroup,
                         ppszName, ppObject, ppUnk);
  return S_OK;
}

HRESULT TStreamSwitcherFilter::Enable(LONG lIndex, DWORD dwFlags) {
  if (dwFlags != AMSTREAMSELECTENABLE_ENABLE) return E_NOTIMPL;
  TGraphPosition graph = ReadGraphPosition(FGraph);
  const bool running = graph.control && graph.state == State_Running;
  if (running) graph.control->Pause();
  TStreamSwitcherInputPin* pin = GetConnectedInputPin(lIndex);
  if (!pin) {
    // A bad index must not leave the graph paused by the step above.
    if (running) graph.control->Run();
    return E_INVALIDARG;
  }
  SwitchInput(pin);
  // The running stamps belong to the old input; unstamped samples of the new one start again from
  // zero.
  FrtNextStart = 0, FrtNextStop = 1;
  if (graph.havePosition) SeekGraph(FGraph, graph.position);
  if (running) graph.control->Run();
  return S_OK;
}

// This and the three calls below forward to the output pin and return E_FAIL when there is none.
HRESULT TStreamSwitcherFilter::DeliverBeginFlush() {
  return FpOutput ? FpOutput->DeliverBeginFlush() : E_FAIL;
}
HRESULT TStreamSwitcherFilter::DeliverEndFlush() { return FpOutput ? FpOutput->DeliverEndFlush() : E_FAIL; }
HRESULT TStreamSwitcherFilter::DeliverEndOfStream() { return FpOutput ? FpOutput->DeliverEndOfStream() : E_FAIL; }
HRESULT TStreamSwitcherFilter::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  return FpOutput ? FpOutput->DeliverNewSegment(tStart, tStop, dRate) : E_FAIL;
}
