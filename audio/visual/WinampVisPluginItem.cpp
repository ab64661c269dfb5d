#include "audio/visual/WinampVisPluginItem.h"
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include "audio/visual/WinampVisPlugins.h"
#include "platform/win32/Library.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/messages/ThreadQueue.h"
#include "platform/win32/messages/WindowMessages.h"

int VisThreadPriorityValue(int level) {
  static constexpr int values[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                                   THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL,
                                   THREAD_PRIORITY_HIGHEST,      THREAD_PRIORITY_TIME_CRITICAL};
  return values[level < 0 ? 0 : level > 6 ? 6 : level];
}

int VisIdleWaitMs(int fps) { return 1000 / (fps < 5 ? 5 : fps > 50 ? 100 : fps); }

namespace {
QString describe(const char* text) {
  if (!text) return {};
  const QByteArray bytes(text);
  const QString utf8 = QString::fromUtf8(bytes);
  return utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
}

WinampVisHeader* header(HMODULE library) {
  WinampVisGetHeaderFunc get = nullptr;
  if (!library || !BindProc(library, get, "winampVisGetHeader")) return nullptr;
  return get();
}
}  // namespace

// ---- the host thread ----

TDCWAVisualPluginItemThread::TDCWAVisualPluginItemThread(TDCWAVisualPluginItem* owner) : fOwner(owner) {
  fHandle = CreateThread(nullptr, 0, &run, this, 0, &fThreadId);
}

TDCWAVisualPluginItemThread::~TDCWAVisualPluginItemThread() {
  if (!fHandle) return;
  WaitForSingleObject(fHandle, INFINITE);
  CloseHandle(fHandle);
}

void TDCWAVisualPluginItemThread::RequestEnd() {
  fEnded = true;
  // Wakes the wait; a queue not made yet is no matter, the idle wait ends on its own.
  if (fThreadId) PostThreadMessage(fThreadId, WM_NULL, 0, 0);
}

DWORD TDCWAVisualPluginItemThread::run(void* self) {
  static_cast<TDCWAVisualPluginItemThread*>(self)->Execute();
  return 0;
}

void TDCWAVisualPluginItemThread::SetPriority(int level) {
  fPriorityLevel = level;
  if (fHandle) SetThreadPriority(fHandle, VisThreadPriorityValue(level));
}

int TDCWAVisualPluginItemThread::PluginCount() const { return fPluginCount; }

QString TDCWAVisualPluginItemThread::PluginName() const {
  std::lock_guard lock(fNamesLock);
  return fPluginName;
}

QString TDCWAVisualPluginItemThread::SubPluginName(int index) const {
  std::lock_guard lock(fNamesLock);
  return index >= 0 && index < fSubPluginNames.size() ? fSubPluginNames[index] : QString();
}

void TDCWAVisualPluginItemThread::Execute() {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
  fOwner->fThreadId = GetCurrentThreadId();
  fOwner->setFlag(fOwner->fThreadRunning, true);
  while (!fEnded) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(VisIdleWaitMs(fOwner->listFPS())), QS_ALLINPUT) ==
              WAIT_TIMEOUT &&
          fOwner->fThreadRunning)
        render();
      continue;
    }
    switch (msg.message) {
      case WM_VIS_LOAD:
        // The path is the item's, which its caller set before it posted and waits on.
        load(fOwner->Filename());
        fOwner->setFlag(fOwner->fLoading, false);
        break;
      case WM_VIS_UNLOAD:
        unload();
        fEnded = true;
        break;
      case WM_VIS_START:
        start(int(msg.wParam));
        break;
      case WM_VIS_STOP:
        quitModule();
        break;
      case WM_VIS_RENDER:
        render();
        break;
      case WM_QUIT:
        fEnded = true;
        break;
      default:
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        break;
    }
  }
  unload();
  // The queue ends with the body, before the thread's handle is signalled to its waiter.
  zuvmsg::EndCurrentThreadQueue();
  fOwner->fThreadId = 0;
  // Every way out clears both handshakes, so no caller waits on a thread that is gone.
  fOwner->setFlag(fOwner->fLoading, false);
  fOwner->setFlag(fOwner->fThreadRunning, false);
}

bool TDCWAVisualPluginItemThread::reload(const QString& path) {
  SetDllDirectoryW(QString());
  fHeader = nullptr;
  fLibHandle = LoadLibraryW(path);
  WinampVisHeader* h = header(fLibHandle);
  if (!h) return false;  // a library without the entry point stays loaded, with no module
  if (h->version != WINAMP_VIS_HEADER_VERSION || !h->getModule) {
    // Another version: unloaded, and the thread ends.
    freeLibrary();
    fEnded = true;
    return false;
  }
  fHeader = h;
  return true;
}

