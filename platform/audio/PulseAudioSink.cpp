/*
 * Plays through a PulseAudio stream served by the library's own thread. Open builds the loop, the
 * context and the stream in that order and waits for the last two to become ready; Close takes
 * them down in reverse. In between, the base class calls the device functions with FDeviceLock
 * held, and they take the main loop lock inside it; that order must stay the same everywhere. One
 * drain operation is shared by successive Drain calls and given up by a write, a flush or Close.
 */
#include "platform/audio/PulseAudioSink.h"

#include <pulse/pulseaudio.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include "platform/audio/SoundLibrary.h"

namespace {

// Taking each type from the library's header keeps calls through these pointers type checked
// without linking to the library.
struct PulseApi {
  decltype(&pa_threaded_mainloop_new) loopNew = nullptr;
  decltype(&pa_threaded_mainloop_free) loopFree = nullptr;
  decltype(&pa_threaded_mainloop_start) loopStart = nullptr;
  decltype(&pa_threaded_mainloop_stop) loopStop = nullptr;
  decltype(&pa_threaded_mainloop_lock) lock = nullptr;
  decltype(&pa_threaded_mainloop_unlock) unlock = nullptr;
  decltype(&pa_threaded_mainloop_wait) wait = nullptr;
  decltype(&pa_threaded_mainloop_signal) signal = nullptr;
  decltype(&pa_threaded_mainloop_get_api) loopApi = nullptr;
  decltype(&pa_context_new) contextNew = nullptr;
  decltype(&pa_context_unref) contextUnref = nullptr;
  decltype(&pa_context_connect) contextConnect = nullptr;
  decltype(&pa_context_disconnect) contextDisconnect = nullptr;
  decltype(&pa_context_get_state) contextState = nullptr;
  decltype(&pa_context_set_state_callback) contextStateCallback = nullptr;
  decltype(&pa_context_errno) contextErrno = nullptr;
  decltype(&pa_stream_new) streamNew = nullptr;
  decltype(&pa_stream_unref) streamUnref = nullptr;
  decltype(&pa_stream_connect_playback) streamConnect = nullptr;
  decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
  decltype(&pa_stream_get_state) streamState = nullptr;
  decltype(&pa_stream_set_state_callback) streamStateCallback = nullptr;
  decltype(&pa_stream_set_write_callback) streamWriteCallback = nullptr;
  decltype(&pa_stream_writable_size) writableSize = nullptr;
  decltype(&pa_stream_write) write = nullptr;
  decltype(&pa_stream_cork) cork = nullptr;
  decltype(&pa_stream_flush) flush = nullptr;
  decltype(&pa_stream_drain) drain = nullptr;
  decltype(&pa_stream_get_latency) latency = nullptr;
  decltype(&pa_stream_get_timing_info) timing = nullptr;
  decltype(&pa_operation_unref) opUnref = nullptr;
  decltype(&pa_operation_cancel) opCancel = nullptr;
  decltype(&pa_operation_get_state) opState = nullptr;
  decltype(&pa_channel_map_init_extend) channelMapInit = nullptr;
  decltype(&pa_strerror) strError = nullptr;
  bool ok = false;
};

const PulseApi& pulse() {
  // Filled on first use and then kept, so a failed lookup also holds until the process ends.
  static const PulseApi api = [] {
    PulseApi a;
    void* l = OpenSoundLibrary("libpulse.so.0");
// ZUV_PA(cork, pa_stream_cork) looks up the symbol "pa_stream_cork" and stores it in a.cork. The
// chain below stops at the first missing symbol and leaves later pointers null, so nothing may be
// called unless ok is true.
#define ZUV_PA(field, name) ResolveNativeSymbol(l, #name, a.field)
    a.ok = ZUV_PA(loopNew, pa_threaded_mainloop_new) && ZUV_PA(loopFree, pa_threaded_mainloop_free) &&
           ZUV_PA(loopStart, pa_threaded_mainloop_start) && ZUV_PA(loopStop, pa_threaded_mainloop_stop) &&
           ZUV_PA(lock, pa_threaded_mainloop_lock) && ZUV_PA(unlock, pa_threaded_mainloop_unlock) &&
           ZUV_PA(wait, pa_threaded_mainloop_wait) && ZUV_PA(signal, pa_threaded_mainloop_signal) &&
           ZUV_PA(loopApi, pa_threaded_mainloop_get_api) && ZUV_PA(contextNew, pa_context_new) &&
           ZUV_PA(contextUnref, pa_context_unref) && ZUV_PA(contextConnect, pa_context_connect) &&
           ZUV_PA(contextDisconnect, pa_context_disconnect) && ZUV_PA(contextState, pa_context_get_state) &&
           ZUV_PA(contextStateCallback, pa_context_set_state_callback) && ZUV_PA(contextErrno, pa_context_errno) &&
           ZUV_PA(streamNew, pa_stream_new) && ZUV_PA(streamUnref, pa_stream_unref) &&
           ZUV_PA(streamConnect, pa_stream_connect_playback) && ZUV_PA(streamDisconnect, pa_stream_disconnect) &&
           ZUV_PA(streamState, pa_stream_get_state) && ZUV_PA(streamStateCallback, pa_stream_set_state_callback) &&
           ZUV_PA(streamWriteCallback, pa_stream_set_write_callback) && ZUV_PA(writableSize, pa_stream_writable_size) &&
           ZUV_PA(write, pa_stream_write) && ZUV_PA(cork, pa_stream_cork) && ZUV_PA(flush, pa_stream_flush) &&
           ZUV_PA(drain, pa_stream_drain) && ZUV_PA(latency, pa_stream_get_latency) &&
           ZUV_PA(timing, pa_stream_get_timing_info) &&
           ZUV_PA(opUnref, pa_operation_unref) && ZUV_PA(opCancel, pa_operation_cancel) &&
           ZUV_PA(opState, pa_operation_get_state) && ZUV_PA(channelMapInit, pa_channel_map_init_extend) &&
           ZUV_PA(strError, pa_strerror);
#undef ZUV_PA
    return a;
  }();
  return api;
}

pa_sample_format_t sampleFormat(const TAudioFormat& f) {
  // The float flag is looked at before the bit count, since 32-bit integers would otherwise be
  // taken for the same format.
  if (f.isFloat) return PA_SAMPLE_FLOAT32LE;
  switch (f.bits) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    default: return PA_SAMPLE_S32LE;
  }
}

