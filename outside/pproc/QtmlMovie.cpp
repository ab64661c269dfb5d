/*
 * Plays a movie with two threads: the caller's, which runs the clock and draws, and a decoder
 * thread that fills a bounded queue of converted pictures. FLock guards the queue, the clock and
 * the seek and end flags, while FWake signals both ways: a picture is ready, or there is room, a
 * seek or a quit. A seek is merely noted by the caller and carried out by the decoder thread,
 * which alone touches the demuxer and codecs once it runs.
 */
#include "outside/pproc/QtmlMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include "outside/ffmedia/StreamDecoder.h"
#include "platform/audio/AudioSink.h"

namespace {

// Bounds the memory held ahead: a 1920x1080 BGRA picture is 8,294,400 bytes, so twelve take about
// 100 MB.
constexpr std::size_t kAheadPictures = 12;
// How long a MoviesTask waits for the decoder's first picture after an open or a seek.
constexpr auto kFirstPictureWait = std::chrono::seconds(1);

}  // namespace

// The thread starts after open has succeeded, so open can fill the fields without the lock, and a
// failed movie is deleted with no thread to join.
TQtmlMovie* TQtmlMovie::Open(const QString& nameOrUrl) {
  auto* movie = new TQtmlMovie;
  if (!movie->open(nameOrUrl)) {
    delete movie;
    return nullptr;
  }
  movie->FThread = std::thread([movie] { movie->run(); });
  return movie;
}

// A failure returns at once and leaves what was opened to the destructor. Trouble with the sound
// does not fail the movie; it then plays silently.
bool TQtmlMovie::open(const QString& nameOrUrl) {
  const QByteArray name = nameOrUrl.contains(QStringLiteral("://")) ? nameOrUrl.toUtf8() : QFile::encodeName(nameOrUrl);
  if (avformat_open_input(&FFormat, name.constData(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(FFormat, nullptr) < 0) return false;
  FVideoStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (FVideoStream < 0 || !(FVideo = OpenStreamDecoder(FFormat->streams[FVideoStream]))) return false;
  if (FVideo->width <= 0 || FVideo->height <= 0 || FVideo->width > 8192 || FVideo->height > 8192) return false;
  FAudioStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_AUDIO, -1, FVideoStream, nullptr, 0);
  if (FAudioStream >= 0 && !(FAudio = OpenStreamDecoder(FFormat->streams[FAudioStream]))) FAudioStream = -1;
  Box = QTRect{0, 0, std::int16_t(FVideo->height), std::int16_t(FVideo->width)};
  const std::int64_t us = FFormat->duration > 0 ? FFormat->duration : 0;
  // Converts microseconds to TimeScale units: 2.5 s at 600 gives 1500. An unknown duration becomes
  // 0 and a very long one is capped.
  Duration = std::int32_t(std::min<std::int64_t>(us * TimeScale / AV_TIME_BASE, INT32_MAX));
  if (FAudio) {
    FSinkRate = FAudio->sample_rate > 0 ? FAudio->sample_rate : 44100;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&FResample, &stereo, AV_SAMPLE_FMT_S16, FSinkRate, &FAudio->ch_layout, FAudio->sample_fmt,
                            FAudio->sample_rate, 0, nullptr) < 0 ||
        swr_init(FResample) < 0) {
      swr_free(&FResample);
    } else {
      FSink = OpenAudioSink(TAudioFormat{std::uint32_t(FSinkRate), 2, 16, false});
      if (FSink) FSink->Pause();
    }
  }
  return true;
}

// The quit flag is set under the lock so that a waiting thread cannot miss it. The join must come
// before the frees, as the thread uses these contexts until it ends.
TQtmlMovie::~TQtmlMovie() {
  {
    std::lock_guard lock(FLock);
    FQuit = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
  if (FSink) FSink->Close();
  sws_freeContext(FScale);
  swr_free(&FResample);
  avcodec_free_context(&FVideo);
  avcodec_free_context(&FAudio);
  avformat_close_input(&FFormat);
}

// Call with FLock held. While running, the time since FStartedAt is added to the base: 2000 ms
// started 350 ms ago reads 2350.
std::int64_t TQtmlMovie::clockMs() const {
  if (!FRunning) return FBaseMs;
  return FBaseMs + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStartedAt).count();
}

