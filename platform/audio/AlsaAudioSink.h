#pragma once
// ALSA output on the "default" device (libasound, opened at run time), non-blocking writes.
#include "platform/audio/DeviceAudioSink.h"

typedef struct _snd_pcm snd_pcm_t;

class TAlsaAudioSink : public TDeviceAudioSink {
 public:
  ~TAlsaAudioSink() override;
  QString Name() const override { return QStringLiteral("alsa"); }
  bool Open(const TAudioFormat& fmt, QString* error) override;
  void Close() override;

 protected:
  int64_t DeviceRoom() override;
  int64_t DeviceQueued() override;
  int64_t DevicePut(const uint8_t* data, size_t frames) override;
  void DevicePause(bool pause) override;
  void DeviceFlush() override;

 private:
  snd_pcm_t* FPcm = nullptr;
};
