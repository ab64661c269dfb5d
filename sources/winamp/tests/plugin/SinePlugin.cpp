// An input plug-in for the tests: plays a sine for files of its extensions. A file may hold
// "ms=2000 rate=44100 ch=2 bits=16 block=4096" to choose length, format and write size. Built
// as several plug-ins: SINE_WIDE takes wide names, SINE_FAILS answers like a stream that cannot
// be reached, SINE_EXTENSIONS and SINE_DESCRIPTION give its file types.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include "sources/winamp/WinampPluginApi.h"
#include "sources/winamp/tests/plugin/SineSignal.h"

namespace {
#ifdef SINE_WIDE
// A null name gives an empty QString, which getFileInfo and readPlay can take as it is.
QString nameOf(const void* fn) { return fn ? QString::fromUtf16(static_cast<const char16_t*>(fn)) : QString(); }
void putTitle(void* title, const QString& text) {
  auto* t = static_cast<char16_t*>(title);
  // At most 2047 units and the terminator are written, so the title buffer must hold 2048
  // char16_t.
  const qsizetype n = std::min<qsizetype>(text.size(), 2047);
  std::memcpy(t, text.utf16(), std::size_t(n) * 2);
  t[n] = 0;
}
#else
QString nameOf(const void* fn) { return fn ? QString::fromLocal8Bit(static_cast<const char*>(fn)) : QString(); }
void putTitle(void* title, const QString& text) {
  // The cut comes after the conversion because this limit counts bytes, not characters.
  const QByteArray b = text.toLocal8Bit().left(2047);
  // QByteArray keeps a zero after its data, so copying size() + 1 bytes brings the terminator
  // along.
  std::memcpy(title, b.constData(), std::size_t(b.size()) + 1);
}
#endif

struct TPlay {
  int ms = 2000, rate = 44100, ch = 2, bits = 16, block = 4096;
  QString name;
};

WinampInModule module{};
std::mutex lock;  // position, pause and the writes
std::thread worker;
// Atomic because the worker loop reads it without holding the lock.
std::atomic<bool> stopping{false};
TPlay current;
// The next frame to write, counted from the start of the signal, so a seek is a plain assignment.
std::int64_t frame = 0;
bool paused = false;

// Starts from the defaults and overwrites only the keys it knows: "ms=500 ch=1" gives 500 ms of
// mono at 44100 Hz and 16 bits. A file that cannot be opened plays with the defaults.
TPlay readPlay(const QString& name) {
  TPlay p;
  p.name = name;
  QFile f(name);
  if (f.open(QIODevice::ReadOnly))
    for (const QString& field : QString::fromLatin1(f.read(1000)).split(u' ', Qt::SkipEmptyParts)) {
      const QString key = field.section(u'=', 0, 0), value = field.section(u'=', 1);
      int* target = key == QLatin1String("ms") ? &p.ms : key == QLatin1String("rate") ? &p.rate : key == QLatin1String("ch") ? &p.ch
                    : key == QLatin1String("bits") ? &p.bits : key == QLatin1String("block") ? &p.block : nullptr;
      if (target) *target = value.trimmed().toInt();
    }
  return p;
}

// The worker's body: it opens the output, then feeds it block by block until stopWorker raises the
// flag.
void run() {
  const TPlay p = current;
  module.outMod->Open(p.rate, p.ch, p.bits, -1, -1);
  // Widened before the multiplication, since 60000 ms at 44100 Hz already passes 32 bits. The
  // defaults give 2000 * 44100 / 1000 = 88200 frames.
  const std::int64_t total = std::int64_t(p.ms) * p.rate / 1000;
  // Two channels of 16 bits give 4. It divides the block size below, so ch and bits must make at
  // least one byte.
  const int frameBytes = p.ch * p.bits / 8;
  while (!stopping) {
    // Waits for room before taking the lock, so pause and seek are not held up by a full output.
    if (module.outMod->CanWrite() < p.block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Held over the pause test, the write and the advance of frame. Otherwise a seek could fall in
    // between and be overwritten by the old position.
    std::unique_lock g(lock);
    // At the end (or paused) the thread stays for a seek back, as players' threads do.
    if (paused || frame >= total) {
      g.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    // 4096 bytes at 4 a frame are 1024 frames; with the defaults the last write holds the 136
    // frames left after 86 full ones.
    const std::int64_t to = std::min(total, frame + p.block / frameBytes);
    std::string pcm = SinePcm(frame, to, p.rate, p.ch, p.bits);
    module.outMod->Write(pcm.data(), int(pcm.size()));
    frame = to;
  }
}

// The flag is lowered only after the join: earlier, the old thread could miss it; left up, the
// next thread would end at once.
void stopWorker() {
  stopping = true;
  if (worker.joinable()) worker.join();
  stopping = false;
}

QString titleOf(const QString& name) {
#ifdef SINE_FAILS
  (void)name;
  return QStringLiteral("[could not connect to the server]");
#else
  return QStringLiteral("Sine ") + QFileInfo(name).completeBaseName();
#endif
}

void init() {}
void quit() { stopWorker(); }
void getFileInfo(const void* file, void* title, int* length) {
  // A null file asks about the one being played.
  const QString name = file ? nameOf(file) : current.name;
  if (title) putTitle(title, titleOf(name));
#ifdef SINE_FAILS
  if (length) *length = 0;
#else
  if (length) *length = readPlay(name).ms;
#endif
}
// What the host asked of the plug-in's own windows: "config", "about", "info:<file>".
QByteArray windowCalls;
void config(WA_HWND) { windowCalls += "config;"; }
void about(WA_HWND) { windowCalls += "about;"; }
int infoBox(const void* file, WA_HWND) {
  windowCalls += "info:" + nameOf(file).toUtf8() + ';';
  return 0;
}
// Matches the text anywhere in the name, case-sensitively, not just at its end.
int isOurFile(const void* fn) { return nameOf(fn).contains(QLatin1String(SINE_CLAIMS)); }
int play(const void* fn) {
  // The old worker must be gone before current and frame change, because it copies the first and
  // advances the second.
  stopWorker();
  current = readPlay(nameOf(fn));
  frame = 0;
  paused = false;
#ifndef SINE_FAILS
  worker = std::thread(run);
#endif
  return 0;
}
void pause() {
  std::lock_guard g(lock);
  paused = true;
}
void unPause() {
  std::lock_guard g(lock);
  paused = false;
}
int isPaused() {
  std::lock_guard g(lock);
  return paused;
}
void stop() { stopWorker(); }
int getLength() {
#ifdef SINE_FAILS
  return 0;
#else
  return current.ms;
#endif
}
int getOutputTime() { return module.outMod ? module.outMod->GetOutputTime() : 0; }
// Moves only the position; the worker picks it up at its next block, even when it was waiting at
// the end. 1500 ms at 44100 Hz is frame 66150.
void setOutputTime(int ms) {
  std::lock_guard g(lock);
  frame = std::int64_t(ms) * current.rate / 1000;
}
void setInt(int) {}

// Two zero-terminated strings, extensions then description, closed by an extra zero. The array is
// writable because winampGetInModule2 edits it.
char kExtensions[] = SINE_EXTENSIONS "\0" SINE_DESCRIPTION "\0";
}  // namespace

extern "C" __attribute__((visibility("default"))) WinampInModule* winampGetInModule2() {
#ifdef SINE_WIDE
  module.version = WINAMP_IN_VER | WINAMP_IN_UNICODE;
#else
  module.version = WINAMP_IN_VER;
#endif
  module.description = "Test sine";
  // Runs over the whole array, so commas in the description change too. A second call finds none
  // left.
  std::replace(std::begin(kExtensions), std::end(kExtensions), ',', ';');
  module.FileExtensions = kExtensions;
  module.is_seekable = 1;
  module.UsesOutputPlug = 1;
  module.Init = &init;
  module.Quit = &quit;
  module.GetFileInfo = &getFileInfo;
  module.InfoBox = &infoBox;
  module.Config = &config;
  module.About = &about;
  module.IsOurFile = &isOurFile;
  module.Play = &play;
  module.Pause = &pause;
  module.UnPause = &unPause;
  module.IsPaused = &isPaused;
  module.Stop = &stop;
  module.GetLength = &getLength;
  module.GetOutputTime = &getOutputTime;
  module.SetOutputTime = &setOutputTime;
  module.SetVolume = &setInt;
  module.SetPan = &setInt;
  return &module;
}

// The pointer holds only until the next window call appends to the buffer.
extern "C" __attribute__((visibility("default"))) const char* sineWindowCalls() { return windowCalls.constData(); }

#ifdef SINE_EXTENDED
extern "C" __attribute__((visibility("default"))) int winampWriteExtendedFileInfo() { return 7; }
// Extended information: the "title" field of any file.
extern "C" __attribute__((visibility("default"))) int winampGetExtendedFileInfo(const void*, const void* metadata, void* ret, int retlen) {
  // "Sine!" with its terminator takes 6 bytes; a smaller buffer is refused rather than given a cut
  // text.
  if (!metadata || std::strcmp(static_cast<const char*>(metadata), "title") != 0 || !ret || retlen < 6) return 0;
  std::memcpy(ret, "Sine!", 6);
  return 1;
}
#endif
