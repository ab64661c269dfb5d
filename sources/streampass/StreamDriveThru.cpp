/*
 * Connecting accepts only an upstream pin with an IAsyncReader and a downstream pin with an
 * IStream, and each pin keeps its interface until it is disconnected. Pause, Run and Stop go
 * through StateChange, which first changes the base filter, then hands the worker thread a command
 * and waits for its answer. Copy takes the filter lock for one block at a time and looks for
 * commands between blocks. FPosition, which it moves after each block, is what GetCurrentPosition
 * reports. FCmd and FRet are single slots, so commands must come one at a time, which FCommandLock
 * sees to in StateChange.
 */
#include "sources/streampass/StreamDriveThru.h"

#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"

namespace {
constexpr LONG kBlockSize = 65536;
constexpr DWORD kCapabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

GUID newClassId() {
  GUID g{};
  CoCreateGuid(&g);
  return g;
}
}  // namespace

TStreamDriveThruInputPin::TStreamDriveThruInputPin(TStreamDriveThruFilter* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBasePin("StreamInPin", filter, lock, phr, QStringLiteral("Input"), PINDIR_INPUT) {}

HRESULT TStreamDriveThruInputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBasePin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  ComPtr<IAsyncReader> reader;
  return SUCCEEDED(pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(reader.GetAddressOf()))) && reader
             ? S_OK
             : E_NOINTERFACE;
}

HRESULT TStreamDriveThruInputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBasePin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  if (FAsyncReader) FAsyncReader->Release();
  FAsyncReader = nullptr;
  return SUCCEEDED(pReceivePin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&FAsyncReader))) &&
                 FAsyncReader
             ? S_OK
             : E_NOINTERFACE;
}

HRESULT TStreamDriveThruInputPin::BreakConnect() {
  const HRESULT hr = TBCBasePin::BreakConnect();
  if (FAsyncReader) FAsyncReader->Release();
  FAsyncReader = nullptr;
  return hr;
}

TStreamDriveThruOutputPin::TStreamDriveThruOutputPin(TStreamDriveThruFilter* filter, TBCCritSec* lock, HRESULT* phr)
    : TBCBaseOutputPin("StreamOutPin", filter, lock, phr, QStringLiteral("Output")) {}

HRESULT TStreamDriveThruOutputPin::CheckConnect(IPin* pPin) {
  HRESULT hr = TBCBaseOutputPin::CheckConnect(pPin);
  if (FAILED(hr)) return hr;
  ComPtr<IStream> stream;
  return SUCCEEDED(pPin->QueryInterface(IStream::iid, reinterpret_cast<void**>(stream.GetAddressOf()))) && stream
             ? S_OK
             : E_NOINTERFACE;
}

HRESULT TStreamDriveThruOutputPin::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBaseOutputPin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  if (FStream) FStream->Release();
  FStream = nullptr;
  return SUCCEEDED(pReceivePin->QueryInterface(IStream::iid, reinterpret_cast<void**>(&FStream))) && FStream
             ? S_OK
             : E_NOINTERFACE;
}

HRESULT TStreamDriveThruOutputPin::BreakConnect() {
  const HRESULT hr = TBCBaseOutputPin::BreakConnect();
  if (FStream) FStream->Release();
  FStream = nullptr;
  return hr;
}

HRESULT TStreamDriveThruOutputPin::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  return pmt && pmt->majortype == MEDIATYPE_Stream ? S_OK : E_INVALIDARG;
}

HRESULT TStreamDriveThruOutputPin::GetMediaType(int iPosition, TBCMediaType* pMediaType) {
  TBCAutoLock l(FLock);
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  *pMediaType = TBCMediaType();
  std::memset(static_cast<AM_MEDIA_TYPE*>(pMediaType), 0, sizeof(AM_MEDIA_TYPE));
  pMediaType->majortype = MEDIATYPE_Stream;
  pMediaType->lSampleSize = kBlockSize;
  return S_OK;
}

HRESULT TStreamDriveThruOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  // The worker writes through IStream from its own FBuffer, so Copy takes no sample from this
  // allocator. One that grants less than a full block is refused all the same.
  pProps->cBuffers = 1;
  pProps->cbBuffer = kBlockSize;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = pAlloc->SetProperties(pProps, &actual);
  if (FAILED(hr)) return hr;
  return actual.cBuffers < 1 || actual.cbBuffer < kBlockSize ? E_FAIL : hr;
}

TStreamDriveThruThread::TStreamDriveThruThread(TStreamDriveThruFilter* filter)
    : FFilter(filter),
      FSendEvent(CreateEventW(nullptr, TRUE, FALSE)),
      FCompleteEvent(CreateEventW(nullptr, FALSE, FALSE)),
      FThread([this] { Execute(); }) {}

TStreamDriveThruThread::~TStreamDriveThruThread() {
  // Joins before the handles are closed, as the worker waits on them. CMD_EXIT must have been sent
  // by then, since Execute returns on no other command.
  WaitFor();
  CloseHandle(FSendEvent);
  CloseHandle(FCompleteEvent);
}

void TStreamDriveThruThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

HRESULT TStreamDriveThruThread::CallWorker(TThreadCommand Cmd) {
  if (!FThread.joinable()) return E_UNEXPECTED;
  // FCmd is written before the send event is set, and FRet is read after the reply event, so the
  // two events order both accesses between the threads.
  FCmd = Cmd;
  SetEvent(FSendEvent);
  WaitForSingleObject(FCompleteEvent, INFINITE);
  return FRet;
}

TThreadCommand TStreamDriveThruThread::GetRequest() {
  WaitForSingleObject(FSendEvent, INFINITE);
  return FCmd;
}

bool TStreamDriveThruThread::CheckRequest(TThreadCommand& cmd) {
  // Polls without clearing the event, so a command seen here stays pending until Reply.
  if (WaitForSingleObject(FSendEvent, 0) != WAIT_OBJECT_0) return false;
  cmd = FCmd;
  return true;
}

void TStreamDriveThruThread::Reply(HRESULT hr) {
  FRet = hr;
  // Cleared before the caller is woken: the other way round, the caller could set its next command
  // in between and this reset would wipe it out.
  ResetEvent(FSendEvent);
  SetEvent(FCompleteEvent);
}

void TStreamDriveThruThread::Execute() {
  for (;;) {
    const TThreadCommand cmd = GetRequest();
    switch (cmd) {
      case TThreadCommand::CMD_PAUSE:
      case TThreadCommand::CMD_STOP: Reply(S_OK); break;
      case TThreadCommand::CMD_EXIT: Reply(S_OK); return;
      case TThreadCommand::CMD_RUN:
        // Answered before copying, so Run need not wait for the copy; later commands are picked up
        // inside Copy.
        Reply(S_OK);
        Copy();
        break;
      default: Reply(E_NOTIMPL); break;
    }
  }
}

void TStreamDriveThruThread::Copy() {
  IAsyncReader* reader = FFilter->InputPin()->Reader();
  IStream* stream = FFilter->OutputPin()->Stream();
  IPin* downstream = FFilter->OutputPin()->GetConnected();
  if (!reader || !stream || !downstream) return;
  LARGE_INTEGER zero{};
  // Rewinds and empties the stream, so each run starts from nothing and a shorter copy leaves no
  // old tail.
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) || FAILED(stream->SetSize(ULARGE_INTEGER{}))) return;
  ComPtr<IFileSinkFilter2> sink;
  if (SUCCEEDED(downstream->QueryInterface(IFileSinkFilter2::iid, reinterpret_cast<void**>(sink.GetAddressOf()))) && sink) {
    sink->SetMode(AM_FILE_OVERWRITE);
    LPOLESTR name = nullptr;
    if (SUCCEEDED(sink->GetCurFile(&name, nullptr)) && name) {
      sink->SetFileName(name, nullptr);
      CoTaskMemFree(name);
    }
  }
  FFilter->FPosition = 0;
  FBuffer.resize(kBlockSize);
  for (;;) {
    TThreadCommand cmd{};
    // A state change on its way needs the filter lock first: let it have it.
    while (FFilter->FStateChanging > 0 && WaitForSingleObject(FSendEvent, 10) != WAIT_OBJECT_0) {
    }
    if (CheckRequest(cmd)) {
      // Answers the pause, then blocks without holding the filter lock. Run continues the loop at
      // the present FPosition, while Stop ends the copy.
      if (cmd == TThreadCommand::CMD_PAUSE) {
        Reply(S_OK);
        cmd = GetRequest();  // paused: wait for the next command
        Reply(S_OK);
      }
      if (cmd != TThreadCommand::CMD_RUN) break;  // answered by the worker loop unless replied above
      continue;
    }
    TBCAutoLock l(FFilter->FilterLock());
    LONGLONG total = 0, available = 0;
    const std::int64_t pos = FFilter->FPosition;
    if (FAILED(reader->Length(&total, &available)) || pos >= total) break;
    // For 200,000 bytes this gives three blocks of 65,536 and a last one of 3,392; an empty source
    // has already left the loop above.
    const LONG n = LONG(std::min<LONGLONG>(total - pos, kBlockSize));
    ULONG written = 0;
    // SyncRead must return exactly S_OK, since S_FALSE, a success code, means fewer bytes than
    // asked.
    if (reader->SyncRead(pos, n, FBuffer.data()) != S_OK || FAILED(stream->Write(FBuffer.data(), ULONG(n), &written)) ||
        written != ULONG(n))
      break;
    FFilter->FPosition = pos + n;
  }
  // Cuts the stream to the bytes counted, so a block that failed half-way leaves nothing behind.
  // Finished, stopped and failed copies all leave the loop this way and end with EndOfStream.
  ULARGE_INTEGER size{};
  size.QuadPart = std::uint64_t(FFilter->FPosition.load());
  stream->SetSize(size);
  downstream->EndOfStream();
}

