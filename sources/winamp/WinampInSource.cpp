/*
 * Plays one input plug-in as a DirectShow-style source filter. The plug-in's thread calls the host
 * output module, whose functions forward to the active source; its blocks are queued there and the
 * pin's streaming thread turns them into timed samples. activeLock keeps the source alive during a
 * forwarded call, FDataLock guards the queue and the format, and outputLock guards the signal that
 * the output has opened. CreateWinampInSource makes the source active before the plug-in starts,
 * and adds the pin once the plug-in has had time to open its output.
 */
#include "sources/winamp/WinampInSource.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include "pipeline/dshowutil/PcmMediaType.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FilterInterfaces.h"
#include "sources/winamp/WinampVideoSource.h"

namespace {
// Reference times count 100 ns units, so one millisecond is 10000 of them; plug-in times in
// milliseconds are multiplied by this and stream times divided by it.
constexpr std::int64_t kMsUnits = 10000;
// A plug-in asking for room on a full queue sleeps until the player takes a block (a paused
// player keeps it asleep), the medium closes, or this long has passed.
constexpr auto kCanWriteWait = std::chrono::milliseconds(1000);
// The free blocks CanWrite waits for: with a limit of 400 it sleeps until the queue is down to
// 392.
constexpr int kRoomBlocks = 8;
// A starved pin this close to the length has reached the end.
constexpr std::int64_t kEndSlack = 100000;
// A starved pin waits this long for a block before it hands out an empty sample.
constexpr auto kStarvedWait = std::chrono::milliseconds(200);

// Out-module calls come on the plug-in's thread: the active source stays alive during one.
std::recursive_mutex activeLock;

// Signalled (auto-reset) when the plug-in opens its output.
std::mutex outputLock;
std::condition_variable outputChanged;
bool outputOpened = false;

// The flag is tested before sleeping, so an open that came before the call is not missed. Reading
// it also clears it, so one open satisfies one wait. Do not call this with activeLock held:
// outOpen needs that lock to report the open.
bool waitForOutput(int ms) {
  std::unique_lock l(outputLock);
  const bool got = outputChanged.wait_for(l, std::chrono::milliseconds(ms), [] { return outputOpened; });
  outputOpened = false;
  return got;
}


bool outPaused = false;

void outNothing() {}
void outNothingWindow(WA_HWND) {}
// The buffer length and prebuffer arguments are ignored. With no active source the format is
// dropped, yet the plug-in still gets a latency of 2000 ms.
int outOpen(int samplerate, int numchannels, int bitspersamp, int, int) {
  {
    std::lock_guard g(activeLock);
    if (ActiveWinampInSource) ActiveWinampInSource->OutputOpened(samplerate, numchannels, bitspersamp);
  }
  outPaused = false;
  return 2000;
}
// The answer is 0, block taken, even when no source is active or the source has closed, so the
// data is then simply dropped.
int outWrite(char* buf, int len) {
  std::lock_guard g(activeLock);
  if (ActiveWinampInSource && buf && len > 0) ActiveWinampInSource->AddData(buf, len);
  return 0;
}
// The lock stays held while CanWrite sleeps, for up to a second. Code that wants activeLock to
// retire a source should wake that sleeper first, as the destructor does.
int outCanWrite() {
  std::lock_guard g(activeLock);
  return ActiveWinampInSource ? ActiveWinampInSource->CanWrite() : 0;
}
int outIsPlaying() {
  std::lock_guard g(activeLock);
  return ActiveWinampInSource && ActiveWinampInSource->HasQueuedOrRuns() ? 1 : 0;
}
// Only records the state and returns the previous one, as 0 or 1; the queue and the filter keep
// going.
int outPause(int pause) {
  const bool previous = outPaused;
  outPaused = pause != 0;
  return previous ? 1 : 0;
}
void outInt(int) {}
int outGetOutputTime() {
  std::lock_guard g(activeLock);
  return ActiveWinampInSource ? ActiveWinampInSource->OutputTimeMs() : 0;
}
// Time played plus the whole seconds still queued. The divisor is kept at 1 or more because a
// plug-in may have opened with a zero rate, channel count or sample size.
int outGetWrittenTime() {
  std::lock_guard g(activeLock);
  if (!ActiveWinampInSource) return 0;
  const int div = std::max(1, ActiveWinampInSource->FSampleDiv);
  return ActiveWinampInSource->OutputTimeMs() + int(ActiveWinampInSource->QueuedBytes() / div) * 1000;
}

// The texts of a plug-in that could not open the medium.
bool isErrorTitle(const QString& title) {
  // The match is case-sensitive. A real title may also contain "error", which is why the caller
  // asks this only when the length is 0.
  if (title.startsWith(QLatin1String("[could not "))) return true;
  for (const char* e : {"error", "[unknown host", "[service unabl", "[MPEG", "[ICY 401", "404 Not Found", "ICY 400 Server", "[timed out"})
    if (title.contains(QLatin1String(e))) return true;
  return false;
}

// Events are handled only on the application's own thread, for about 5 ms at most. Handlers can
// therefore run while a source is still half opened.
void pumpMessages() {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
}  // namespace

// Filled by position, so the entries must follow the field order of WinampOutModule. Close, Flush,
// volume and pan do nothing: blocks already queued survive a plug-in's Close or Flush and are
// emptied only by ClearData.
WinampOutModule HostOutModule = {WINAMP_OUT_VER, "ZUV Out Module for Winamp", 0x0C285150, nullptr, nullptr,
                                 &outNothingWindow, &outNothingWindow, &outNothing, &outNothing, &outOpen, &outNothing,
                                 &outWrite, &outCanWrite, &outIsPlaying, &outPause, &outInt, &outInt, &outInt,
                                 &outGetOutputTime, &outGetWrittenTime};

// ---- pin ----

TWinampSeekStream::TWinampSeekStream(const char* ObjectName, HRESULT* phr, TWinampInSource* Filter, const QString& Name)
    : TBCSeekingStream(ObjectName, phr, Filter, Name), FOwner(Filter) {
  FOwner->FDiscontinuity = false;
}

HRESULT TWinampSeekStream::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) {
  if (!pAlloc || !pProps) return E_POINTER;
  // Ten buffers of 131072 bytes hold about 7.4 seconds of 44100 Hz 16-bit stereo. AddData cuts its
  // blocks to the same BufferSize, so one block fits one buffer of this size.
  pProps->cBuffers = 10;
  pProps->cbBuffer = BufferSize;
  pProps->cbAlign = 1;
  pProps->cbPrefix = 0;
  ALLOCATOR_PROPERTIES actual{};
  pAlloc->SetProperties(pProps, &actual);
  return S_OK;
}

