/*
 * Reads ASF through the Windows Media runtime and hands its compressed samples to one output pin
 * per stream. The source is a file name given to Load or an IAsyncReader behind the input pin;
 * both end in OpenWithReader, which waits on FEvent until the runtime reports back. OnStatus and
 * OnStreamSample are called by the runtime: the first wakes waiters and opens the gate for a run's
 * samples, the second fills the pins' queues. A worker thread starts and ends each run on requests
 * from Pause, Stop and seeks.
 */
#include "sources/asf/AsfReaderFilter.h"

#include "pipeline/dshowutil/MediaTimeSeeking.h"

#include <cstring>
#include "demux/asf/AsfHeaderReaders.h"
#include "platform/com/ComApi.h"
#include "platform/com/StreamAdapter.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/messages/WindowMessages.h"
#include "sources/asf/WmvCoreLoader.h"
#include "foundation/streams/ASyncReaderStream.h"

namespace {

// Longest wait for the runtime to report an open or a close, in milliseconds: 30 seconds.
constexpr DWORD kOpenWait = 30000;

// The runtime's callback for one open; the reader holds the only reference.
class TASFCallBackObj final : public IWMReaderCallback, public IWMReaderCallbackAdvanced {
 public:
  explicit TASFCallBackObj(TASFSplitter* splitter) : FASFSplitter(splitter) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Both bases bring an IUnknown, so a plain cast would be ambiguous. Answering IUnknown through
    // the same base each time keeps the object's COM identity stable.
    if (riid == IUnknown::iid || riid == IWMStatusCallback::iid || riid == IWMReaderCallback::iid)
      *ppv = static_cast<IWMReaderCallback*>(this);
    else if (riid == IWMReaderCallbackAdvanced::iid)
      *ppv = static_cast<IWMReaderCallbackAdvanced*>(this);
    else
      return *ppv = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    const ULONG n = --FRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT OnStatus(WMT_STATUS status, HRESULT, WMT_ATTR_DATATYPE, BYTE*, void*) override {
    FASFSplitter->OnStatus(status);
    return S_OK;
  }
  // Stays empty because SelectStreamSamples asks for samples by stream; those arrive in
  // OnStreamSample.
  HRESULT OnSample(DWORD, QWORD, QWORD, DWORD, INSSBuffer*, void*) override { return S_OK; }
  HRESULT OnStreamSample(WORD streamNumber, QWORD sampleTime, QWORD sampleDuration, DWORD flags, INSSBuffer* sample,
                         void*) override {
    FASFSplitter->OnStreamSample(streamNumber, sampleTime, sampleDuration, flags, sample);
    return S_OK;
  }
  HRESULT OnTime(QWORD, void*) override { return S_OK; }
  HRESULT OnStreamSelection(WORD, WORD*, int*, void*) override { return S_OK; }
  HRESULT OnOutputPropsChanged(DWORD, WM_MEDIA_TYPE*, void*) override { return S_OK; }
  HRESULT AllocateForStream(WORD, DWORD, INSSBuffer** buffer, void*) override {
    if (buffer) *buffer = nullptr;
    return E_NOTIMPL;
  }
  HRESULT AllocateForOutput(DWORD, DWORD, INSSBuffer** buffer, void*) override {
    if (buffer) *buffer = nullptr;
    return E_NOTIMPL;
  }

 private:
  std::atomic<ULONG> FRefs{1};
  TASFSplitter* FASFSplitter;
};

ComPtr<IWMReaderCallback> newCallback(TASFSplitter* splitter) {
  ComPtr<IWMReaderCallback> cb;
  // The object is born with a count of 1, which Attach takes over without adding another.
  cb.Attach(new TASFCallBackObj(splitter));
  return cb;
}

}  // namespace

