#include "platform/audio/NullAudioSink.h"

#include <algorithm>
#include <chrono>

namespace {
int64_t steadyNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
// Longest single wait: a clock moved by someone else (a test) is noticed this often.
constexpr int64_t kMaxWaitNs = 5'000'000;
}  // namespace

TNullAudioSink::TNullAudioSink(TNowFunction now) : FNow(now ? std::move(now) : TNowFunction(steadyNs)) {}

TNullAudioSink::~TNullAudioSink() { TNullAudioSink::Close(); }

bool TNullAudioSink::Open(const TAudioFormat& fmt, QString* error) {
  if (!fmt.IsValid()) {
    if (error) *error = QStringLiteral("unsupported sample format");
    return false;
  }
  std::lock_guard<std::mutex> l(FLock);
  FFormat = fmt;
  FBufferFrames = std::max<int64_t>(1, fmt.rate / 5);  // 200 ms, like a sound server's buffer
  FWritten = 0;
  FPlayed = 0;
  FReported = 0;
  FRunning = false;
  FPaused = false;
  FOpen = true;
  return true;
}

void TNullAudioSink::Close() {
  {
    std::lock_guard<std::mutex> l(FLock);
    FOpen = false;
    FRunning = false;
  }
  FWake.notify_all();
}

int64_t TNullAudioSink::UpdatePlayed() {
  const int64_t written = FWritten.load();
  int64_t played = FPlayed;
  if (!FPaced) {
    played = written;
    FPlayed = written;
  } else if (FRunning) {
    const int64_t now = FNow();
    played = FPlayed + int64_t(static_cast<__int128>(std::max<int64_t>(0, now - FAnchorNs)) * FFormat.rate /
                               1'000'000'000);
    if (played >= written) {
      // Ran dry: the device waits for data with its position at the end of what it had.
      played = written;
      FPlayed = written;
      FAnchorNs = now;
      FRunning = false;
    }
  }
  if (played > FReported) {
    OnPlayed(played - FReported);
    FReported = played;
  }
  return played;
}

int64_t TNullAudioSink::PlayedFrames() {
  std::lock_guard<std::mutex> l(FLock);
  return UpdatePlayed();
}

size_t TNullAudioSink::WriteDevice(const uint8_t* data, size_t frames, int timeoutMs) {
  std::unique_lock<std::mutex> l(FLock);
  if (!FOpen) return 0;
  // The timeout is real time even when the device runs on a test's clock.
  const int64_t deadline = steadyNs() + int64_t(std::max(0, timeoutMs)) * 1'000'000;
  // Like a sound server's period: room is handed out in pieces of 25 ms at least, not per frame
  // as it frees (a writer woken for every frame spends a core on it).
  const int64_t piece = std::min<int64_t>(int64_t(frames), std::max<int64_t>(1, FBufferFrames / 8));
  for (;;) {
    const int64_t played = UpdatePlayed();
    const int64_t room = FPaced ? FBufferFrames - (FWritten.load() - played) : int64_t(frames);
    if (room >= piece && room > 0) {
      const size_t n = std::min<size_t>(frames, size_t(room));
      OnQueued(data, n);
      FWritten += int64_t(n);
      if (FPaced && !FRunning && !FPaused) {
        FRunning = true;
        FPlayed = played;
        FAnchorNs = FNow();
      }
      UpdatePlayed();
      return n;
    }
    const int64_t now = steadyNs();
    if (now >= deadline || !FOpen || WriteCancelled()) return 0;
    // Until a piece has played, the deadline or the next look at the clock, whichever is first.
    const int64_t untilRoom = FRunning ? (piece - room) * 1'000'000'000 / FFormat.rate + 1 : kMaxWaitNs;
    const int64_t waitNs = std::clamp<int64_t>(std::min(untilRoom, deadline - now), 1, kMaxWaitNs);
    FWake.wait_for(l, std::chrono::nanoseconds(waitNs));
  }
}

void TNullAudioSink::WakeWriter() {
  // Under the lock the writer looks at its cancel with: it has either not looked yet or waits.
  { std::lock_guard<std::mutex> l(FLock); }
  FWake.notify_all();
}

void TNullAudioSink::Pause() {
  std::lock_guard<std::mutex> l(FLock);
  FPlayed = UpdatePlayed();
  FRunning = false;
  FPaused = true;
}

void TNullAudioSink::Resume() {
  {
    std::lock_guard<std::mutex> l(FLock);
    FPaused = false;
    if (FPaced && FWritten.load() > FPlayed) {
      FRunning = true;
      FAnchorNs = FNow();
    }
  }
  FWake.notify_all();
}

void TNullAudioSink::Flush() {
  {
    std::lock_guard<std::mutex> l(FLock);
    UpdatePlayed();
    OnDropped();
    FPlayed = FWritten.load();
    FReported = FPlayed;
    FRunning = false;
  }
  FWake.notify_all();
}

void TNullAudioSink::SetPaced(bool paced) {
  {
    std::lock_guard<std::mutex> l(FLock);
    if (paced == FPaced) return;
    UpdatePlayed();
    FPaced = paced;
    if (paced) {
      FPlayed = FWritten.load();
      FRunning = false;
    } else {
      UpdatePlayed();
    }
  }
  FWake.notify_all();
}