HRESULT TWinampSeekStream::GetMediaType(TBCMediaType* pmt) {
  if (!pmt) return E_POINTER;
  FOwner->MakeMediaType(pmt);
  return S_OK;
}

HRESULT TWinampSeekStream::FillBuffer(IMediaSample* pSample) {
  // Without a known length this test is skipped and the stream runs on. At the end the queue is
  // emptied as well, which wakes a plug-in waiting for room.
  if (FDurationPos > 0 && (FOwner->FMediaTime >= FDurationPos || FOwner->FMediaTime >= FStopPos)) {
    FOwner->ClearData();
    return S_FALSE;
  }
  return FOwner->FillSample(pSample);
}

HRESULT TWinampSeekStream::OnThreadStartPlay() { return DeliverNewSegment(FStartPos, FStopPos, FRateSeeking); }

void TWinampSeekStream::Restart() {
  if (ThreadExists()) {
    // The flush starts before Stop so that a streaming thread blocked in a downstream delivery is
    // released; otherwise Stop could wait for it forever. Pause then starts the thread again,
    // which announces the new segment.
    DeliverBeginFlush();
    Stop();
    DeliverEndFlush();
    Pause();
  }
  if (ActiveWinampVideoSource && ActiveWinampVideoSource->FVideoPin) ActiveWinampVideoSource->FVideoPin->ClearFrames();
}