TASFSplitter::TASFSplitter(REFCLSID clsid) : TBCBaseFilter("ASF Reader", nullptr, &FFilterLock, clsid) {
  IWMReader* reader = nullptr;
  // If the runtime cannot be created, the filter still comes into being with FReader null; Load
  // and CompleteConnect then return E_UNEXPECTED.
  if (SUCCEEDED(WMCreateReaderProxy(nullptr, WMT_RIGHT_PLAYBACK, &reader)) && reader) {
    FReader.Attach(reader);
    FReader->QueryInterface(IWMReaderAdvanced2::iid, reinterpret_cast<void**>(FAdvReader2.ReleaseAndGetAddressOf()));
    FReader->QueryInterface(IWMHeaderInfo::iid, reinterpret_cast<void**>(FHeaderInfo.ReleaseAndGetAddressOf()));
  }
  HRESULT hr = S_OK;
  FInput = std::make_unique<TASFInputPin>(this, &hr);
  // Messages to this window are handled on the thread that creates it here. OnStatus uses that to
  // move the reopening of a live stream off the runtime's thread.
  FWndHandle = CreateMessageWindow(&TASFSplitter::WndProc, reinterpret_cast<LONG_PTR>(this));
}

TASFSplitter::~TASFSplitter() {
  // The worker goes first because it uses the reader and the pins. Closing the reader then ends
  // the callbacks, which also walk the pins, and only after that may the pins go.
  if (FThread.ThreadExists()) {
    FThread.CallWorker(ASF_EXIT);
    FThread.Close();
  }
  CloseReader();
  RemoveOutputPins();
  FInput.reset();
  if (FWndHandle) DestroyWindow(FWndHandle);
}

HRESULT TASFSplitter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMOpenProgress::iid) return GetInterface(static_cast<IAMOpenProgress*>(this), ppv);
  // These two hand out the runtime reader's own interfaces; a query on them reaches that object,
  // not this filter.
  if (riid == IWMReaderAdvanced2::iid && FAdvReader2) return FAdvReader2->QueryInterface(riid, ppv);
  if (riid == IWMHeaderInfo::iid && FReader) return FReader->QueryInterface(riid, ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int TASFSplitter::GetPinCount() { return int(FpOutputs.size()) + 1; }

// Outputs come first and the input last: with two outputs, 0 and 1 are outputs and 2 is the input.
TBCBasePin* TASFSplitter::GetPin(int n) {
  TBCAutoLock lock(&FFilterLock);
  if (n >= 0 && n < int(FpOutputs.size())) return FpOutputs[std::size_t(n)];
  if (n == int(FpOutputs.size())) return FInput.get();
  return nullptr;
}

void TASFSplitter::CloseReader() {
  if (FReader) {
    FReader->Pause();
    FReader->Stop();
    // The runtime's thread takes the close after any push it was in: then no call comes back.
    FEvent.Reset();
    // Waits only if the close was accepted, since otherwise no WMT_CLOSED would come to set the
    // event.
    if (SUCCEEDED(FReader->Close())) FEvent.Wait(kOpenWait);
  }
  FHeaderInfo.Reset();
  FAdvReader2.Reset();
  FReader.Reset();
}

void TASFSplitter::RemoveOutputPins() {
  for (TASFOutputPin* pin : FpOutputs) {
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
    // Out of the list now, freed with the filter: whoever enumerated the pins may still hold one.
    FRetiredPins.emplace_back(pin);
  }
  FpOutputs.clear();
  FAudioPinNum = FVideoPinNum = 0;
  FDurationPos = 0;
  IncrementPinVersion();
}

// The outputs exist only for the source behind the input, so losing the input removes them all. A
// broken output merely gives up the role of the seeking pin.
HRESULT TASFSplitter::BreakConnect(PIN_DIRECTION dir, TBCBasePin* pin) {
  if (!pin) return E_POINTER;
  if (dir == PINDIR_OUTPUT) FSeekerPin = nullptr;
  else RemoveOutputPins();
  return S_OK;
}

HRESULT TASFSplitter::CompleteConnect(PIN_DIRECTION dir, TBCBasePin* pin) {
  if (!pin) return E_POINTER;
  if (!FReader || !FAdvReader2) return E_UNEXPECTED;
  if (dir == PINDIR_OUTPUT) return S_OK;
  if (!FInput->FpAsyncReader) return E_UNEXPECTED;
  auto* stream = new TASyncReaderStream(FInput->FpAsyncReader.Get());
  if (GetAsfSeekMode(stream) == 1) FUseSeek = false;
  // The runtime has to read from the first byte, wherever the look at the seek mode left the
  // stream.
  stream->Seek(0, soBeginning);
  ComPtr<IStream> adapter;
  adapter = new TStreamAdapter(stream, TStreamOwnership::soOwned);  // starts without a reference
  const HRESULT hr = OpenWithReader(true, adapter.Get());
  // E_FAIL stands for a timeout or a source without streams; with no pins made it is reported as
  // E_UNEXPECTED, while other codes pass unchanged.
  return hr == E_FAIL && FpOutputs.empty() ? E_UNEXPECTED : hr;
}

HRESULT TASFSplitter::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!FReader) return E_UNEXPECTED;
  if (!pszFileName) return E_POINTER;
  FCurrentFile = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  if (GetAsfFileSeekMode(FCurrentFile) == 1) FUseSeek = false;
  return OpenWithReader(false, nullptr);
}

