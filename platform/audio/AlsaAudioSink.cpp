/*
 * Plays PCM through libasound, whose functions are looked up at run time so the program also
 * starts where the library is missing. Open configures the device and publishes the handle under
 * FDeviceLock; the other methods then report room and queued frames, write, pause and flush on
 * that handle. They use FPcm unchecked, so they need a successful Open that no Close has followed.
 * Underruns are repaired in place with recover.
 */
#include "platform/audio/AlsaAudioSink.h"

#include <alsa/asoundlib.h>
#include "platform/audio/SoundLibrary.h"

namespace {

struct AlsaApi {
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_pcm_set_params) setParams = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_avail_update) availUpdate = nullptr;
  decltype(&snd_pcm_delay) delay = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_pause) pause = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
  decltype(&snd_pcm_prepare) prepare = nullptr;
  decltype(&snd_pcm_start) start = nullptr;
  decltype(&snd_pcm_state) state = nullptr;
  decltype(&snd_strerror) strError = nullptr;
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  bool ok = false;
};

// Keeps libasound's own messages (missing cards, unknown plug-ins) off stderr.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

// The static is set up once, on first use; a failed load is remembered and not tried again.
const AlsaApi& alsa() {
  static const AlsaApi api = [] {
    AlsaApi a;
    void* lib = OpenSoundLibrary("libasound.so.2");
    a.ok = ResolveNativeSymbol(lib, "snd_pcm_open", a.open) && ResolveNativeSymbol(lib, "snd_pcm_close", a.close) &&
           ResolveNativeSymbol(lib, "snd_pcm_set_params", a.setParams) &&
           ResolveNativeSymbol(lib, "snd_pcm_writei", a.writei) &&
           ResolveNativeSymbol(lib, "snd_pcm_avail_update", a.availUpdate) &&
           ResolveNativeSymbol(lib, "snd_pcm_delay", a.delay) && ResolveNativeSymbol(lib, "snd_pcm_recover", a.recover) &&
           ResolveNativeSymbol(lib, "snd_pcm_pause", a.pause) && ResolveNativeSymbol(lib, "snd_pcm_drop", a.drop) &&
           ResolveNativeSymbol(lib, "snd_pcm_prepare", a.prepare) && ResolveNativeSymbol(lib, "snd_pcm_start", a.start) &&
           ResolveNativeSymbol(lib, "snd_pcm_state", a.state) && ResolveNativeSymbol(lib, "snd_strerror", a.strError) &&
           ResolveNativeSymbol(lib, "snd_lib_error_set_handler", a.setErrorHandler);
    if (a.ok) a.setErrorHandler(&quietErrors);
    return a;
  }();
  return api;
}

// S24_3LE is the packed layout of three bytes per sample; S24_LE would take four and misread the
// stream. Float is told by its flag, since it shares the width of 32 with integers.
snd_pcm_format_t sampleFormat(const TAudioFormat& f) {
  if (f.isFloat) return SND_PCM_FORMAT_FLOAT_LE;
  switch (f.bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    default: return SND_PCM_FORMAT_S32_LE;
  }
}

}  // namespace

TAlsaAudioSink::~TAlsaAudioSink() { TAlsaAudioSink::Close(); }

bool TAlsaAudioSink::Open(const TAudioFormat& fmt, QString* error) {
  Close();
  const AlsaApi& api = alsa();
  if (!api.ok) {
    if (error) *error = QStringLiteral("libasound is not available");
    return false;
  }
  if (!fmt.IsValid()) {
    if (error) *error = QStringLiteral("unsupported sample format");
    return false;
  }
  snd_pcm_t* pcm = nullptr;
  int rc = api.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc >= 0) {
    // The 1 allows libasound to resample when the card lacks the rate; 200000 is the latency in
    // microseconds.
    rc = api.setParams(pcm, sampleFormat(fmt), SND_PCM_ACCESS_RW_INTERLEAVED, fmt.channels, fmt.rate, 1, 200000);
    if (rc < 0) api.close(pcm);
  }
  if (rc < 0) {
    if (error) *error = QString::fromUtf8(api.strError(rc));
    return false;
  }
  std::lock_guard<std::mutex> l(FDeviceLock);
  FFormat = fmt;
  FPcm = pcm;
  // A fifth of a second, matching the latency requested above: 9600 frames at 48000 Hz.
  FBufferFrames = fmt.rate / 5;
  FDeviceOpen = true;
  ResetPosition();
  return true;
}

void TAlsaAudioSink::Close() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FDeviceOpen = false;
  if (FPcm) {
    alsa().drop(FPcm);
    alsa().close(FPcm);
  }
  FPcm = nullptr;
}

int64_t TAlsaAudioSink::DeviceRoom() {
  snd_pcm_sframes_t avail = alsa().availUpdate(FPcm);
  // After an underrun avail is negative (-EPIPE); recover prepares the stream again, and the
  // second query then gives the room of the emptied buffer.
  if (avail < 0 && alsa().recover(FPcm, int(avail), 1) >= 0) avail = alsa().availUpdate(FPcm);
  return avail < 0 ? 0 : int64_t(avail);
}

int64_t TAlsaAudioSink::DeviceQueued() {
  snd_pcm_sframes_t d = 0;
  // An underrun (or a stream not yet started) has nothing left to hear.
  if (alsa().delay(FPcm, &d) < 0) return 0;
  return d < 0 ? 0 : int64_t(d);
}

int64_t TAlsaAudioSink::DevicePut(const uint8_t* data, size_t frames) {
  snd_pcm_sframes_t n = alsa().writei(FPcm, data, snd_pcm_uframes_t(frames));
  // Non-blocking mode answers -EAGAIN for a full buffer: no frames taken, not an error. -1 is
  // returned when recovery or the repeated write fails.
  if (n == -EAGAIN) return 0;
  if (n < 0) {
    if (alsa().recover(FPcm, int(n), 1) < 0) return -1;
    n = alsa().writei(FPcm, data, snd_pcm_uframes_t(frames));
    if (n < 0) return n == -EAGAIN ? 0 : -1;
  }
  // Start at once: the start threshold of a full buffer would never be met by a short stream.
  if (alsa().state(FPcm) == SND_PCM_STATE_PREPARED) alsa().start(FPcm);
  return int64_t(n);
}

void TAlsaAudioSink::DevicePause(bool pause) {
  // Not every device can pause. When resuming fails the stream is prepared instead, so the next
  // DevicePut finds it PREPARED and starts it.
  if (alsa().pause(FPcm, pause ? 1 : 0) < 0 && !pause) alsa().prepare(FPcm);
}

void TAlsaAudioSink::DeviceFlush() {
  // Dropping discards the queue but leaves the stream in a state that rejects writes; prepare
  // makes it writable again.
  alsa().drop(FPcm);
  alsa().prepare(FPcm);
}
