#pragma once
// PulseAudio output through the simple client API (libpulse-simple, opened at run time).
// The simple API cannot hold a stream: while paused, what the server already has (up to one
// buffer) still plays out.
#include "platform/audio/DeviceAudioSink.h"

struct pa_simple;

class TPulseAudioSink : public TDeviceAudioSink {
 public:
  ~TPulseAudioSink() override;
  QString Name() const override { return QStringLiteral("pulse"); }
  bool Open(const TAudioFormat& fmt, QString* error) override;
  void Close() override;
  // The server's own latency never drains by itself: the stream is drained on request.
  bool Drain(int timeoutMs) override;

 protected:
  int64_t DeviceRoom() override;
  int64_t DeviceQueued() override;
  int64_t DevicePut(const uint8_t* data, size_t frames) override;
  void DevicePause(bool) override {}
  void DeviceFlush() override;

 private:
  pa_simple* FStream = nullptr;
};
