/*
 * Feeds a device by polling and works out the heard position from what was written and what the
 * device still queues. WriteDevice tries under FDeviceLock and sleeps outside it, so pausing,
 * flushing and position queries get their turn between tries. The position never passes FWritten
 * and falls back only through ResetPosition.
 */
#include "platform/audio/DeviceAudioSink.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr int kPollMs = 5;
}

void TDeviceAudioSink::ResetPosition() {
  FWritten = 0;
  FPlayed = 0;
  FPaused = false;
}

size_t TDeviceAudioSink::WriteDevice(const uint8_t* data, size_t frames, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  for (;;) {
    {
      std::lock_guard<std::mutex> l(FDeviceLock);
      if (!FDeviceOpen) return 0;
      // Both the device and the bookkeeping limit a write: with a buffer of 48000, 30000 written
      // and 20000 played, at most 38000 frames fit. While paused there is no room, so a writer
      // waits out its timeout.
      const int64_t room = FPaused ? 0 : std::min(DeviceRoom(), FBufferFrames - (FWritten.load() - UpdatePlayed()));
      if (room > 0) {
        const int64_t n = DevicePut(data, std::min<size_t>(frames, size_t(room)));
        if (n > 0) {
          FWritten += n;
          return size_t(n);
        }
      }
    }
    if (std::chrono::steady_clock::now() >= deadline || WriteCancelled()) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

int64_t TDeviceAudioSink::UpdatePlayed() {
  const int64_t written = FWritten.load();
  if (FDeviceOpen) {
    // Unknown (no timing yet): the position stays where it was.
    const int64_t queued = DeviceQueued();
    // With 1000 written and 300 queued the position is 700; if 400 are reported next, it stays at
    // 700.
    if (queued >= 0) FPlayed = std::max(FPlayed, written - std::min(queued, written));
  }
  FPlayed = std::min(FPlayed, written);
  return FPlayed;
}

int64_t TDeviceAudioSink::PlayedFrames() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  return UpdatePlayed();
}

void TDeviceAudioSink::Pause() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FPaused = true;
  if (FDeviceOpen) DevicePause(true);
}

void TDeviceAudioSink::Resume() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FPaused = false;
  if (FDeviceOpen) DevicePause(false);
}

void TDeviceAudioSink::Flush() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  if (FDeviceOpen) DeviceFlush();
  FPlayed = FWritten.load();
}

void TDeviceAudioSink::MarkPlayed(int64_t frames) {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FPlayed = std::min(std::max(FPlayed, frames), FWritten.load());
}
