// Opening a program stream, seeking by byte position with a correction from the time stamps
// reached, and the control commands.
#include "demux/mpegps/MpegPsDemuxer.h"
#include <algorithm>
#include <cmath>
#include "demux/common/EsFormats.h"
#include "demux/common/SeekBack.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VideoStartCodes.h"
#include "demux/mpegps/MpegPsInternal.h"
#include "demux/sniffer/ContainerSniffer.h"
#include "platform/vcl/Stream.h"

namespace {
constexpr double kDefaultByteRate = 174300;
constexpr std::int32_t kElementaryChunk = 65536;

// Whether a point where decoding can start was found before the end.
bool skipToDecodingStart(Tdemuxer* d) {
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  const std::uint32_t format = sh ? sh->format : EsMpeg2Video;
  for (std::int32_t code = SyncVideoPacket(d->video); code; code = SkipVideoPacket(d->video))
    if (IsDecodingStart(format, code)) return true;
  return false;
}

// The packet holding the decoding start begins with it. Its time stamp belongs to the first
// picture that began in it: MPEG-1/2 pictures dropped before the start put the start that many
// frames later (in display order, so exact for streams without B pictures).
void startAtDecodingStart(Tdemuxer* d) {
  const std::int32_t dropped = DropBeforeStartCode(d->video);
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  Tdemux_packet* dp = d->video->current;
  if (dropped > 0 && dp && dp->pts != 0 && sh && sh->frametime > 0 &&
      (sh->format == EsMpeg1Video || sh->format == EsMpeg2Video)) {
    dp->pts += dropped * sh->frametime;
    d->video->pts = dp->pts;
  }
}

const Tdemux_audio_header* selectedAudioHeader(const Tdemuxer* d) {
  const std::int32_t id = d->audio->id;
  return id >= 0 && id < Tdemuxer::MaxStreamIds ? d->a_streams[id] : nullptr;
}

void moveTo(Tdemuxer* d, std::int64_t pos) {
  PsResetReader(d);
  StreamSeek(d->stream, pos);
}

double elementarySeek(Tdemuxer* d, std::int32_t flags, double pos) {
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  const double rate = sh && sh->i_bps > 0 ? sh->i_bps : kDefaultByteRate;
  const std::int64_t span = d->movi_end - d->movi_start;
  std::int64_t target = (flags & SeekFraction) ? std::llround(pos * double(span)) : std::llround(pos * rate);
  if (!(flags & SeekAbsolute)) target += d->filepos;
  target = std::clamp<std::int64_t>(target, d->movi_start, std::max(d->movi_start, d->movi_end));
  moveTo(d, target);
  d->filepos = target;
  if (target <= d->movi_start) return 0;
  FillStreamBuffer(d->video);
  skipToDecodingStart(d);
  return double(target - d->movi_start) / rate;
}

std::int32_t psControl(Tdemuxer* d, std::int32_t cmd, void* arg) {
  TMpegPsState* st = PsState(d);
  if (cmd != DemuxCtrlTimeLength || !st) return DemuxCtrlNotImplemented;
  if (!(st->duration > 0)) return DemuxCtrlUnknown;
  *static_cast<double*>(arg) = st->duration;
  return DemuxCtrlEstimate;
}

void psClose(Tdemuxer* d) {
  delete PsState(d);
  d->priv = nullptr;
}

std::int32_t psReadHeader(Tdemuxer* d) {
  TMpegPsState* st = PsState(d);
  if (!st) return 0;
  return st->elementary ? PsReadElementaryHeader(d) : PsReadHeader(d);
}

std::int32_t psFill(Tdemuxer* d, Tdemux_stream* ds) {
  TMpegPsState* st = PsState(d);
  if (!st) return 0;
  return st->elementary ? PsFillElementary(d, ds) : PsFillBuffer(d, ds);
}

const TDemuxCallbacks kCallbacks = {&psReadHeader, &psFill, &PsSeek, &psControl, &psClose, nullptr, nullptr, nullptr};
}  // namespace

std::int32_t PsFillElementary(Tdemuxer* d, Tdemux_stream*) {
  TStream* s = d->stream;
  const std::int64_t pos = StreamTell(s);
  d->filepos = pos;
  Tdemux_packet* dp = NewDemuxPacket(kElementaryChunk);
  if (!dp) return 0;
  const std::int32_t got = std::max(StreamRead(s, dp->buffer, kElementaryChunk), 0);
  if (got <= 0) {
    FreeDemuxPacket(dp);
    return 0;
  }
  ResizeDemuxPacket(dp, got);
  dp->pos = pos;
  AddStreamPacket(d->video, dp);
  return 1;
}

double PsSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t, double pos) {
  TMpegPsState* st = PsState(d);
  if (!st) return -1.0;
  PsBindHeaders(d);
  if (st->elementary) return elementarySeek(d, flags, pos);
  const bool absolute = (flags & SeekAbsolute) != 0, fraction = (flags & SeekFraction) != 0;
  const std::int64_t span = d->movi_end - d->movi_start;
  const std::int64_t base = absolute ? d->movi_start : d->filepos;
  const std::int64_t oldPos = d->filepos;
  st->last_video_pts = 0;
  const double m = st->last_pts;
  const double baseTime = absolute ? 0 : m;
  double w;
  if (fraction)
    w = (st->duration > 0 ? pos * st->duration : (d->filepos > 0 ? m * pos * double(span) / double(d->filepos) : 0)) +
        baseTime;
  else
    w = pos + baseTime;
  double offset;
  if (fraction) {
    offset = pos * double(span);
  } else if (st->duration > 0) {
    // A measured length runs from the first time stamp, which lies up to a second after zero.
    offset = (pos - (absolute ? st->start_time : 0)) * double(span) / st->duration;
  } else if (m > 0) {
    offset = pos * double(d->filepos - d->movi_start) / m;
  } else {
    const Tdemux_video_header* sh = SelectedVideoHeader(d);
    offset = pos * (sh && sh->i_bps > 0 ? double(sh->i_bps) : kDefaultByteRate);
  }
  std::int64_t target = base + std::llround(offset);
  double reached = -1;
  // Past the end nothing is left to play (the measured length only, with half a second's grace).
  if (!fraction && st->duration_valid && st->duration > 0 && w >= st->start_time + st->duration + 0.5) {
    moveTo(d, d->movi_end);
    d->filepos = d->movi_end;
    return w;
  }
  // Only the streams that play are read: filling a stream the file does not have would read
  // on to the queue limit, the whole file for most, and take the time reached from there.
  const bool video = SelectedVideoHeader(d) != nullptr, audio = selectedAudioHeader(d) != nullptr;
  Tdemux_stream* lead = video ? d->video : d->audio;
  bool found = false;
  // From a byte position: the first picture the decoder can start at, the sound with it. The
  // time reached is that picture's (or, without video, the first sound's after the position).
  auto landAt = [&](std::int64_t at) {
    moveTo(d, at);
    if (video) FillStreamBuffer(d->video);
    if (audio) FillStreamBuffer(d->audio);
    while (video && audio && d->video->pts != 0 && d->audio->pts != 0 && std::fabs(d->video->pts - d->audio->pts) > 10)
      if (!FillStreamBuffer(d->audio)) break;
    found = !video || skipToDecodingStart(d);
    if (video && found) startAtDecodingStart(d);
    const double r = lead->pts != 0                       ? lead->pts
                     : video && st->last_video_pts != 0 ? double(st->last_video_pts) / 90000
                                                          : st->last_pts;
    // Sound resumes with the picture, not with the sound the file interleaves before it.
    while (video && audio && d->video->pts != 0 && d->audio->pts != 0 && d->audio->pts < d->video->pts)
      if (!FillStreamBuffer(d->audio)) break;
    return r;
  };
  if (target > 0) {
    st->seek_time = pos;
    for (std::int32_t pass = 0; pass < 2; ++pass) {
      target = std::max(target, d->movi_start);
      reached = landAt(target);
      if (pass > 0 || std::fabs(std::max(w, 0.0) - reached) < 0.5 || reached == m) break;
      if (st->duration_valid) {
        // The measured rate of the whole file: the same answer however far the reader had read.
        target += std::llround((w - reached) * double(span) / st->duration);
        continue;
      }
      const double moved = double(target - oldPos);
      if ((moved > 0) != (reached - m > 0)) break;
      target += std::llround((w - reached) * moved / (reached - m));
    }
    // No picture to start at after the target (the last group of pictures), or only a later
    // one; without video, sound that starts after the target.
    auto good = [&] { return found && lead->pts != 0 && reached <= w + 0.001; };
    if ((video || audio) && !fraction && !good())
      StepBackInWindows(target, d->movi_start,
                        st->duration_valid && st->duration > 0 ? double(span) / st->duration : kDefaultByteRate,
                        [&](std::int64_t back) {
                          reached = landAt(back);
                          return good();
                        });
  }
  if (target <= 0) {
    moveTo(d, 0);
    d->filepos = 0;
    return 0.0;  // the start answers where it is
  }
  if (lead->pts == 0 || !found) {
    // A seek that found no time fails: from the start again, or, when a measured length put
    // the target past the end, at the end, so that nothing plays on.
    const std::int64_t at = st->duration_valid && target >= d->movi_end ? d->movi_end : 0;
    moveTo(d, at);
    d->filepos = at;
    return -1.0;
  }
  return reached;
}

bool OpenMpegPsDemuxer(Tdemuxer* d) {
  if (!d || !d->stream) return false;
  QString fourcc;
  d->stream->Seek(0, soBeginning);
  const std::int32_t code = DetectMediaFormat(d->stream, fourcc);
  if (code / 10 != 7 || code == ContainerMPEGTS) return false;
  d->stream->Seek(0, soBeginning);
  SetDemuxCallbacks(d, kCallbacks);
  d->movi_end = d->stream->GetSize();
  auto* st = new TMpegPsState();
  st->elementary = code == ContainerMPEGVideo;
  d->priv = st;
  return true;
}

bool MpegPsHasMpeg1Video(const Tdemuxer* d) {
  const Tdemux_video_header* sh = SelectedVideoHeader(d);
  return sh && sh->bih && sh->format == EsMpeg1Video;
}
