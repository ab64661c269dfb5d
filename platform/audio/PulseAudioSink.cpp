#include "platform/audio/PulseAudioSink.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include "platform/audio/SoundLibrary.h"

namespace {

struct PulseApi {
  decltype(&pa_simple_new) simpleNew = nullptr;
  decltype(&pa_simple_free) simpleFree = nullptr;
  decltype(&pa_simple_write) simpleWrite = nullptr;
  decltype(&pa_simple_get_latency) getLatency = nullptr;
  decltype(&pa_simple_flush) simpleFlush = nullptr;
  decltype(&pa_simple_drain) simpleDrain = nullptr;
  decltype(&pa_strerror) strError = nullptr;
  decltype(&pa_channel_map_init_extend) channelMapInit = nullptr;
  bool ok = false;
};

const PulseApi& pulse() {
  static const PulseApi api = [] {
    PulseApi a;
    void* lib = OpenSoundLibrary("libpulse-simple.so.0");
    // dlsym on the simple library also finds the core library's symbols it depends on.
    a.ok = ResolveSoundSymbol(lib, "pa_simple_new", a.simpleNew) &&
           ResolveSoundSymbol(lib, "pa_simple_free", a.simpleFree) &&
           ResolveSoundSymbol(lib, "pa_simple_write", a.simpleWrite) &&
           ResolveSoundSymbol(lib, "pa_simple_get_latency", a.getLatency) &&
           ResolveSoundSymbol(lib, "pa_simple_flush", a.simpleFlush) &&
           ResolveSoundSymbol(lib, "pa_simple_drain", a.simpleDrain) &&
           ResolveSoundSymbol(lib, "pa_strerror", a.strError) &&
           ResolveSoundSymbol(lib, "pa_channel_map_init_extend", a.channelMapInit);
    return a;
  }();
  return api;
}

pa_sample_format_t sampleFormat(const TAudioFormat& f) {
  if (f.isFloat) return PA_SAMPLE_FLOAT32LE;
  switch (f.bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    default: return PA_SAMPLE_S32LE;
  }
}

}  // namespace

TPulseAudioSink::~TPulseAudioSink() { TPulseAudioSink::Close(); }

bool TPulseAudioSink::Open(const TAudioFormat& fmt, QString* error) {
  Close();
  const PulseApi& api = pulse();
  if (!api.ok) {
    if (error) *error = QStringLiteral("libpulse-simple is not available");
    return false;
  }
  if (!fmt.IsValid()) {
    if (error) *error = QStringLiteral("unsupported sample format");
    return false;
  }
  pa_sample_spec spec{sampleFormat(fmt), fmt.rate, uint8_t(fmt.channels)};
  pa_channel_map map;
  api.channelMapInit(&map, fmt.channels, PA_CHANNEL_MAP_WAVEEX);
  // About 200 ms queued in the server. Pre-buffering of one frame: playback starts with the
  // first data (a stream shorter than the buffer still plays to its end), and after running
  // dry the stream waits for data instead of skipping what comes late.
  const uint32_t bytes200ms = fmt.rate / 5 * fmt.BytesPerFrame();
  pa_buffer_attr attr{uint32_t(-1), bytes200ms, fmt.BytesPerFrame(), uint32_t(-1), uint32_t(-1)};
  int err = 0;
  pa_simple* s = api.simpleNew(nullptr, "Rerudoza", PA_STREAM_PLAYBACK, nullptr, "Playback", &spec, &map, &attr, &err);
  if (!s) {
    if (error) *error = QString::fromUtf8(api.strError(err));
    return false;
  }
  std::lock_guard<std::mutex> l(FDeviceLock);
  FFormat = fmt;
  FStream = s;
  // What is queued includes the sound server's own latency on top of the stream's buffer.
  FBufferFrames = fmt.rate;
  FDeviceOpen = true;
  ResetPosition();
  return true;
}

void TPulseAudioSink::Close() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FDeviceOpen = false;
  if (FStream) pulse().simpleFree(FStream);
  FStream = nullptr;
}

int64_t TPulseAudioSink::DeviceQueued() {
  int err = 0;
  const pa_usec_t usec = pulse().getLatency(FStream, &err);
  if (usec == pa_usec_t(-1)) return -1;
  return int64_t(usec * FFormat.rate / 1000000);
}

int64_t TPulseAudioSink::DeviceRoom() {
  // The server's flow control paces the writes: a write blocks while its buffer (tlength) is
  // full, so writes go in short pieces that keep a pause or a flush waiting briefly only.
  return FFormat.rate / 50;
}

int64_t TPulseAudioSink::DevicePut(const uint8_t* data, size_t frames) {
  int err = 0;
  if (pulse().simpleWrite(FStream, data, frames * FFormat.BytesPerFrame(), &err) < 0) return -1;
  return int64_t(frames);
}

void TPulseAudioSink::DeviceFlush() {
  int err = 0;
  pulse().simpleFlush(FStream, &err);
}

bool TPulseAudioSink::Drain(int) {
  pa_simple* stream;
  {
    std::lock_guard<std::mutex> l(FDeviceLock);
    stream = FDeviceOpen ? FStream : nullptr;
  }
  if (!stream) return true;
  const int64_t written = WrittenFrames();
  if (PlayedFrames() >= written) return true;
  // The simple API serialises its calls itself; the device lock stays free for position queries.
  int err = 0;
  if (pulse().simpleDrain(stream, &err) < 0) return false;
  MarkPlayed(written);
  return true;
}
