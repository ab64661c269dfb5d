/*
 * Runs volume fades and the device's message queue on background threads, all of them entered in
 * one process-wide list that is joined at program end. A fade works out its volume from the clock
 * at each step, so a late step lands on the right value instead of stretching the fade. The play
 * thread takes its messages in the order posted, and one that returns false ends it and releases
 * the device. Fade-ins belong to their own threads; the play thread keeps weak references, enough
 * to kill them and to see when they are over.
 */
#include "audio/renderer/PlayThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

std::uint32_t steadyMs() {
  using namespace std::chrono;
  // The count wraps after 2^32 ms, about 49.7 days. Fades survive that because they take a signed
  // 32-bit difference: begun at 4294967290, a 500 ms fade ends at 494, and 494 - 4294967290 is
  // still 500.
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
std::atomic<TFadeClock> gClock{&steadyMs};

// Every fade thread and play thread, so that none outlives the program.
struct TThreads {
  // Guards both lists; Reap expects the caller to hold it.
  std::mutex lock;
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Entry> entries;
  std::vector<std::weak_ptr<TDSPlayThread>> players;

  void Add(std::function<void()> body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> l(lock);
    Reap();
    entries.push_back({std::thread([body = std::move(body), done] {
                         body();
                         *done = true;
                       }),
                       done});
  }
  // A thread sets done as its last act, after its body, so joining it here under the lock is
  // brief.
  void Reap() {
    for (auto it = entries.begin(); it != entries.end();)
      if (*it->done) {
        it->thread.join();
        it = entries.erase(it);
      } else {
        ++it;
      }
  }
  void JoinAll() {
    std::vector<Entry> all;
    {
      // The entries are moved out first, so the lock is free while the joins wait for threads that
      // may run for a while.
      std::lock_guard<std::mutex> l(lock);
      all.swap(entries);
    }
    for (Entry& e : all) e.thread.join();
  }
  ~TThreads() {
    // Program end: play threads stop waiting, then everything is joined.
    std::vector<std::weak_ptr<TDSPlayThread>> ps;
    {
      std::lock_guard<std::mutex> l(lock);
      ps.swap(players);
    }
    // This must come before the joins: a play thread sleeps until a message arrives, and without
    // this one its join would never return.
    for (auto& w : ps)
      if (auto p = w.lock()) p->PostDestroy(0);
    JoinAll();
  }
};
TThreads& threads() {
  static TThreads t;
  return t;
}

}  // namespace