void TQtmlMovie::SetWorld(TQtmlGWorld* world) {
  std::lock_guard lock(FLock);
  FWorld = world;
  FShowNext = true;
}

void TQtmlMovie::SetDrawComplete(QTDrawCompleteProc proc, std::intptr_t refCon) {
  std::lock_guard lock(FLock);
  FDrawComplete = proc;
  FRefCon = refCon;
}

void TQtmlMovie::Start() {
  std::lock_guard lock(FLock);
  // A second Start must not reset FStartedAt, or the time played since the first would be lost.
  if (FRunning) return;
  FStartedAt = std::chrono::steady_clock::now();
  FRunning = true;
  if (FSink) FSink->Resume();
}

void TQtmlMovie::Stop() {
  std::lock_guard lock(FLock);
  if (!FRunning) return;
  // The clock is read before FRunning is cleared; afterwards clockMs would return the old base and
  // the time played would be lost.
  FBaseMs = clockMs();
  FRunning = false;
  if (FSink) FSink->Pause();
}

// Notes the target and moves the clock there at once; run does the seek itself. At a TimeScale of
// 600, 900 becomes 1500 ms. The notify frees a decoder thread that waits on a full queue or at the
// end.
void TQtmlMovie::SeekTo(std::int32_t value) {
  {
    std::lock_guard lock(FLock);
    FSeekMs = std::int64_t(value) * 1000 / std::max(TimeScale, 1);
    FSeekPending = true;
    FPictures.clear();
    FBaseMs = FSeekMs;
    FStartedAt = std::chrono::steady_clock::now();
    FShowNext = true;
    FEnd = false;
  }
  FWake.notify_all();
}

bool TQtmlMovie::Done() {
  std::lock_guard lock(FLock);
  return FEnd && FPictures.empty() && !FSeekPending;
}

void TQtmlMovie::SetVolume(int volume) {
  if (FSink) FSink->SetGains(TAudioGains{float(std::clamp(volume, 0, 256)) / 256.0f, 1.0f, 1.0f});
}

void TQtmlMovie::Task() {
  QTDrawCompleteProc proc = nullptr;
  std::intptr_t refCon = 0;
  {
    std::unique_lock lock(FLock);
    if (!FWorld) return;
    // QuickTime draws the current picture within the call: the first one after an open or a
    // seek is waited for, as the decoder ahead of the clock has not made it yet.
    if (FShowNext)
      FWake.wait_for(lock, kFirstPictureWait, [&] { return FQuit || ((!FPictures.empty() || FEnd) && !FSeekPending); });
    // Nothing came in time, or the movie has ended. FShowNext stays set, so the next call waits
    // again unless the end was reached.
    if (FPictures.empty()) return;
    const std::int64_t now = clockMs();
    // The latest picture that is due (the first one after an open or a seek at once).
    std::size_t due = FShowNext ? 0 : FPictures.size();
    // With pictures at 0, 40 and 80 ms and the clock at 50, the one at 40 is drawn, the one at 0
    // is skipped and the one at 80 stays queued.
    for (std::size_t i = 0; i < FPictures.size() && FPictures[i].Ms <= now; ++i) due = i;
    if (due >= FPictures.size()) return;
    const TPicture& p = FPictures[due];
    const int rowBytes = FWorld->Width * 4;
    for (int y = 0; y < FWorld->Height; ++y)
      std::memcpy(FWorld->Buffer + std::size_t(y) * std::size_t(FWorld->RowBytes), p.Pixels.data() + std::size_t(y) * std::size_t(rowBytes),
                  std::size_t(rowBytes));
    FPictures.erase(FPictures.begin(), FPictures.begin() + std::ptrdiff_t(due) + 1);
    FShowNext = false;
    proc = FDrawComplete;
    refCon = FRefCon;
  }
  FWake.notify_all();
  // Called after the lock is released, so the callback may use Stop, SeekTo and the like, which
  // take the same non-recursive mutex.
  if (proc) proc(this, refCon);
}

