#pragma once
// The thread behind the DirectSound renderer that owns the device, starts buffers and seeks the
// graph again after a fade, and the volume fades that step every 10 ms on threads of their own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/com/ComPtr.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dsound/DirectSound.h"

// Volumes (hundredths of a decibel, -10000..0) to the linear scale 0..10000 the fades move on.
int LinearFromVolume(int v);
int VolumeFromLinear(int x);

// Milliseconds of the steady clock; replaceable so fades can be stepped on a test's time.
using TFadeClock = std::uint32_t (*)();
std::uint32_t FadeNow();
void SetFadeClock(TFadeClock clock);

class TDSPlayThread;

class TDSFading {
 public:
  virtual ~TDSFading() = default;
  // One step at time now; false once the fade has ended.
  virtual bool Step(std::uint32_t now) = 0;
};

class TDSFadeIn final : public TDSFading {
 public:
  TDSFadeIn(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength, int volume);
  bool Step(std::uint32_t now) override;
  void Kill() { FKilled = true; }
  void Begin(std::uint32_t now) { FFadeTime = now + FFadeLength; }
  bool Killed() const { return FKilled; }

 private:
  int FLastPos;
  std::atomic<bool> FKilled{false};
  int FVolume;
  std::uint32_t FFadeTime = 0, FFadeLength;
  ComPtr<IDirectSound> FDevice;
  ComPtr<IDirectSoundBuffer> FBuffer;
};

class TDSFadeOut final : public TDSFading {
 public:
  TDSFadeOut(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength);
  bool Step(std::uint32_t now) override;
  void Begin(std::uint32_t now) { FFadeTime = now + FFadeLength; }

 private:
  int FVolume = 0;
  std::uint32_t FFadeTime = 0, FFadeLength;
  ComPtr<IDirectSound> FDevice;
  ComPtr<IDirectSoundBuffer> FBuffer;
};

// A fade-in over fadeLength ms to volume, registered with the play thread so that it can be
// killed; a zero length sets the volume at once.
void FadeInBuffer(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength, TDSPlayThread& thread,
                  int volume);
// A fade-out over fadeLength ms that stops the buffer at its end (it keeps buffer and device
// alive until then); a zero length leaves the buffer as it is.
void FadeOutBuffer(IDirectSound* device, IDirectSoundBuffer* buffer, std::uint32_t fadeLength);
// Steps a fade every 10 ms on a thread of its own until it ends.
void RunFading(std::shared_ptr<TDSFading> fade);
// Waits for every fade thread to end (program exit, tests).
void WaitForFades();

class TDSPlayThread : public std::enable_shared_from_this<TDSPlayThread> {
 public:
  // Starts the thread and waits until it tried to open the device (null device: it failed).
  static std::shared_ptr<TDSPlayThread> Start(const GUID& device);
  ~TDSPlayThread();

  IDirectSound* Device() const { return FDevice.Get(); }
  void PostPlay(IDirectSoundBuffer* buffer);
  void PostSeek(IFilterGraph* graph);
  // Kills the running fade-ins at once (the next step of each ends it).
  void KillFadeIns();
  // Ends the thread after ms milliseconds and once its fade-ins are over.
  void PostDestroy(int ms);

  void RegisterFadeIn(const std::shared_ptr<TDSFadeIn>& fade);
  // Fade-ins still running.
  size_t FadeInCount();

 private:
  TDSPlayThread() = default;
  void Run(GUID device);
  void Post(std::function<bool()> message);

  ComPtr<IDirectSound> FDevice;
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<bool()>> FQueue;  // false ends the loop
  std::vector<std::weak_ptr<TDSFadeIn>> FList;
  bool FCreated = false;
  std::thread FThread;
};