void TDCWAVisualPluginItemThread::load(const QString& path) {
  {
    std::lock_guard lock(fNamesLock);
    fSubPluginNames.clear();
    fPluginName.clear();
  }
  fPluginCount = 0;
  fCurrentIndex = -1;
  if (!reload(path)) return;
  QStringList names;
  for (int i = 0; WinampVisModule* m = fHeader->getModule(i); ++i) names << describe(m->description);
  std::lock_guard lock(fNamesLock);
  fPluginName = describe(fHeader->description);
  fSubPluginNames = names;
  fPluginCount = int(names.size());
}

void TDCWAVisualPluginItemThread::quitModule() {
  if (fPlugin && fPlugin->Quit) fPlugin->Quit(fPlugin);
  fPlugin = nullptr;
  fCurrentIndex = -1;
  fOwner->fDrawingIndex = -1;
  fHasSpectrum = fHasWaveform = false;
}

void TDCWAVisualPluginItemThread::freeLibrary() {
  if (fLibHandle) FreeLibrary(fLibHandle);
  fLibHandle = nullptr;
  fHeader = nullptr;
}

void TDCWAVisualPluginItemThread::unload() {
  if (!fLibHandle) return;
  quitModule();
  {
    std::lock_guard lock(fNamesLock);
    fSubPluginNames.clear();
  }
  freeLibrary();
}

void TDCWAVisualPluginItemThread::start(int index) {
  fOwner->setFlag(fOwner->fThreadRunning, false);
  quitModule();
  freeLibrary();
  WinampVisModule* m = reload(fOwner->Filename()) ? fHeader->getModule(index) : nullptr;
  if (fEnded) return;
  if (m) {
    const TDSStream stream = fOwner->streamFormat();
    m->hDllInstance = fLibHandle;
    m->hwndParent = nullptr;  // the desktop
    m->sRate = stream.Frequency;
    m->nCh = stream.Channels;
    fHasSpectrum = m->spectrumNch > 0;
    fHasWaveform = m->waveformNch > 0;
    if (m->Init) m->Init(m);
    fPlugin = m;
    fCurrentIndex = index;
    fOwner->fDrawingIndex = index;
  }
  // A library that no longer loads starts nothing; the thread stays, loaded without a module.
  fOwner->setFlag(fOwner->fThreadRunning, true);
}

void TDCWAVisualPluginItemThread::render() {
  fOwner->fRenderPosted = false;
  if (!fPlugin) return;
  if (fOwner->fOwnerChanged.exchange(false)) fPlugin->hwndParent = fOwner->fOwnerWindow;
  if (fOwner->takeBlock(fBuffer, fBufferStream)) {
    fPlugin->sRate = fBufferStream.Frequency;
    fPlugin->nCh = fBufferStream.Channels;
  }
  if (!fBuffer.empty()) {
    try {
      if (fHasWaveform) fFill.Waveform(fBuffer.data(), fBuffer.size(), fBufferStream, fPlugin->waveformNch, fPlugin->waveformData);
      if (fHasSpectrum) fFill.Spectrum(fBuffer.data(), fBuffer.size(), fBufferStream, fPlugin->spectrumNch, fPlugin->spectrumData);
    } catch (...) {
    }
  }
  try {
    if (fPlugin->Render) fPlugin->Render(fPlugin);
  } catch (...) {
  }
}

// ---- the item ----

TDCWAVisualPluginItem::TDCWAVisualPluginItem(TDCWAVisualPluginList* collection) : fCollection(collection) {}

TDCWAVisualPluginItem::~TDCWAVisualPluginItem() { StopThread(); }

void TDCWAVisualPluginItem::setFlag(std::atomic<bool>& flag, bool value) {
  {
    std::lock_guard lock(fFlagLock);
    flag = value;
  }
  fFlagCv.notify_all();
}

bool TDCWAVisualPluginItem::waitFlag(const std::atomic<bool>& flag, bool value) {
  std::unique_lock lock(fFlagLock);
  return fFlagCv.wait_for(lock, std::chrono::milliseconds(HandshakeMs), [&] { return flag == value; });
}

int TDCWAVisualPluginItem::listFPS() const { return fCollection ? fCollection->FPS() : 20; }

void TDCWAVisualPluginItem::StopThread() {
  if (!fThread) return;
  if (fThreadRunning) {
    PostThreadMessage(fThread->ThreadId(), WM_VIS_UNLOAD, 0, 0);
    waitFlag(fThreadRunning, false);
  }
  fThread->RequestEnd();
  fThread.reset();  // joins
  fThreadId = 0;
  fDrawingIndex = -1;
}

void TDCWAVisualPluginItem::SetFilename(const QString& fileName) {
  StopThread();
  if (!QFileInfo(fileName).isFile()) return;
  fFileName = fileName;
  fThread = std::make_unique<TDCWAVisualPluginItemThread>(this);
  if (!waitFlag(fThreadRunning, true)) return;
  fThread->SetPriority(fPriority);
  setFlag(fLoading, true);
  PostThreadMessage(fThread->ThreadId(), WM_VIS_LOAD, 0, 0);
  waitFlag(fLoading, false);
  // A load that ends the thread (another version) is over only when the thread is.
  if (fThread->Ending()) waitFlag(fThreadRunning, false);
}