// The runtime opens asynchronously, so the event is reset before the call; a status that arrives
// at once is then not lost. WMT_ERROR ends the wait too, and such an open fails later if the
// profile yields no stream and CreateOutputPins makes no pin.
HRESULT TASFSplitter::OpenWithReader(bool stream, IStream* source) {
  FEvent.Reset();
  ComPtr<IWMReaderCallback> cb = newCallback(this);
  HRESULT hr = stream ? FAdvReader2->OpenStream(source, cb.Get(), nullptr)
                      : FReader->Open(reinterpret_cast<LPCWSTR>(FCurrentFile.utf16()), cb.Get(), nullptr);
  if (FAILED(hr)) return hr;
  if (!FEvent.Wait(kOpenWait)) return E_FAIL;
  if (FAILED(hr = CreateOutputPins())) return hr;
  // Lets the filter set the pace in place of the runtime's clock; OnStatus then allows all times
  // at once when a run starts.
  FAdvReader2->SetUserProvidedClock(TRUE);
  return S_OK;
}

void TASFSplitter::SelectStreamSamples() {
  ComPtr<IWMProfile> profile;
  if (!FReader || FAILED(FReader->QueryInterface(IWMProfile::iid, reinterpret_cast<void**>(profile.ReleaseAndGetAddressOf()))))
    return;
  // With manual selection each stream is switched on by its number, and its samples come still
  // compressed.
  FAdvReader2->SetManualStreamSelection(TRUE);
  DWORD count = 0;
  profile->GetStreamCount(&count);
  for (DWORD i = 0; i < count; ++i) {
    ComPtr<IWMStreamConfig> config;
    WORD number = 0;
    if (SUCCEEDED(profile->GetStream(i, config.ReleaseAndGetAddressOf())) && config && SUCCEEDED(config->GetStreamNumber(&number)))
      FAdvReader2->SetReceiveStreamSamples(number, TRUE);
  }
}

HRESULT TASFSplitter::CreateOutputPins() {
  SelectStreamSamples();
  ComPtr<IWMProfile> profile;
  FReader->QueryInterface(IWMProfile::iid, reinterpret_cast<void**>(profile.ReleaseAndGetAddressOf()));
  for (DWORD i = 0; profile; ++i) {
    ComPtr<IWMStreamConfig> config;
    if (FAILED(profile->GetStream(i, config.ReleaseAndGetAddressOf())) || !config) break;
    auto* pin = new TASFOutputPin(this, int(i), QStringLiteral("Out %1").arg(i + 1));
    // Each pin goes to the front, so three streams end up as Out 3, Out 2, Out 1.
    FpOutputs.insert(FpOutputs.begin(), pin);
    if (FHeaderInfo) {
      WORD stream = 0, length = 0;
      WMT_ATTR_DATATYPE type = WMT_TYPE_QWORD;
      // The first call has no buffer and only asks for the length; the second fetches the value.
      if (SUCCEEDED(FHeaderInfo->GetAttributeByName(&stream, u"Duration", &type, nullptr, &length)) && length > 0) {
        std::vector<BYTE> value(length, 0);
        if (SUCCEEDED(FHeaderInfo->GetAttributeByName(&stream, u"Duration", &type, value.data(), &length)) && length >= 8) {
          LONGLONG d = 0;
          std::memcpy(&d, value.data(), 8);
          // Without a Duration attribute FDurationPos stays 0, which OnStatus later takes as the
          // sign of a live stream.
          FDurationPos = FrtStop = FrtNewStop = d;
        }
      }
    }
  }
  IncrementPinVersion();
  if (FpOutputs.empty()) return E_FAIL;
  UpdatePinName();
  return S_OK;
}

