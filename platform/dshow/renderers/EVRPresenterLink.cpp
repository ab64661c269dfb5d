/*
 * Connects the renderer to a presenter by acting as its service lookup, clock and event sink.
 * Render wraps each frame in a sample, feeds it to the mixer and notifies the presenter, while
 * Run, Pause and Stop move the clock state and pass the change on. FLock guards the pointers and
 * the state; methods copy what they need under it and call the presenter and mixer after releasing
 * it, because those calls can come back into this object. FInterrupt is separate so that it can
 * end a waiting Render without the lock.
 */
#include "platform/dshow/renderers/EVRPresenterLink.h"

#include <cstring>
#include "platform/com/ComObject.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/dshow/mf/MFMediaType.h"
#include "platform/dshow/mf/MFSample.h"
#include "platform/win32/Time.h"

TEVRPresenterLink::~TEVRPresenterLink() { Shutdown(); }

// Only the three interfaces the link implements are answered here. Any other request, IUnknown
// included, goes to FOwner.
HRESULT TEVRPresenterLink::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IMFTopologyServiceLookup::iid) return GetInterface(static_cast<IMFTopologyServiceLookup*>(this), ppv);
  if (riid == IMFClock::iid) return GetInterface(static_cast<IMFClock*>(this), ppv);
  if (riid == IMediaEventSink::iid) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  return FOwner->QueryInterface(riid, ppv);
}

// A null mixer selects ownMixer, and a null presenter just detaches the previous one. The lookup
// client is queried before the new pointers are stored, so a presenter without that interface is
// never attached.
HRESULT TEVRPresenterLink::Initialize(IMFTransform* mixer, IMFVideoPresenter* presenter, IMFTransform* ownMixer) {
  Shutdown();
  ComPtr<IMFTransform> m(mixer ? mixer : ownMixer);
  ComPtr<IMFTopologyServiceLookupClient> client;
  if (presenter && FAILED(presenter->QueryInterface(IMFTopologyServiceLookupClient::iid,
                                                    reinterpret_cast<void**>(client.ReleaseAndGetAddressOf()))))
    return E_NOINTERFACE;
  ComPtr<IMFMediaType> input;
  {
    // The pointers are stored before InitServicePointers because the presenter calls LookupService
    // from within it, and that reads FMixer.
    std::lock_guard<std::mutex> g(FLock);
    FMixer = m;
    FPresenter = ComPtr<IMFVideoPresenter>(presenter);
    input = FInputType;
  }
  if (!presenter) return S_OK;
  // A format set before the presenter arrived is replayed into the mixer, so that output types can
  // be negotiated.
  if (input && m) m->SetInputType(0, input.Get(), 0);
  HRESULT hr = client->InitServicePointers(this);
  if (FAILED(hr)) {
    std::lock_guard<std::mutex> g(FLock);
    FPresenter.Reset();
    return hr;
  }
  if (input) presenter->ProcessMessage(MFVP_MESSAGE_INVALIDATEMEDIATYPE, 0);
  return S_OK;
}

void TEVRPresenterLink::Shutdown() {
  ComPtr<IMFVideoPresenter> p;
  {
    std::lock_guard<std::mutex> g(FLock);
    // Moving the pointer out makes a repeated Shutdown harmless: the second call finds null and
    // releases nothing. Clearing FStreaming lets the next presenter get its own BEGINSTREAMING.
    p = std::move(FPresenter);
    FStreaming = false;
  }
  ComPtr<IMFTopologyServiceLookupClient> client;
  if (p && SUCCEEDED(p->QueryInterface(IMFTopologyServiceLookupClient::iid,
                                       reinterpret_cast<void**>(client.ReleaseAndGetAddressOf()))))
    client->ReleaseServicePointers();
}

bool TEVRPresenterLink::HasPresenter() {
  std::lock_guard<std::mutex> g(FLock);
  return bool(FPresenter);
}

ComPtr<IMFVideoPresenter> TEVRPresenterLink::Presenter() {
  std::lock_guard<std::mutex> g(FLock);
  return FPresenter;
}

ComPtr<IMFTransform> TEVRPresenterLink::Mixer() {
  std::lock_guard<std::mutex> g(FLock);
  return FMixer;
}

HRESULT TEVRPresenterLink::PresenterService(REFGUID service, REFIID riid, void** ppv) {
  ComPtr<IMFVideoPresenter> p = Presenter();
  ComPtr<IMFGetService> s;
  if (!p || FAILED(p->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(s.ReleaseAndGetAddressOf()))))
    return E_NOINTERFACE;
  return s->GetService(service, riid, ppv);
}