void TQtmlMovie::decodeVideo(AVFrame* frame) {
  const AVStream* s = FFormat->streams[FVideoStream];
  std::int64_t ms = StreamMs(frame->best_effort_timestamp, s->time_base);
  if (ms == AV_NOPTS_VALUE) ms = 0;
  if (s->start_time != AV_NOPTS_VALUE) ms -= StreamMs(s->start_time, s->time_base);
  // A seek lands at or before its target, so the pictures on the way there are decoded but not
  // shown.
  if (ms < FDropBeforeMs) return;
  const int w = Box.right, h = Box.bottom;
  // The scaler is reused until the frame size or format changes; the output keeps the Box size
  // even if the stream changes its own.
  FScale = sws_getCachedContext(FScale, frame->width, frame->height, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_BGRA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!FScale) return;
  TPicture p{ms, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
  std::uint8_t* planes[4] = {p.Pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {w * 4, 0, 0, 0};
  sws_scale(FScale, frame->data, frame->linesize, 0, frame->height, planes, strides);
  std::unique_lock lock(FLock);
  FWake.wait(lock, [&] { return FQuit || FSeekPending || FPictures.size() < kAheadPictures; });
  // The picture belongs to the position before the seek; queuing it would put it in front of the
  // new ones.
  if (FQuit || FSeekPending) return;
  FPictures.push_back(std::move(p));
  lock.unlock();
  FWake.notify_all();
}

void TQtmlMovie::playSound(AVFrame* frame) {
  if (!FSink || !FResample) return;
  const AVStream* s = FFormat->streams[FAudioStream];
  std::int64_t ms = StreamMs(frame->best_effort_timestamp, s->time_base);
  if (ms != AV_NOPTS_VALUE && s->start_time != AV_NOPTS_VALUE) ms -= StreamMs(s->start_time, s->time_base);
  if (ms != AV_NOPTS_VALUE && ms < FDropBeforeMs) return;
  // An upper bound in samples per channel, including what the resampler still holds; the buffer
  // doubles it for stereo.
  const int room = swr_get_out_samples(FResample, frame->nb_samples);
  if (room <= 0) return;
  std::vector<std::int16_t> out(std::size_t(room) * 2);
  std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.data())};
  const int got = swr_convert(FResample, dst, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
  // The sound waits for room while the movie plays; a stop, a seek or the end let it go.
  for (std::size_t done = 0; got > 0 && done < std::size_t(got);) {
    {
      std::lock_guard lock(FLock);
      if (FQuit || FSeekPending) return;
    }
    done += FSink->Write(out.data() + done * 2, std::size_t(got) - done, 50);
  }
}

// The decoder thread's loop: it serves a quit or a seek first, sleeps at the end, and otherwise
// reads and decodes one packet.
void TQtmlMovie::run() {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  for (;;) {
    {
      std::unique_lock lock(FLock);
      if (FQuit) break;
      if (FSeekPending) {
        const std::int64_t target = FSeekMs;
        // Cleared before unlocking, so a SeekTo that arrives during the seek below sets it again
        // and is served in the next round.
        FSeekPending = false;
        FEnd = false;
        lock.unlock();
        // Stream -1 means the target is in microseconds: 1500 ms becomes 1500000.
        av_seek_frame(FFormat, -1, target * 1000, AVSEEK_FLAG_BACKWARD);
        // Drops frames of the old position and lets the codec accept packets again after it was
        // drained at the end.
        avcodec_flush_buffers(FVideo);
        if (FAudio) avcodec_flush_buffers(FAudio);
        if (FSink) FSink->Flush();
        FDropBeforeMs = target;
        continue;
      }
      if (FEnd) {
        // The thread sleeps here instead of ending, because a seek can still start the movie
        // again.
        FWake.wait(lock, [&] { return FQuit || FSeekPending; });
        continue;
      }
    }
    if (av_read_frame(FFormat, packet) < 0) {
      // Pictures still held in the decoder come out at the end.
      avcodec_send_packet(FVideo, nullptr);
      while (avcodec_receive_frame(FVideo, frame) == 0) decodeVideo(frame);
      {
        std::lock_guard lock(FLock);
        FEnd = true;
      }
      FWake.notify_all();
      continue;
    }
    AVCodecContext* decoder = packet->stream_index == FVideoStream ? FVideo : packet->stream_index == FAudioStream ? FAudio : nullptr;
    if (decoder && avcodec_send_packet(decoder, packet) >= 0) {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        if (decoder == FVideo) decodeVideo(frame);
        else playSound(frame);
      }
    }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
}