TStreamDriveThruFilter::TStreamDriveThruFilter() : TBCBaseFilter("Stream Pass", nullptr, &FLock, newClassId()) {
  HRESULT hr = S_OK;
  FInputPin = std::make_unique<TStreamDriveThruInputPin>(this, &FLock, &hr);
  FOutputPin = std::make_unique<TStreamDriveThruOutputPin>(this, &FLock, &hr);
  FThread = std::make_unique<TStreamDriveThruThread>(this);
}

TStreamDriveThruFilter::~TStreamDriveThruFilter() {
  FThread->CallWorker(TThreadCommand::CMD_EXIT);
  FThread.reset();
}

HRESULT TStreamDriveThruFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IMediaSeeking::iid) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
  return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

TBCBasePin* TStreamDriveThruFilter::GetPin(int n) {
  TBCAutoLock l(&FLock);
  if (n == 0) return FInputPin.get();
  if (n == 1) return FOutputPin.get();
  return nullptr;
}

HRESULT TStreamDriveThruFilter::StateChange(const std::function<HRESULT()>& change, TThreadCommand cmd) {
  std::lock_guard c(FCommandLock);
  // Raised before the change asks for the filter lock: the worker takes that lock for every block
  // and could otherwise win it again and again. If the change fails, no command follows, so the
  // worker looks at the count again every 10 ms and goes on once it is back at zero.
  ++FStateChanging;
  const HRESULT hr = change();
  // Sent without the filter lock: the worker may need that lock to finish its block before it
  // looks for commands, so holding it here would block both threads.
  if (SUCCEEDED(hr)) FThread->CallWorker(cmd);
  --FStateChanging;
  return hr;
}

HRESULT TStreamDriveThruFilter::Pause() {
  return StateChange([this] { return TBCBaseFilter::Pause(); }, TThreadCommand::CMD_PAUSE);
}

HRESULT TStreamDriveThruFilter::Run(REFERENCE_TIME tStart) {
  return StateChange([this, tStart] { return TBCBaseFilter::Run(tStart); }, TThreadCommand::CMD_RUN);
}

HRESULT TStreamDriveThruFilter::Stop() {
  return StateChange([this] { return TBCBaseFilter::Stop(); }, TThreadCommand::CMD_STOP);
}

HRESULT TStreamDriveThruFilter::GetCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  *pCapabilities = kCapabilities;
  return S_OK;
}

// Leaves the supported part of the request in place: S_OK if that is all of it, S_FALSE for a
// part, E_FAIL for none. Asking for AM_SEEKING_CanGetDuration with AM_SEEKING_CanSeekForwards
// leaves the first and returns S_FALSE. A request of zero counts as met.
HRESULT TStreamDriveThruFilter::CheckCapabilities(DWORD* pCapabilities) {
  if (!pCapabilities) return E_POINTER;
  if (*pCapabilities == 0) return S_OK;
  const DWORD asked = *pCapabilities;
  *pCapabilities &= kCapabilities;
  if (*pCapabilities == 0) return E_FAIL;
  return *pCapabilities == asked ? S_OK : S_FALSE;
}

HRESULT TStreamDriveThruFilter::IsFormatSupported(const GUID* pFormat) {
  return pFormat && *pFormat == TIME_FORMAT_BYTE ? S_OK : S_FALSE;
}

HRESULT TStreamDriveThruFilter::QueryPreferredFormat(GUID* pFormat) { return GetTimeFormat(pFormat); }

HRESULT TStreamDriveThruFilter::GetTimeFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  *pFormat = TIME_FORMAT_BYTE;
  return S_OK;
}

HRESULT TStreamDriveThruFilter::IsUsingTimeFormat(const GUID* pFormat) { return IsFormatSupported(pFormat); }

HRESULT TStreamDriveThruFilter::SetTimeFormat(const GUID* pFormat) {
  return pFormat && *pFormat == TIME_FORMAT_BYTE ? S_OK : E_INVALIDARG;
}

HRESULT TStreamDriveThruFilter::GetDuration(LONGLONG* pDuration) {
  if (!pDuration) return E_POINTER;
  IPin* upstream = FInputPin->GetConnected();
  if (!upstream) return VFW_E_NOT_CONNECTED;
  ComPtr<IAsyncReader> reader;
  if (FAILED(upstream->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(reader.GetAddressOf()))) || !reader)
    return E_NOINTERFACE;
  LONGLONG available = 0;
  return SUCCEEDED(reader->Length(pDuration, &available)) ? S_OK : E_NOINTERFACE;
}

HRESULT TStreamDriveThruFilter::GetStopPosition(LONGLONG* pStop) { return GetDuration(pStop); }

HRESULT TStreamDriveThruFilter::GetCurrentPosition(LONGLONG* pCurrent) {
  // FPosition is atomic, so progress can be read while the worker holds the filter lock. After a
  // run it keeps its last count until the next one starts from zero.
  if (!pCurrent) return E_POINTER;
  *pCurrent = FPosition;
  return S_OK;
}

HRESULT TStreamDriveThruFilter::GetPreroll(LONGLONG* pllPreroll) {
  if (!pllPreroll) return E_POINTER;
  *pllPreroll = 0;
  return S_OK;
}