void TASFSplitter::UpdatePinName() {
  for (TASFOutputPin* pin : FpOutputs) {
    // Counts backwards to undo the reversed pin list: with FAudioPinNum 2, an FStreamIndex of 2
    // becomes "Audio 1" and 1 becomes "Audio 2".
    const int n = (pin->FIsVideo ? FVideoPinNum : FAudioPinNum) - pin->FStreamIndex + 1;
    pin->SetName(QStringLiteral("%1 %2").arg(pin->FIsVideo ? QStringLiteral("Video") : QStringLiteral("Audio")).arg(n));
  }
}

HRESULT TASFSplitter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = CoTaskMemAllocString(FCurrentFile);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

HRESULT TASFSplitter::QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) {
  if (!FAdvReader2) return S_OK;
  DWORD percent = 0;
  QWORD bytes = 0, time = 0;
  FAdvReader2->GetDownloadProgress(&percent, &bytes, &time);
  if (pllCurrent) *pllCurrent = LONGLONG(bytes);
  if (pllTotal) *pllTotal = LONGLONG(time) + LONGLONG(bytes);
  return S_OK;
}

// FFlushing is up before the first pin begins its flush and down after the last one has ended it.
// The worker reads it to tell a broken-off run from a finished one.
void TASFSplitter::FlushAll(bool begin) {
  if (begin) FFlushing = true;
  for (TASFOutputPin* pin : FpOutputs) begin ? pin->DeliverBeginFlush() : pin->DeliverEndFlush();
  if (!begin) FFlushing = false;
}

HRESULT TASFSplitter::Pause() {
  TBCAutoLock lock(&FFilterLock);
  // A value no real seek uses, so the first seek after this is not mistaken for a repeated one.
  FOldSeekPos = 0x7FFFFFFFFFFFFFFFLL;
  FSeekerPin = nullptr;
  const bool wasStopped = FState == State_Stopped;
  const HRESULT hr = TBCBaseFilter::Pause();
  // Only the step from stopped to paused starts a run; pausing a running filter leaves the runtime
  // and the queues as they are.
  if (SUCCEEDED(hr) && wasStopped && FReader) {
    if (!FThread.ThreadExists()) FThread.Create();
    FThread.CallWorker(ASF_RUN);
  }
  return hr;
}

HRESULT TASFSplitter::Run(REFERENCE_TIME tStart) {
  TBCAutoLock lock(&FFilterLock);
  const HRESULT hr = TBCBaseFilter::Run(tStart);
  QueueChanged();  // a running filter lets a starving pin's neighbours queue more
  return hr;
}

HRESULT TASFSplitter::Stop() {
  TBCAutoLock lock(&FFilterLock);
  // The flush comes before the exit request, so the run it breaks off queues no end of stream.
  // ASF_EXIT then wakes RunReader from its wait, and the worker answers once the run is wound up.
  FlushAll(true);
  if (FThread.ThreadExists()) {
    FThread.CallWorker(ASF_EXIT);
    FThread.Close();
  }
  FlushAll(false);
  const HRESULT hr = TBCBaseFilter::Stop();
  if (FReader) FReader->Stop();
  QueueChanged();
  return hr;
}

DWORD TASFSplitter::TFilterThread::ThreadProc() {
  FFilter->FFlushing = false;
  for (;;) {
    const DWORD request = GetRequest();
    switch (request) {
      case ASF_RUN:
      case ASF_RESTART:
        FFilter->FrtStart = FFilter->FrtNewStart;
        FFilter->FrtStop = FFilter->FrtNewStop;
        // Answers before the run begins: CallWorker blocks until the reply, and RunReader returns
        // only when the next request is there. The times are copied before that, so a later seek
        // cannot change them halfway.
        Reply(S_OK);
        FFilter->RunReader();
        // The pins' queues end with the stream unless a flush broke it off.
        if (!FFilter->FFlushing)
          for (TASFOutputPin* pin : FFilter->FpOutputs) {
            auto end = std::make_unique<TASFQueueItem>();
            end->EndOfStream = true;
            pin->QueuePacket(std::move(end));
          }
        break;
      case ASF_EXIT:
        for (TASFOutputPin* pin : FFilter->FpOutputs) pin->ClearQueue();
        Reply(S_OK);
        return 0;
      // ASF_FLUSH ends up here. Its arrival alone wakes RunReader, which stops the runtime and
      // returns, so the reply tells the caller that the old run is over.
      default:
        Reply(S_OK);
        break;
    }
  }
}