// The streaming thread is stopped first: nothing of the old position is in flight while the
// queue is emptied and the plug-in moves.
HRESULT TWinampSeekStream::ChangeStart() {
  const bool streaming = ThreadExists();
  if (streaming) {
    DeliverBeginFlush();
    Stop();
  }
  // Sample times restart at 0 for the new segment, while FMediaTime holds the position in the
  // medium that FillBuffer compares with the length.
  FOwner->FSampleTime = 0;
  FOwner->FTimeBase = 0;
  FOwner->FBytesSinceBase = 0;
  FOwner->FMediaTime = FStartPos;
  const WinampInModule* in = FOwner->FPlugIn ? FOwner->FPlugIn->FIn_Module : nullptr;
  // A paused plug-in is let run while it takes the new time and is paused again afterwards, so the
  // seek does not change its state.
  const bool paused = in && in->IsPaused && in->IsPaused();
  if (paused && in->UnPause) in->UnPause();
  FOwner->ClearData();
  if (streaming && in && in->SetOutputTime) {
    // The plug-in takes milliseconds: a start of 300000000 units becomes 30000, half a minute.
    in->SetOutputTime(int(FStartPos / kMsUnits));
    FOwner->ClearData();  // written before the plug-in took the new time
  }
  if (paused && in->Pause) in->Pause();
  // Set while the streaming thread is still stopped, so the first sample with data after the seek
  // carries the mark.
  FOwner->FDiscontinuity = true;
  if (streaming) {
    DeliverEndFlush();
    Pause();
  }
  if (ActiveWinampVideoSource && ActiveWinampVideoSource->FVideoPin) ActiveWinampVideoSource->FVideoPin->ClearFrames();
  return S_OK;
}

HRESULT TWinampSeekStream::ChangeStop() {
  if (FStopPos > 0 && FStopPos > FStartPos) return S_OK;
  Restart();
  return S_OK;
}

HRESULT TWinampSeekStream::ChangeRate() {
  Restart();
  return S_OK;
}

HRESULT TWinampSeekStream::SetRate(double dRate) {
  // A rate asked for before the plug-in has written its first block is ignored. A stored rate goes
  // out with the next new segment.
  if (FOwner->FWritten) FRateSeeking = dRate;
  return S_OK;
}

// ---- filter ----

TWinampInSource::TWinampInSource(const QString& pName) : TBCSource(pName.toUtf8().constData(), nullptr, NewRandomGuid(), nullptr) {}

TWinampInSource::~TWinampInSource() {
  // Wakes a plug-in thread asleep in CanWrite, which holds activeLock, before that lock is taken
  // below. Once the active pointer is cleared under the lock, no output call can reach this
  // object.
  FExitStop = true;
  FBCEvent.notify_all();
  {
    std::lock_guard g(activeLock);
    if (ActiveWinampInSource == this) ActiveWinampInSource = nullptr;
  }
  ClearData();
}