// Null clears the type. Without a mixer the type is only remembered, for Initialize to apply. The
// mixer is updated before the presenter is told, since the presenter renegotiates against the
// mixer's new input.
void TEVRPresenterLink::SetInputType(const AM_MEDIA_TYPE* mt) {
  ComPtr<IMFVideoMediaType> t = mt ? VideoMediaTypeFromAM(*mt) : ComPtr<IMFVideoMediaType>();
  ComPtr<IMFTransform> mixer;
  ComPtr<IMFVideoPresenter> p;
  {
    std::lock_guard<std::mutex> g(FLock);
    FInputType = ComPtr<IMFMediaType>(t.Get());
    mixer = FMixer;
    p = FPresenter;
  }
  if (!mixer) return;
  mixer->SetInputType(0, t.Get(), 0);
  if (p) p->ProcessMessage(MFVP_MESSAGE_INVALIDATEMEDIATYPE, 0);
}

HRESULT TEVRPresenterLink::Render(const std::uint8_t* data, std::size_t length, REFERENCE_TIME start,
                                  REFERENCE_TIME stop) {
  ComPtr<IMFTransform> mixer = Mixer();
  ComPtr<IMFVideoPresenter> p = Presenter();
  if (!mixer || !p) return E_FAIL;
  ComPtr<IMFMediaBuffer> buffer;
  ComPtr<IMFSample> sample;
  BYTE* bytes = nullptr;
  if (FAILED(MFCreateMemoryBuffer(DWORD(length), buffer.ReleaseAndGetAddressOf())) ||
      FAILED(MFCreateSample(sample.ReleaseAndGetAddressOf())) || FAILED(buffer->Lock(&bytes, nullptr, nullptr)))
    return E_OUTOFMEMORY;
  // The mixer may hold the buffer after this call returns, so the caller's data is copied.
  std::memcpy(bytes, data, length);
  buffer->Unlock();
  buffer->SetCurrentLength(DWORD(length));
  sample->AddBuffer(buffer.Get());
  sample->SetSampleTime(start);
  // Times are in 100 ns units: start 400000 and stop 800000 give a duration of 400000, or 40 ms.
  sample->SetSampleDuration(stop - start);
  // Each frame in the mixer has its notification, which the presenter serves as it shows its
  // pictures. Only a running presenter makes room, so the frame is not taken (S_FALSE) when the
  // clock is not running, or a flush or stop comes: the wait holds the renderer's locks.
  HRESULT hr;
  while ((hr = mixer->ProcessInput(0, sample.Get(), 0)) == MF_E_NOTACCEPTING) {
    if (FInterrupt.load() || !Running()) return S_FALSE;
    Sleep(2);
  }
  if (FAILED(hr)) return hr;
  p->ProcessMessage(MFVP_MESSAGE_PROCESSINPUTNOTIFY, 0);
  return S_OK;
}

MFTIME TEVRPresenterLink::SystemTime() {
  LARGE_INTEGER c{}, f{};
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  // Converts the counter to 100 ns units: 6000000 ticks at 3000000 per second give 20000000, or 2
  // s. The product is formed in double because in 64-bit integers it would overflow above roughly
  // 9.2e11 ticks.
  return f.QuadPart ? MFTIME(double(c.QuadPart) * 10000000.0 / double(f.QuadPart)) : 0;
}

void TEVRPresenterLink::Pause() {
  ComPtr<IMFVideoPresenter> p;
  bool begin;
  {
    std::lock_guard<std::mutex> g(FLock);
    // Freezes the stream time for GetCorrelatedTime. Pausing from stopped starts at 0, and a
    // second Pause keeps the value already frozen.
    if (FState == MFCLOCK_STATE_RUNNING) FPausedAt = StreamTimeLocked();
    else if (FState == MFCLOCK_STATE_STOPPED) FPausedAt = 0;
    FState = MFCLOCK_STATE_PAUSED;
    begin = !FStreaming;
    FStreaming = true;
    p = FPresenter;
  }
  FInterrupt = false;
  if (!p) return;
  if (begin) p->ProcessMessage(MFVP_MESSAGE_BEGINSTREAMING, 0);
  p->OnClockPause(SystemTime());
}

// The caller holds FLock. Stream time is the reference clock minus the start given to Run:
// 53000000 - 50000000 = 3000000, or 0.3 s. Without a usable clock it is 0.
LONGLONG TEVRPresenterLink::StreamTimeLocked() {
  REFERENCE_TIME now = 0;
  if (!FReferenceClock || FAILED(FReferenceClock->GetTime(&now))) return 0;
  return now - FStart;
}

void TEVRPresenterLink::Run(REFERENCE_TIME start, IReferenceClock* clock) {
  ComPtr<IMFVideoPresenter> p;
  bool begin, restart;
  {
    std::lock_guard<std::mutex> g(FLock);
    FReferenceClock = ComPtr<IReferenceClock>(clock);
    FStart = start;
    // Read before FState is overwritten. A start that passes through Pause, even from stopped,
    // therefore reaches the presenter as OnClockRestart; otherwise it gets OnClockStart with
    // offset 0.
    restart = FState == MFCLOCK_STATE_PAUSED;
    FState = MFCLOCK_STATE_RUNNING;
    begin = !FStreaming;
    FStreaming = true;
    p = FPresenter;
  }
  FInterrupt = false;
  if (!p) return;
  if (begin) p->ProcessMessage(MFVP_MESSAGE_BEGINSTREAMING, 0);
  if (restart) p->OnClockRestart(SystemTime());
  else p->OnClockStart(SystemTime(), 0);
}

