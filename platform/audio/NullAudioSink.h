#pragma once
// A sink without a device: a virtual device that plays at real-time pace (a monotonic clock that
// runs while playing) and makes writers wait when its buffer is full; unpaced, it takes
// everything at once.
#include <condition_variable>
#include <functional>
#include "platform/audio/AudioSink.h"

class TNullAudioSink : public TAudioSink {
 public:
  // Monotonic nanoseconds; tests pass a clock of their own.
  using TNowFunction = std::function<int64_t()>;
  explicit TNullAudioSink(TNowFunction now = nullptr);
  ~TNullAudioSink() override;

  QString Name() const override { return QStringLiteral("null"); }
  bool Open(const TAudioFormat& fmt, QString* error) override;
  void Close() override;
  int64_t PlayedFrames() override;
  void Pause() override;
  void Resume() override;
  void Flush() override;
  void SetPaced(bool paced) override;
  int64_t BufferFrames() const override { return FBufferFrames; }
  // Wakes writers waiting on a clock the test moved.
  void Poke() { FWake.notify_all(); }
  void WakeWriter() override;

 protected:
  size_t WriteDevice(const uint8_t* data, size_t frames, int timeoutMs) override;
  // Called with the frames that have just become played, in order (under the sink's lock).
  virtual void OnPlayed(int64_t frames) { (void)frames; }
  // Called with frames accepted by WriteDevice (under the sink's lock).
  virtual void OnQueued(const uint8_t* data, size_t frames) { (void)data; (void)frames; }
  // Called when queued frames are dropped (under the sink's lock).
  virtual void OnDropped() {}

  std::mutex FLock;
  int64_t Now() const { return FNow(); }

 private:
  int64_t UpdatePlayed();  // with FLock held

  TNowFunction FNow;
  std::condition_variable FWake;
  int64_t FBufferFrames = 0;
  int64_t FPlayed = 0;      // frames played up to FAnchorNs
  int64_t FReported = 0;    // frames handed to OnPlayed so far
  int64_t FAnchorNs = 0;    // when FPlayed was last brought up to date
  bool FRunning = false;    // the virtual device is playing (data queued and not paused)
  bool FPaused = false;
  bool FPaced = true;
  bool FOpen = false;
};