HRESULT TWinampInSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IZuvViewDebugMsg::iid) return GetInterface(static_cast<IZuvViewDebugMsg*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TWinampInSource::Run(REFERENCE_TIME tStart) {
  const HRESULT hr = TBCSource::Run(tStart);
  const WinampInModule* in = FPlugIn ? FPlugIn->FIn_Module : nullptr;
  if (FStarted && in && in->IsPaused && in->IsPaused() && in->UnPause) in->UnPause();
  return hr;
}

HRESULT TWinampInSource::Pause() {
  const HRESULT hr = TBCSource::Pause();
  const WinampInModule* in = FPlugIn ? FPlugIn->FIn_Module : nullptr;
  if (FStarted && in && in->IsPaused && !in->IsPaused() && in->Pause) in->Pause();
  return hr;
}

HRESULT TWinampInSource::Stop() {
  if (FSeekStream) FBCEvent.notify_all();
  return TBCSource::Stop();
}

// Opens the plug-in's own configuration window over the host window. FIn_Module needs no null test
// because the loader lists only plug-ins that returned a module.
HRESULT TWinampInSource::ViewDebgMsg() {
  if (FPlugIn && FPlugIn->FIn_Module->Config) FPlugIn->FIn_Module->Config(WinampHostWindow);
  return S_OK;
}

void TWinampInSource::CloseMedia() {
  // Closed first: a plug-in thread asleep in CanWrite wakes before Stop waits for it.
  FExitStop = true;
  FBCEvent.notify_all();
  if (FPlugIn && FPlugIn->FIn_Module->Stop) FPlugIn->FIn_Module->Stop();
  if (ActiveWinampVideoSource && ActiveWinampVideoSource->FVideoPin) ActiveWinampVideoSource->FVideoPin->EndLoop();
}

void TWinampInSource::OutputOpened(int rate, int channels, int bits) {
  {
    // The format fields change together under the lock, so MakeMediaType cannot read half of an
    // old format. FQueryFormat makes FillSample attach the new type to a later sample.
    std::lock_guard g(FDataLock);
    FSampleRate = rate;
    FSampleNch = channels;
    FSampleBPS = bits;
    // Bytes per second: 2 channels * (44100 * 16) / 8 = 176400.
    FSampleDiv = channels * (rate * bits) / 8;
    FQueryFormat = true;
  }
  std::lock_guard g(outputLock);
  outputOpened = true;
  outputChanged.notify_all();
}

void TWinampInSource::AddData(const char* buffer, int length) {
  if (FExitStop) return;
  {
    std::lock_guard g(FDataLock);
    // A block larger than a sample travels in parts.
    for (int at = 0; at < length; at += TWinampSeekStream::BufferSize) {
      const int n = std::min(TWinampSeekStream::BufferSize, length - at);
      // The bytes are copied, so the plug-in may reuse its buffer at once. A write of 300000 bytes
      // becomes blocks of 131072, 131072 and 37856. The queue limit is not checked here; CanWrite
      // alone applies it.
      FDataQue.emplace_back(buffer + at, buffer + at + n);
    }
    FWritten = true;
  }
  FBCEvent.notify_all();
}

void TWinampInSource::ClearData() {
  {
    std::lock_guard g(FDataLock);
    FDataQue.clear();
  }
  FBCEvent.notify_all();
}

int TWinampInSource::DataCount() {
  std::lock_guard g(FDataLock);
  return int(FDataQue.size());
}

std::int64_t TWinampInSource::QueuedBytes() {
  std::lock_guard g(FDataLock);
  std::int64_t sum = 0;
  for (const auto& b : FDataQue) sum += std::int64_t(b.size());
  return sum;
}

int TWinampInSource::CanWrite() {
  std::unique_lock l(FDataLock);
  // A nearly full queue waits for the player to take blocks, rather than having the plug-in spin
  // on its calls (few write more than 8 KiB at a time).
  FBCEvent.wait_for(l, kCanWriteWait, [&] { return FExitStop || int(FDataQue.size()) <= WinampQueueLimit - kRoomBlocks; });
  // The wait may also end by timeout. With 395 blocks queued the plug-in is then offered 5 * 1024
  // bytes, with 400 or more it gets 0, and an empty queue offers 409600.
  if (FExitStop || int(FDataQue.size()) >= WinampQueueLimit) return 0;
  return (WinampQueueLimit - int(FDataQue.size())) * 1024;
}

// Stays true until the queue has drained and the filter has left the running state, so a plug-in
// polling at its end does not see silence too early.
bool TWinampInSource::HasQueuedOrRuns() { return DataCount() > 0 || FState == State_Running; }

int TWinampInSource::OutputTimeMs() {
  if (!FSeekStream) return 0;
  REFERENCE_TIME t = 0;
  // The graph clock gives the stream time when there is one. Without it, a medium of unknown
  // length reports the end of the last sample, and one with a length asks the graph for its
  // position.
  if (FClock) StreamTime(t);
  else if (FSeekStream->FDurationPos <= 0) t = FSampleTime;
  else if (FGraph) {
    ComPtr<IMediaSeeking> seeking;
    FGraph->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(seeking.ReleaseAndGetAddressOf()));
    if (seeking) seeking->GetCurrentPosition(&t);
  }
  return int(t / kMsUnits);
}

void TWinampInSource::MakeMediaType(TBCMediaType* mt) {
  std::lock_guard g(FDataLock);
  SetPcmMediaType(mt, FSampleNch, FSampleRate, FSampleBPS);
}