void TASFSplitter::RunReader() {
  for (TASFOutputPin* pin : FpOutputs) pin->DeliverNewSegment(FrtStart, FrtStop, FRate);
  FEof = false;
  // Samples are taken from the runtime's "started" on: its stop does not wait, and a sample of
  // the run before, still on its way, would come after the flush with the new run's times.
  FStartPending = true;
  FReader->Start(QWORD(LONGLONG(FrtStart)), 0, float(FRate), nullptr);
  // Until a flush or a request: both come with a request.
  FThread.WaitForRequest(INFINITE);
  // The gate closes first, so new samples are dropped while the queues are emptied and the runtime
  // stops.
  FStartPending = false;
  FReadyData = false;
  QueueChanged();
  for (TASFOutputPin* pin : FpOutputs) pin->ClearQueue();
  FReader->Stop();
  // A callback that had passed the gate before it closed may have queued one more sample, so the
  // queues are emptied again after the stop.
  for (TASFOutputPin* pin : FpOutputs) pin->ClearQueue();
}

void TASFSplitter::OnStatus(WMT_STATUS status) {
  switch (status) {
    case WMT_OPENED:
    case WMT_ERROR:
    case WMT_CLOSED:
      // Success, error and close set the same event; a waiter learns only that the operation has
      // ended.
      FEvent.Set();
      break;
    case WMT_STARTED:
      // The runtime says so after the samples of its run before: from here on they are this run's.
      if (FStartPending.exchange(false)) {
        // With a known duration, pin times count from the requested start. Otherwise -1 lets the
        // first sample set the zero point.
        FSeekStartPos = FDurationPos > 0 ? LONGLONG(FrtStart) : -1;
        FReadyData = true;
        QueueChanged();
      }
      // The largest possible time, so the runtime delivers without being held back by a clock.
      if (FAdvReader2) FAdvReader2->DeliverTime(~QWORD(0));
      break;
    case WMT_EOF:
      // A stream without a duration counts as live and is opened again. That is posted to the
      // window because reopening waits for further statuses, which this callback would hold up.
      if (FDurationPos == 0) {
        PostMessage(FWndHandle, WM_ASF_REOPEN, 0, 0);
      } else {
        FEvent.Set();
        FEof = true;
        QueueChanged();
      }
      break;
    default:
      break;
  }
}

void TASFSplitter::OnStreamSample(WORD streamNumber, QWORD sampleTime, QWORD sampleDuration, DWORD flags,
                                  INSSBuffer* sample) {
  if (!FReadyData || !sample) return;
  for (TASFOutputPin* pin : FpOutputs) {
    if (pin->FStreamNumber != streamNumber || !pin->IsConnected()) continue;
    LONGLONG unset = -1;
    // Only the first sample finds -1 and puts its time there. If it carries 70,000,000, it goes
    // out at 0 and one at 70,400,000 at 400,000.
    FSeekStartPos.compare_exchange_strong(unset, LONGLONG(sampleTime));
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(sample->GetBufferAndLength(&data, &length))) continue;
    auto item = std::make_unique<TASFQueueItem>();
    // Copied because the runtime's buffer is only lent for the length of this call.
    if (data && length) item->Data.assign(data, data + length);
    item->Start = LONGLONG(sampleTime) - FSeekStartPos;
    item->Stop = item->Start + LONGLONG(sampleDuration);
    item->SyncPoint = (flags & WM_SF_CLEANPOINT) != 0;
    item->Discontinuity = (flags & WM_SF_DISCONTINUITY) != 0;
    pin->QueuePacket(std::move(item), LONGLONG(sampleTime));
  }
}

// Pins without a connection do not count, as nothing would ever fill their queues. Unless the
// filter is running the answer is false.
bool TASFSplitter::AllPinsHaveData() {
  if (FState != State_Running) return false;
  for (TASFOutputPin* pin : FpOutputs)
    if (pin->IsConnected() && pin->QueueLength() == 0) return false;
  return true;
}

// Taking the lock for a moment before notifying closes a gap: a thread that checks its condition
// under FQueueLock is either already asleep or has yet to check, so it cannot miss the change.
void TASFSplitter::QueueChanged() {
  { std::lock_guard<std::mutex> g(FQueueLock); }
  FQueueCond.notify_all();
}