bool TDCWAVisualPluginItem::EnsureThread() {
  if (!fThreadRunning && !fFileName.isEmpty()) SetFilename(fFileName);
  return fThread && fThreadRunning;
}

void TDCWAVisualPluginItem::SetOwnerWindow(HWND window) {
  fOwnerWindow = window;
  if (fDrawingIndex >= 0) fOwnerChanged = true;
}

int TDCWAVisualPluginItem::Priority() const { return fThread && fThreadRunning ? fThread->Priority() : fPriority; }

void TDCWAVisualPluginItem::SetPriority(int level) {
  fPriority = level;
  if (fThread && fThreadRunning) fThread->SetPriority(level);
}

QString TDCWAVisualPluginItem::PluginName() { return EnsureThread() ? fThread->PluginName() : QString(); }
int TDCWAVisualPluginItem::PluginCount() { return EnsureThread() ? fThread->PluginCount() : 0; }
int TDCWAVisualPluginItem::PluginCurrentIndex() { return EnsureThread() ? fThread->CurrentIndex() : -1; }
QString TDCWAVisualPluginItem::SubPluginName(int index) { return EnsureThread() ? fThread->SubPluginName(index) : QString(); }

void TDCWAVisualPluginItem::Init(int index) {
  if (!fThread || index < 0 || index > fThread->PluginCount() - 1) return;
  Quit();
  SetFilename(fFileName);
  if (!fThread || !fThreadRunning) return;
  PostThreadMessage(fThread->ThreadId(), WM_VIS_START, WPARAM(index), 0);
  // The start clears the running flag and sets it again once the module runs.
  std::unique_lock lock(fFlagLock);
  fFlagCv.wait_for(lock, std::chrono::milliseconds(HandshakeMs),
                   [&] { return (fDrawingIndex == index && fThreadRunning) || !fThreadId; });
}

void TDCWAVisualPluginItem::Config(int index) {
  if (!EnsureThread() || index < 0 || index > fThread->PluginCount() - 1) return;
  WinampVisHeader* h = fThread->Header();
  WinampVisModule* m = h && h->getModule ? h->getModule(index) : nullptr;
  if (!m) return;
  const TDSStream stream = streamFormat();
  m->hDllInstance = fThread->LibHandle();
  m->hwndParent = fOwnerWindow;
  m->nCh = stream.Channels;
  m->sRate = stream.Frequency;
  if (m->Config) m->Config(m);
}

void TDCWAVisualPluginItem::Quit() {
  if (fThread && fThreadRunning && fThread->CurrentIndex() >= 0) PostThreadMessage(fThread->ThreadId(), WM_VIS_STOP, 0, 0);
}

TDSStream TDCWAVisualPluginItem::streamFormat() {
  std::lock_guard lock(fBlockLock);
  return fStream;
}

void TDCWAVisualPluginItem::InitStream(const TDSStream& stream) {
  std::lock_guard lock(fBlockLock);
  fStream = stream;
}

void TDCWAVisualPluginItem::Process(const void* buffer, int size) {
  const DWORD thread = fThreadId;
  if (!thread || !fThreadRunning || fDrawingIndex < 0 || size <= 0) return;
  {
    std::lock_guard lock(fBlockLock);
    if (fStream.Bits == 0 || fStream.Channels == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::size_t frameBytes = std::size_t(std::max(1, fStream.Bits / 8) * fStream.Channels);
    const std::size_t window = frameBytes * TWinampVisFill::WaveFrames;
    // The fills read the first 1152 frames: only those are kept. A block shorter than that is
    // completed by the sound just before it (silence before the first), so the module always
    // sees consecutive frames; a new format starts afresh.
    if (std::memcmp(&fBlockStream, &fStream, sizeof fStream) != 0) fHistory.assign(window, fStream.Bits == 8 ? 0x80 : 0);
    fBlockStream = fStream;
    const std::size_t n = std::size_t(size);
    if (n >= window) {
      fBlock.assign(bytes, bytes + window);
      fHistory.assign(bytes + n - window, bytes + n);
    } else {
      fHistory.erase(fHistory.begin(), fHistory.begin() + std::ptrdiff_t(n));
      fHistory.insert(fHistory.end(), bytes, bytes + n);
      fBlock.assign(fHistory.begin(), fHistory.end());
    }
    fBlockFresh = true;
  }
  // One render waits at a time; a slow module draws the newest block when it gets to it.
  if (!fRenderPosted.exchange(true) && !PostThreadMessage(thread, WM_VIS_RENDER, 0, 0)) fRenderPosted = false;
}

bool TDCWAVisualPluginItem::takeBlock(std::vector<std::uint8_t>& into, TDSStream& format) {
  std::lock_guard lock(fBlockLock);
  if (!fBlockFresh) return false;
  into.swap(fBlock);
  format = fBlockStream;
  fBlockFresh = false;
  return true;
}