void TWinampInSource::OfferFormat(const TBCMediaType& mt) {
  // An unconnected pin has nobody to ask. The answer of the connected pin is not used: FillSample
  // attaches the new type to the sample in either case.
  IPin* connected = FSeekStream ? FSeekStream->GetConnected() : nullptr;
  if (!connected) return;
  ComPtr<IPinConnection> dynamic;
  connected->QueryInterface(IPinConnection::iid, reinterpret_cast<void**>(dynamic.ReleaseAndGetAddressOf()));
  if (dynamic) dynamic->DynamicQueryAccept(&mt);
  else connected->QueryAccept(&mt);
}

HRESULT TWinampInSource::FillSample(IMediaSample* pSample) {
  try {
    // A plug-in may learn its length only after playback has begun, so an unknown length is asked
    // for again with each sample until it is positive.
    if (FSeekStream->FDurationPos <= 0 && FPlugIn->FIn_Module->GetLength) {
      const int length = FPlugIn->FIn_Module->GetLength();
      if (length > 0) FSeekStream->FDurationPos = FSeekStream->FStopPos = std::int64_t(length) * kMsUnits;
    }
    if (FExitStop) return S_FALSE;
    std::vector<char> block;
    bool have = false;
    {
      std::unique_lock l(FDataLock);
      // Woken by a block, a stop or the closing of the medium.
      FBCEvent.wait_for(l, kStarvedWait, [&] { return FExitStop || !FDataQue.empty() || FState == State_Stopped; });
      if (!FDataQue.empty()) {
        block = std::move(FDataQue.front());
        FDataQue.pop_front();
        have = true;
      }
    }
    FBCEvent.notify_all();  // room for the plug-in
    if (FExitStop) return S_FALSE;
    if (!have) {
      // A plug-in whose sound ends a hair short of its length: the stream ends all the same.
      if (FSeekStream->FDurationPos > 0 && FMediaTime >= FSeekStream->FDurationPos - kEndSlack) return S_FALSE;
      // An empty sample with S_OK keeps the streaming thread turning, so it can notice a stop
      // instead of blocking until the plug-in writes.
      pSample->SetActualDataLength(0);
      return S_OK;
    }
    if (FDiscontinuity) {
      pSample->SetDiscontinuity(TRUE);
      FDiscontinuity = false;
    } else if (FQueryFormat) {
      TBCMediaType mt;
      // FDataLock must be free here: MakeMediaType takes it, and the mutex is not recursive.
      MakeMediaType(&mt);
      OfferFormat(mt);
      pSample->SetMediaType(&mt);
      FQueryFormat = false;
    }
    BYTE* data = nullptr;
    const int n = std::min<int>(int(block.size()), int(pSample->GetSize()));
    if (SUCCEEDED(pSample->GetPointer(&data)) && data) std::memcpy(data, block.data(), std::size_t(n));
    pSample->SetActualDataLength(n);
    if (FWritten) {
      // Times from the bytes since the last format or seek: no rounding adds up, and the stream
      // reaches its length.
      REFERENCE_TIME start = FSampleTime;
      // FBaseDiv starts at 0, so the first block normally sets the base. Later a change of byte
      // rate starts a new count from the time reached so far.
      if (FSampleDiv != FBaseDiv) {
        FTimeBase = FSampleTime;
        FBytesSinceBase = 0;
        FBaseDiv = FSampleDiv;
      }
      FBytesSinceBase += n;
      // At 176400 bytes per second, three blocks of 131072 bytes end at 22291156. Adding the
      // rounded length of one block, 7430385, three times would give 22291155, and the loss would
      // grow with every block.
      FSampleTime = FTimeBase + FBytesSinceBase * 10000000 / std::max(1, FSampleDiv);
      FMediaTime += FSampleTime - start;
      REFERENCE_TIME stop = FSampleTime;
      pSample->SetTime(&start, &stop);
      pSample->SetSyncPoint(TRUE);
    }
  } catch (...) {
  }
  return S_OK;
}

// ---- opening ----