// The callbacks only wake whoever waits on the main loop.
void contextChanged(pa_context*, void* loop) { pulse().signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
void streamChanged(pa_stream*, void* loop) { pulse().signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
void streamWritable(pa_stream*, size_t, void* loop) { pulse().signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

// Gives up only our reference; the request itself goes on. Null means that no request was made.
void dropOperation(pa_operation* op) {
  if (op) pulse().opUnref(op);
}

}  // namespace

TPulseAudioSink::~TPulseAudioSink() { TPulseAudioSink::Close(); }

bool TPulseAudioSink::Open(const TAudioFormat& fmt, QString* error) {
  Close();
  const PulseApi& api = pulse();
  // The message is built before this runs, so a context error is still readable; Close then
  // releases whatever part was already created.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  if (!api.ok) return fail(QStringLiteral("libpulse is not available"));
  if (!fmt.IsValid()) return fail(QStringLiteral("unsupported sample format"));
  // Nothing else uses the sink while it opens; the device lock is taken to publish the result.
  FLoop = api.loopNew();
  if (!FLoop) return fail(QStringLiteral("no PulseAudio main loop"));
  FContext = api.contextNew(api.loopApi(FLoop), "Rerudoza");
  if (!FContext) return fail(QStringLiteral("no PulseAudio context"));
  api.contextStateCallback(FContext, &contextChanged, FLoop);
  // Never start a server of our own: without one the next sink is tried.
  if (api.contextConnect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return fail(QString::fromUtf8(api.strError(api.contextErrno(FContext))));
  // Taken before the loop thread starts, so no state change can slip in between a look at the
  // state and the wait. The wait gives the lock up while it sleeps and holds it again on return.
  api.lock(FLoop);
  if (api.loopStart(FLoop) < 0) {
    api.unlock(FLoop);
    return fail(QStringLiteral("the PulseAudio main loop did not start"));
  }
  QString why;
  for (;;) {
    // A wake-up does not say what changed, so the state is read again each time. A failed or
    // terminated context ends the loop with a reason in why, which skips the stream steps below.
    const pa_context_state_t st = api.contextState(FContext);
    if (st == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(st)) {
      why = QString::fromUtf8(api.strError(api.contextErrno(FContext)));
      break;
    }
    api.wait(FLoop);
  }
  if (why.isEmpty()) {
    pa_sample_spec spec{sampleFormat(fmt), fmt.rate, uint8_t(fmt.channels)};
    pa_channel_map map;
    // Channels are taken in WAVE order. The extending call also gives a map for channel counts
    // without a standard layout.
    api.channelMapInit(&map, fmt.channels, PA_CHANNEL_MAP_WAVEEX);
    FStream = api.streamNew(FContext, "Playback", &spec, &map);
    if (!FStream) why = QString::fromUtf8(api.strError(api.contextErrno(FContext)));
  }
  if (why.isEmpty()) {
    api.streamStateCallback(FStream, &streamChanged, FLoop);
    api.streamWriteCallback(FStream, &streamWritable, FLoop);
    // About 200 ms queued; playback starts with the first frame written, so a stream shorter
    // than the buffer plays too, and after running dry the stream waits for data.
    const uint32_t bytes200ms = fmt.rate / 5 * fmt.BytesPerFrame();
    // At 48000 Hz with 4 bytes per frame the target is 9600 * 4 = 38400 bytes, and playback starts
    // at 4 bytes. The fields set to -1 are left to the server.
    pa_buffer_attr attr{uint32_t(-1), bytes200ms, fmt.BytesPerFrame(), uint32_t(-1), uint32_t(-1)};
    // The server's timing is refreshed automatically and interpolated in between, so DeviceQueued
    // can ask for the latency without a round trip of its own.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (api.streamConnect(FStream, nullptr, &attr, flags, nullptr, nullptr) < 0)
      why = QString::fromUtf8(api.strError(api.contextErrno(FContext)));
  }
  while (why.isEmpty()) {
    const pa_stream_state_t st = api.streamState(FStream);
    if (st == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(st)) why = QString::fromUtf8(api.strError(api.contextErrno(FContext)));
    else api.wait(FLoop);
  }
  // Released before fail can run, because Close stops the loop and that must not happen with its
  // lock held.
  api.unlock(FLoop);
  if (!why.isEmpty()) return fail(why);
  std::lock_guard<std::mutex> l(FDeviceLock);
  FFormat = fmt;
  // One second of frames, well above the 200 ms asked of the server, so that the writable size
  // normally limits a write and added latency does not use up the room.
  FBufferFrames = fmt.rate;  // what is queued includes the server's own latency
  FDeviceOpen = true;
  ResetPosition();
  return true;
}

// Can be called repeatedly and after a partly finished Open, as each handle is tested first.
// Clearing FDeviceOpen makes a polling WriteDevice or Drain return at its next try.
void TPulseAudioSink::Close() {
  std::lock_guard<std::mutex> l(FDeviceLock);
  FDeviceOpen = false;
  if (!FLoop) return;
  const PulseApi& api = pulse();
  api.lock(FLoop);
  CancelDrain();
  if (FStream) {
    api.streamDisconnect(FStream);
    api.streamUnref(FStream);
    FStream = nullptr;
  }
  if (FContext) {
    api.contextDisconnect(FContext);
    api.contextUnref(FContext);
    FContext = nullptr;
  }
  // The loop thread needs this lock to finish, and stopping waits for that thread, so the order is
  // unlock, stop, free.
  api.unlock(FLoop);
  api.loopStop(FLoop);
  api.loopFree(FLoop);
  FLoop = nullptr;
}

// Leaves FDrain null, so the next Drain makes a new request that also covers frames written since.
void TPulseAudioSink::CancelDrain() {
  if (!FDrain) return;
  pulse().opCancel(FDrain);
  pulse().opUnref(FDrain);
  FDrain = nullptr;
}

int64_t TPulseAudioSink::DeviceRoom() {
  pulse().lock(FLoop);
  const size_t bytes = pulse().writableSize(FStream);
  pulse().unlock(FLoop);
  // An error counts as no room, so the writer keeps polling until its timeout. Otherwise only
  // whole frames count: 4099 bytes at 4 per frame give 1024.
  return bytes == size_t(-1) ? 0 : int64_t(bytes / FFormat.BytesPerFrame());
}

int64_t TPulseAudioSink::DeviceQueued() {
  pa_usec_t usec = 0;
  int negative = 0;
  // Latency and timing are read under one lock, so both describe the same moment.
  pulse().lock(FLoop);
  const int rc = pulse().latency(FStream, &usec, &negative);
  // While the stream runs dry the interpolated clock stands still, so the latency grows with
  // every write until our writes stop for good: then only what the server has not read waits.
  const pa_timing_info* t = pulse().timing(FStream);
  int64_t unread = -1;
  // Used only while the server is not playing the stream and both indexes are valid. With write
  // index 40000, read index 38400 and 4 bytes per frame, 400 frames wait; a read index past the
  // write index gives 0.
  if (t && !t->playing && !t->read_index_corrupt && !t->write_index_corrupt)
    unread = std::max<int64_t>(0, t->write_index - t->read_index) / FFormat.BytesPerFrame();
  pulse().unlock(FLoop);
  if (unread >= 0) return unread;
  if (rc < 0) return -1;  // no timing information yet
  // 50000 microseconds at 48000 Hz are 2400 frames. A negative latency means nothing is left to
  // hear.
  return negative ? 0 : int64_t(usec * FFormat.rate / 1000000);
}

int64_t TPulseAudioSink::DevicePut(const uint8_t* data, size_t frames) {
  pulse().lock(FLoop);
  // A drain under way was asked for before these frames, so its end would not cover them.
  CancelDrain();
  // Without a free callback the library copies the data, so the caller may reuse its buffer at
  // once.
  const int rc = pulse().write(FStream, data, frames * FFormat.BytesPerFrame(), nullptr, 0, PA_SEEK_RELATIVE);
  pulse().unlock(FLoop);
  return rc < 0 ? -1 : int64_t(frames);
}

void TPulseAudioSink::DevicePause(bool pause) {
  pulse().lock(FLoop);
  // The request is not waited for. A pending drain is kept and can complete after the stream is
  // uncorked.
  dropOperation(pulse().cork(FStream, pause ? 1 : 0, nullptr, nullptr));
  pulse().unlock(FLoop);
}

void TPulseAudioSink::DeviceFlush() {
  pulse().lock(FLoop);
  CancelDrain();
  dropOperation(pulse().flush(FStream, nullptr, nullptr));
  pulse().unlock(FLoop);
}

bool TPulseAudioSink::Drain(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  // Taken once at the start, so frames another thread writes during the wait are not marked as
  // played by this call.
  const int64_t written = WrittenFrames();
  for (;;) {
    bool done = false;
    {
      std::lock_guard<std::mutex> l(FDeviceLock);
      if (!FDeviceOpen) return true;
      pulse().lock(FLoop);
      // One drain request stays under way across calls until it completes (a corked stream
      // drains only once it plays again).
      if (!FDrain) FDrain = pulse().drain(FStream, nullptr, nullptr);
      // A request that could not be made leaves FDrain null and counts as finished, which ends the
      // loop.
      const bool finished = !FDrain || pulse().opState(FDrain) != PA_OPERATION_RUNNING;
      if (finished && FDrain) {
        pulse().opUnref(FDrain);
        FDrain = nullptr;
      }
      pulse().unlock(FLoop);
      done = finished;
    }
    if (done) {
      // MarkPlayed takes FDeviceLock itself, and that mutex is not recursive, so it is called
      // after the block above has released it.
      MarkPlayed(written);
      return true;
    }
    // FDrain is kept on a timeout and the next call goes on with it. A timeout of 0 makes one
    // check without sleeping.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