void TEVRPresenterLink::Stop() {
  // Set before FLock is taken, so a Render waiting for room gives up promptly. It stays set until
  // Pause, Run or EndFlush clears it.
  FInterrupt = true;
  FEndSent = false;
  ComPtr<IMFVideoPresenter> p;
  ComPtr<IMFTransform> mixer;
  bool streaming;
  {
    std::lock_guard<std::mutex> g(FLock);
    FState = MFCLOCK_STATE_STOPPED;
    streaming = FStreaming;
    FStreaming = false;
    p = FPresenter;
    mixer = FMixer;
  }
  if (mixer) mixer->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
  if (!p) return;
  p->OnClockStop(SystemTime());
  // Sent only if BEGINSTREAMING was, which keeps the two messages paired.
  if (streaming) p->ProcessMessage(MFVP_MESSAGE_ENDSTREAMING, 0);
  p->ProcessMessage(MFVP_MESSAGE_FLUSH, 0);
}

// Empties mixer and presenter but leaves clock state and FStreaming alone, so playback continues
// after EndFlush without a new BEGINSTREAMING.
void TEVRPresenterLink::BeginFlush() {
  FInterrupt = true;
  FEndSent = false;
  ComPtr<IMFTransform> mixer = Mixer();
  ComPtr<IMFVideoPresenter> p = Presenter();
  if (mixer) mixer->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
  if (p) p->ProcessMessage(MFVP_MESSAGE_FLUSH, 0);
}

void TEVRPresenterLink::Interrupt() { FInterrupt = true; }

bool TEVRPresenterLink::Running() {
  std::lock_guard<std::mutex> g(FLock);
  return FState == MFCLOCK_STATE_RUNNING;
}

void TEVRPresenterLink::EndFlush() { FInterrupt = false; }

void TEVRPresenterLink::EndOfStream() {
  // The exchange lets one call through per stream, even if several threads arrive together. Stop
  // and BeginFlush re-arm it.
  if (FEndSent.exchange(true)) return;
  if (ComPtr<IMFVideoPresenter> p = Presenter()) p->ProcessMessage(MFVP_MESSAGE_ENDOFSTREAM, 0);
}

// Returns at most one object, whatever room the caller offers, and only for index 0. The mixer
// service leads to the current mixer, the render service to this link and, through its
// QueryInterface, to the owner.
HRESULT TEVRPresenterLink::LookupService(DWORD, DWORD index, REFGUID service, REFIID riid, void** objects,
                                         DWORD* nObjects) {
  if (!objects || !nObjects) return E_POINTER;
  if (*nObjects == 0) return E_INVALIDARG;
  objects[0] = nullptr;
  if (index != 0) return MF_E_UNSUPPORTED_SERVICE;
  HRESULT hr = MF_E_UNSUPPORTED_SERVICE;
  if (service == MR_VIDEO_MIXER_SERVICE) {
    ComPtr<IMFTransform> mixer = Mixer();
    hr = mixer ? mixer->QueryInterface(riid, objects) : MF_E_UNSUPPORTED_SERVICE;
  } else if (service == MR_VIDEO_RENDER_SERVICE) {
    hr = QueryInterface(riid, objects);
  }
  *nObjects = SUCCEEDED(hr) ? 1 : 0;
  return hr;
}

HRESULT TEVRPresenterLink::GetCorrelatedTime(DWORD, LONGLONG* clockTime, MFTIME* systemTime) {
  if (!clockTime || !systemTime) return E_POINTER;
  // One lock spans both readings, so the state cannot change between them. StreamTimeLocked relies
  // on it being held.
  std::lock_guard<std::mutex> g(FLock);
  *systemTime = SystemTime();
  *clockTime = FState == MFCLOCK_STATE_RUNNING ? StreamTimeLocked() : FState == MFCLOCK_STATE_PAUSED ? FPausedAt : 0;
  return S_OK;
}

HRESULT TEVRPresenterLink::GetState(DWORD, MFCLOCK_STATE* state) {
  if (!state) return E_POINTER;
  std::lock_guard<std::mutex> g(FLock);
  *state = FState;
  return S_OK;
}

HRESULT TEVRPresenterLink::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  // The mixer's time per frame is no event for the graph.
  if (code == EC_PROCESSING_LATENCY) return S_OK;
  // Completion goes to its own host callback without the parameters; other codes are forwarded
  // unchanged.
  if (code == EC_COMPLETE) FHost.complete();
  else FHost.notify(code, param1, param2);
  return S_OK;
}