TWinampInSource* CreateWinampInSource(const QString& fileName) {
  {
    std::lock_guard g(activeLock);
    // Detaches the previous source, so that late calls from its plug-in find no target.
    ActiveWinampInSource = nullptr;
  }
  const QString upper = fileName.toUpper();
  const QString suffix = QFileInfo(fileName).suffix();
  const QString ext = suffix.isEmpty() ? QString() : u'.' + suffix.toUpper();
  // Only names containing this scheme are routed by plug-in name below; other names rely on the
  // plug-in's own claim or on its extension list.
  const bool address = upper.contains(QLatin1String("HTTP://"));
  for (TWinampPlugInBuf& p : WinampInPlugIns) {
    const QString dll = p.DecodeName();
    if (dll == QLatin1String("IN_DSHOW.DLL")) continue;
    bool taken = false;
    if (address) {
      const bool ogg = upper.contains(QLatin1String(".OGG"));
      const bool nsv = upper.contains(QLatin1String(".NSV")) || upper.contains(QLatin1String(".NSA"));
      taken = (dll == QLatin1String("IN_VORBIS.DLL") && ogg) || (dll == QLatin1String("IN_MP3.DLL") && !nsv && !ogg) ||
              (dll == QLatin1String("IN_NSV.DLL") && nsv);
    }
    // A plug-in may also claim the name itself. The extension test applies only to an existing
    // file, since a stream's name need not tell its format.
    taken = taken || WinampIsOurFile(p, fileName) ||
            (!ext.isEmpty() && p.FileExt.contains(ext) && QFileInfo(fileName).isFile());
    if (!taken) continue;
    auto* source = new TWinampInSource(QStringLiteral("Winamp Audio Source"));
    // Points into the plug-in list, so the source must not use it after the list is freed or
    // reloaded.
    source->FPlugIn = &p;
    source->FPlayFile = fileName;
    source->FDecodeName = dll;
    {
      std::lock_guard g(activeLock);
      // Done before Play, because the plug-in may open its output and write from within that call.
      // The open flag is reset for the same reason: a signal from an earlier medium must not
      // count.
      ActiveWinampInSource = source;
    }
    {
      std::lock_guard g(outputLock);
      outputOpened = false;
    }
    const auto reject = [&] {
      {
        std::lock_guard g(activeLock);
        ActiveWinampInSource = nullptr;
      }
      delete source;
    };
    if (WinampPlay(p, fileName) != 0) {
      reject();
      continue;
    }
    QString title;
    int length = 0;
    WinampFileInfo(p, &fileName, title, length);
    if (p.FIn_Module->SetVolume) p.FIn_Module->SetVolume(255);
    // Such a plug-in may never open the host's output, so it gets one short wait instead of the
    // polling below.
    if (p.FIn_Module->UsesOutputPlug == 0 || dll == QLatin1String("IN_MIDI.DLL")) {
      waitForOutput(10);
    } else {
      // Until the output opens, or the title has stayed the same for 200 polls.
      QString previous = title;
      // Each poll waits up to 10 ms, so an unchanging title gives up after about two seconds. A
      // title that keeps changing, such as a progress text, restarts the count.
      for (int same = 0; same < 200 && !waitForOutput(10);) {
        pumpMessages();
        QString now = previous;
        int ignored = 0;
        WinampFileInfo(p, &fileName, now, ignored);
        same = now.left(WinampTitleLength) == previous.left(WinampTitleLength) ? same + 1 : 0;
        previous = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    WinampFileInfo(p, &fileName, title, length);
    // A negative length counts as unknown and becomes 0; the pin then runs without an end until
    // FillSample learns a length.
    length = p.FIn_Module->GetLength ? std::max(0, p.FIn_Module->GetLength()) : 0;
    if (length == 0 && isErrorTitle(title)) {
      if (p.FIn_Module->Stop) p.FIn_Module->Stop();
      reject();
      continue;
    }
    HRESULT hr = S_OK;
    // The pin is created after the wait, so the type it offers is normally the format the plug-in
    // opened with.
    source->FSeekStream = new TWinampSeekStream("Winamp Audio Source", &hr, source, QStringLiteral("Winamp Audio Source"));
    source->FSeekStream->FDurationPos = source->FSeekStream->FStopPos = std::int64_t(length) * kMsUnits;
    return source;  // the caller's reference is the first it takes
  }
  return nullptr;
}