void RunFading(std::shared_ptr<TDSFading> fade) {
  // The captured pointer owns the fade, which therefore lives until its thread is over.
  threads().Add([fade] {
    while (fade->Step(FadeNow())) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
}

// The offsets make both ends exact: 0 gives 10001 - 1 = 10000, and -10000 gives 1.0001 - 1,
// rounded to 0. The added 1 in the inverse keeps the logarithm defined at 0.
int LinearFromVolume(int v) { return int(std::lrint(std::pow(10.0, v / 2500.0) * 10001.0 - 1.0)); }
int VolumeFromLinear(int x) { return int(std::lrint(std::log10((x + 1) / 10000.0) * 2500.0)); }

std::uint32_t FadeNow() { return gClock.load()(); }
void SetFadeClock(TFadeClock clock) { gClock = clock ? clock : &steadyMs; }

// ---- fades ----

TDSFadeIn::TDSFadeIn(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength, int volume)
    : FLastPos(volume), FVolume(volume), FFadeLength(fadeLength), FDevice(device), FBuffer(buffer) {}

bool TDSFadeIn::Step(std::uint32_t now) {
  if (FKilled || !FBuffer) return false;
  // The volume set now is heard after the device's mixing latency: it is the fade's value of then.
  IZuvDirectSoundBuffer* z = nullptr;
  // With 30 ms of latency a 500 ms fade starts at the value for 30 ms, 600 of 10000, and reaches
  // its target 30 ms early. A buffer without this interface is stepped on plain time.
  if (SUCCEEDED(FBuffer->QueryInterface(IZuvDirectSoundBuffer::iid, reinterpret_cast<void**>(&z))) && z) {
    now += z->MixLatencyMs();
    z->Release();
  }
  const std::int64_t remaining = std::max<std::int64_t>(0, std::int64_t(std::int32_t(FFadeTime - now)));
  std::int64_t elapsed = std::int64_t(FFadeLength) - remaining;
  // A negative value means the clock stands before the fade's beginning; the fade then jumps to
  // its end.
  if (elapsed < 0) elapsed = FFadeLength;
  const int target = LinearFromVolume(FVolume);
  // Begun at 1000 for 500 ms towards volume 0, a step at 1125 gives 10000 * 125 / 500 = 2500,
  // which is volume -1505. A zero length goes straight to the target and avoids the division.
  const std::int64_t x = std::clamp<std::int64_t>(
      FFadeLength ? std::min<std::int64_t>(std::int64_t(target) * elapsed / FFadeLength, target) : target, 0, 10000);
  const int v = std::clamp(VolumeFromLinear(int(x)), -10000, 0);
  LONG current = 0;
  // FLastPos starts as the target, so the first step yields only to a buffer already louder than
  // that. A volume lowered by others does not end the fade; it is overwritten.
  FBuffer->GetVolume(&current);
  // Someone else raised the volume: theirs stands.
  if (current > FLastPos) return false;
  FBuffer->SetVolume(v);
  FLastPos = v;
  return elapsed != std::int64_t(FFadeLength);
}

TDSFadeOut::TDSFadeOut(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength)
    : FFadeLength(fadeLength), FDevice(device), FBuffer(buffer) {
  LONG v = 0;
  // The fade starts from the volume in force now, so one that cuts into an unfinished fade-in does
  // not jump.
  if (buffer) buffer->GetVolume(&v);
  FVolume = v;
}

bool TDSFadeOut::Step(std::uint32_t now) {
  if (!FBuffer || FFadeLength == 0) return false;
  const std::int64_t remaining = std::max<std::int64_t>(0, std::int64_t(std::int32_t(FFadeTime - now)));
  const std::int64_t x = std::clamp<std::int64_t>(std::int64_t(LinearFromVolume(FVolume)) * remaining / FFadeLength, 0, 10000);
  FBuffer->SetVolume(std::clamp(VolumeFromLinear(int(x)), -10000, 0));
  if (remaining == 0) {
    FBuffer->Stop();
    // Dropping the reference also makes a further step return false.
    FBuffer = nullptr;
    return false;
  }
  return true;
}

void FadeInBuffer(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength, TDSPlayThread& thread,
                  int volume) {
  if (!buffer) return;
  if (fadeLength == 0) {
    buffer->SetVolume(volume);
    return;
  }
  auto fade = std::make_shared<TDSFadeIn>(device, buffer, fadeLength, volume);
  thread.RegisterFadeIn(fade);
  fade->Begin(FadeNow());
  // The first step runs on the caller's thread, so the starting volume is set before this returns
  // and a buffer played next does not begin at its old one.
  fade->Step(FadeNow());
  RunFading(fade);
}

void FadeOutBuffer(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength) {
  if (!buffer || fadeLength == 0) return;
  auto fade = std::make_shared<TDSFadeOut>(device, buffer, fadeLength);
  fade->Begin(FadeNow());
  RunFading(fade);
}

// Play threads are in the same list, so this returns only after each of them has been told to end.
void WaitForFades() {
  for (;;) {
    {
      std::lock_guard<std::mutex> l(threads().lock);
      threads().Reap();
      if (threads().entries.empty()) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// ---- the play thread ----

std::shared_ptr<TDSPlayThread> TDSPlayThread::Start(const GUID& device) {
  std::shared_ptr<TDSPlayThread> p(new TDSPlayThread);
  {
    std::lock_guard<std::mutex> l(threads().lock);
    threads().players.push_back(p);
  }
  // The thread's own reference keeps the object alive while Run works, even if the caller drops
  // its pointer.
  threads().Add([p, device] { p->Run(device); });
  std::unique_lock<std::mutex> l(p->FLock);
  // The flag is set even when the device fails to open, so the caller is not left waiting.
  p->FWake.wait(l, [&] { return p->FCreated; });
  return p;
}

TDSPlayThread::~TDSPlayThread() = default;

void TDSPlayThread::Run(GUID device) {
  {
    IDirectSound* ds = nullptr;
    DirectSoundCreate(device == GUID_NULL ? nullptr : &device, &ds, nullptr);
    std::lock_guard<std::mutex> l(FLock);
    FDevice.Attach(ds);
    FCreated = true;
  }
  FWake.notify_all();
  for (;;) {
    std::function<bool()> message;
    {
      std::unique_lock<std::mutex> l(FLock);
      FWake.wait(l, [&] { return !FQueue.empty(); });
      message = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // The message runs with the lock released, so others can post or kill fades while it sleeps or
    // seeks.
    if (!message()) break;
  }
  std::lock_guard<std::mutex> l(FLock);
  // Messages queued behind the one that ended the loop are dropped without running.
  FQueue.clear();
  FDevice = nullptr;
}

void TDSPlayThread::Post(std::function<bool()> message) {
  {
    std::lock_guard<std::mutex> l(FLock);
    FQueue.push_back(std::move(message));
  }
  FWake.notify_all();
}

void TDSPlayThread::PostPlay(IDirectSoundBuffer* buffer) {
  ComPtr<IDirectSoundBuffer> b(buffer);
  Post([b] {
    b->Play(0, 0, DSBPLAY_LOOPING);
    return true;
  });
}

void TDSPlayThread::PostSeek(IFilterGraph* graph) {
  ComPtr<IFilterGraph> g(graph);
  Post([g] {
    IMediaSeeking* seeking = nullptr;
    if (SUCCEEDED(g->QueryInterface(IMediaSeeking::iid, reinterpret_cast<void**>(&seeking))) && seeking) {
      // The position is read when the message runs, not when it was posted. Seeking to it leaves
      // the stop position alone.
      LONGLONG now = 0;
      if (SUCCEEDED(seeking->GetCurrentPosition(&now)))
        seeking->SetPositions(&now, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
      seeking->Release();
    }
    return true;
  });
}

void TDSPlayThread::KillFadeIns() {
  std::lock_guard<std::mutex> l(FLock);
  for (auto& w : FList)
    if (auto f = w.lock()) f->Kill();
}

void TDSPlayThread::PostDestroy(int ms) {
  Post([this, ms] {
    // The device lives while the last buffer fades, and until the fade-ins are over.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    while (FadeInCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
  });
}

void TDSPlayThread::RegisterFadeIn(const std::shared_ptr<TDSFadeIn>& fade) {
  std::lock_guard<std::mutex> l(FLock);
  // Ended fades are dropped here, which keeps the list from growing with each new one.
  FList.erase(std::remove_if(FList.begin(), FList.end(), [](const std::weak_ptr<TDSFadeIn>& w) { return w.expired(); }),
              FList.end());
  FList.push_back(fade);
}

size_t TDSPlayThread::FadeInCount() {
  std::lock_guard<std::mutex> l(FLock);
  return size_t(std::count_if(FList.begin(), FList.end(), [](const std::weak_ptr<TDSFadeIn>& w) { return !w.expired(); }));
}