HRESULT TASFSplitter::SetPositionsInternal(TASFOutputPin* sender, LONGLONG* pCurrent, DWORD dwCurrentFlags,
                                           LONGLONG* pStop, DWORD dwStopFlags) {
  TBCAutoLock lock(&FFilterLock);
  FEof = false;
  const DWORD current = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
  // A seek usually reaches several pins with the same position. The first one carries it out and
  // becomes FSeekerPin; a second pin asking for the same position is told S_OK and nothing is
  // restarted.
  if (FSeekerPin && pCurrent && current && *pCurrent == FOldSeekPos) return S_OK;
  if (pCurrent && current) FOldSeekPos = *pCurrent;
  if (!FSeekerPin) FSeekerPin = sender;
  if (sender != FSeekerPin) return S_OK;
  LONGLONG newCurrent = FrtCurrent, newStop = FrtStop;
  const HRESULT hr = RequestedPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags, newCurrent, newStop);
  if (FAILED(hr)) return hr;
  FrtNewStart = FrtCurrent = newCurrent;
  FrtNewStop = newStop;
  // Without a worker the new times are just kept; the ASF_RUN of the next Pause picks them up.
  if (FThread.ThreadExists()) {
    FReader->Pause();
    // The order matters: the flush begins while the old run still lasts, so that run queues no end
    // of stream; ASF_FLUSH returns when it is over; only then does the flush end and the new run
    // start with FrtNewStart.
    FlushAll(true);
    FThread.CallWorker(ASF_FLUSH);
    FlushAll(false);
    FThread.CallWorker(ASF_RESTART);
  }
  return S_OK;
}

LRESULT TASFSplitter::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_ASF_REOPEN)
    if (auto* self = reinterpret_cast<TASFSplitter*>(GetWindowLongPtr(hwnd, GWLP_USERDATA))) self->ReopenLiveStream();
  return r;
}

void TASFSplitter::ReopenLiveStream() {
  if (!FReader) return;
  // Playback goes on from the last sample received.
  FReader->Close();
  FEvent.Wait(kOpenWait);
  FEvent.Reset();
  FReader->Open(reinterpret_cast<LPCWSTR>(FCurrentFile.utf16()), newCallback(this).Get(), nullptr);
  FEvent.Wait(kOpenWait);
  FAdvReader2->SetUserProvidedClock(TRUE);
  // The selection belongs to the opened source and has to be made again. The pins stay, as samples
  // find them by stream number.
  SelectStreamSamples();
  // FStartPending is false here and the worker still waits in RunReader, so the gate and
  // FSeekStartPos stay as they were and the pins' times go on counting from the same zero.
  FReader->Start(QWORD(LONGLONG(FrtStart)), 0, float(FRate), nullptr);
}

TASFInputPin::TASFInputPin(TASFSplitter* filter, HRESULT* phr)
    : TBCBasePin("Input", filter, filter->FilterLock(), phr, QStringLiteral("Input"), PINDIR_INPUT), FSplitter(filter) {}

HRESULT TASFInputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  // Only a test that the other pin can be read on request; this reference is dropped, and
  // CompleteConnect fetches the one to keep.
  ComPtr<IAsyncReader> reader;
  return SUCCEEDED(pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())))
             ? S_OK
             : E_NOINTERFACE;
}

HRESULT TASFInputPin::CompleteConnect(IPin* pReceivePin) {
  if (FAILED(pReceivePin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(FpAsyncReader.ReleaseAndGetAddressOf()))))
    return E_NOINTERFACE;
  // FpAsyncReader must be set before this call, because the splitter opens its source through it.
  return FSplitter->CompleteConnect(PINDIR_INPUT, this);
}

HRESULT TASFInputPin::BreakConnect() {
  // The output pins go while the byte source is still held; only then is the reader interface
  // dropped.
  FSplitter->BreakConnect(PINDIR_INPUT, this);
  FpAsyncReader.Reset();
  return TBCBasePin::BreakConnect();
}

// The caller gets a reference of its own and has to release it.
HRESULT TASFInputPin::GetAsyncReader(IAsyncReader** reader) {
  if (!reader) return E_POINTER;
  if (!FpAsyncReader) return VFW_E_NOT_CONNECTED;
  *reader = FpAsyncReader.Get();
  (*reader)->AddRef();
  return S_OK;
}
