#pragma once
// Common part of the sinks that talk to a sound device: writes wait (in short sleeps) for room
// the device reports, the played position is what was written less what the device still
// holds, kept monotonic. Calls into the device are serialised.
#include "platform/audio/AudioSink.h"

class TDeviceAudioSink : public TAudioSink {
 public:
  int64_t PlayedFrames() override;
  void Pause() override;
  void Resume() override;
  void Flush() override;
  int64_t BufferFrames() const override { return FBufferFrames; }

 protected:
  size_t WriteDevice(const uint8_t* data, size_t frames, int timeoutMs) override;
  // Called with FDeviceLock held.
  virtual int64_t DeviceRoom() = 0;           // frames that can be written now without waiting
  virtual int64_t DeviceQueued() = 0;         // frames written but not yet heard; <0 unknown now
  virtual int64_t DevicePut(const uint8_t* data, size_t frames) = 0;  // frames taken, <0 error
  virtual void DevicePause(bool pause) = 0;
  virtual void DeviceFlush() = 0;
  // Resets the position bookkeeping when a device is (re)opened.
  void ResetPosition();
  // Everything up to that frame has been heard (after the device drained it).
  void MarkPlayed(int64_t frames);

  std::mutex FDeviceLock;
  int64_t FBufferFrames = 0;
  bool FDeviceOpen = false;

 private:
  int64_t UpdatePlayed();  // with FDeviceLock held
  int64_t FPlayed = 0;  // never moves backwards
  bool FPaused = false;
};
