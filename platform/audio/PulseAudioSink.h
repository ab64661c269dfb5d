#pragma once
// PulseAudio output through the asynchronous client API (libpulse, opened at run time): a
// playback stream on a threaded main loop, corked while paused, drained at the end.
#include "platform/audio/DeviceAudioSink.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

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
  void DevicePause(bool pause) override;
  void DeviceFlush() override;

 private:
  void CancelDrain();  // with the main loop locked

  pa_threaded_mainloop* FLoop = nullptr;
  pa_context* FContext = nullptr;
  pa_stream* FStream = nullptr;
  pa_operation* FDrain = nullptr;  // a drain under way
};
