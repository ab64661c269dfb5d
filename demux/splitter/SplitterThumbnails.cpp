// Pictures at arbitrary times for position thumbnails, read by a copy of the demuxer that
// shares the stream with playback and puts the stream position back after every use.
#include <algorithm>
#include "demux/splitter/MultiSplitter.h"
#include "demux/splitter/SplitterFormats.h"
#include "platform/vcl/Stream.h"

namespace {
bool assembledByTheReadLoop(const Tdemuxer* d, const Tdemux_video_header* sh) {
  const TSplitterDemuxerKind kind = SplitterDemuxerKind(d);
  if (kind != DemuxerKindMpegPS && kind != DemuxerKindMpegTS) return false;
  const std::uint32_t f = sh->format;
  return f == 0x10000004 || f == 0x10000005 || f == 0x10000006 || f == MAKEFOURCC('a', 'v', 'c', '1');
}

// Saves the shared stream's position and restores it on leaving.
class TKeepPosition {
 public:
  explicit TKeepPosition(TStream* s) : FStream(s), FPos(s ? s->GetPosition() : 0) {}
  ~TKeepPosition() {
    if (FStream) FStream->Seek(FPos, soBeginning);
  }

 private:
  TStream* FStream;
  std::int64_t FPos;
};
}  // namespace

void TMultiSplitter::FreeThumbnailDemuxer() {
  Tdemuxer* copy = FThumbnailDemuxer;
  if (!copy) return;
  FThumbnailDemuxer = nullptr;
  // What the copy shares with the demuxer it came from stays with that one.
  copy->stream = nullptr;
  for (Tdemux_video_header*& sh : copy->v_streams)
    if (sh) sh->bih = nullptr;
  if (const Tdemuxer* source = FThumbnailSource) {
    if (copy->priv == source->priv) copy->priv = nullptr;
    if (copy->streaming_ctrl == source->streaming_ctrl) copy->streaming_ctrl = nullptr;
    if (copy->init_title == source->init_title) copy->init_title = nullptr;
  }
  FThumbnailSource = nullptr;
  FreeDemuxer(copy);
}

bool TMultiSplitter::ThumbnailTime(std::int64_t llTime) {
  TBCAutoLock l(&FDataLock);
  Tdemuxer* d = FDemuxer;
  if (!d || !d->video || d->video->id < 0 || d->video->id >= Tdemuxer::MaxStreamIds || !d->demux_clone) return false;
  const Tdemux_video_header* current = d->v_streams[d->video->id];
  if (!current || assembledByTheReadLoop(d, current)) return false;
  if (!FThumbnailDemuxer) {
    auto* copy = new Tdemuxer(*d);
    copy->video = NewDemuxerStream(copy, d->video->id);
    for (int id = 0; id < Tdemuxer::MaxStreamIds; ++id) {
      if (!d->v_streams[id]) continue;
      auto* sh = new Tdemux_video_header(*d->v_streams[id]);
      sh->ds = copy->video;
      sh->priv = nullptr;  // the parser's per-stream state stays with the original header
      copy->v_streams[id] = sh;
    }
    copy->video->sh = copy->v_streams[d->video->id];
    for (auto& sh : copy->a_streams) sh = nullptr;
    for (auto& sh : copy->s_streams) sh = nullptr;
    copy->audio = nullptr;
    copy->sub = nullptr;
    copy->videobuffer = nullptr;
    copy->videobuf_len = 0;
    copy->demux_close = nullptr;
    FThumbnailDemuxer = copy;
    FThumbnailSource = d;
    TKeepPosition keep(d->stream);
    try {
      d->demux_clone(copy);
    } catch (...) {
      FreeThumbnailDemuxer();
      return false;
    }
    // A parser whose clone made state of the copy's own must also be the one to free it.
    if (copy->priv != d->priv) copy->demux_close = d->demux_close;
  }
  TKeepPosition keep(d->stream);
  // The last key frame at or before the time. A parser may land on the key frame after it (its
  // nearest, or the first from the target on): the first picture read from a target tells where
  // it lands, the target goes back in growing steps until that picture is at or before the
  // time, and then halves the distance to the time while it still is.
  const double want = double(llTime) / 1e7, late = want + 0.001;
  bool failed = false;
  auto landsAt = [&](double target) {
    FThumbPending = false;
    try {
      ::SeekDemuxer(FThumbnailDemuxer, SeekAbsolute, 1, target);
    } catch (...) {
      failed = true;
      return -1.0;
    }
    FThumbSeekPos = d->stream ? d->stream->GetPosition() : 0;
    Tdemux_packet* first = nextThumbnailPacket();
    FThumbPending = first != nullptr;
    return first ? first->pts : -1.0;
  };
  double pts = landsAt(want);
  if (failed) return false;
  if (pts < 0 || pts <= late || want <= 0) return true;
  double good = -1, bad = want;
  for (int step = 0; step < 6 && good < 0; ++step) {
    const double target = std::max(0.0, want - (pts - want) * double(2 << step));
    const double at = landsAt(target);
    if (failed) return false;
    if (at >= 0 && at <= late) good = target;
    else bad = target;
    if (target <= 0) break;
  }
  if (good < 0) return true;  // the earliest picture there is
  for (int step = 0; step < 6; ++step) {
    const double target = (good + bad) / 2;
    const double at = landsAt(target);
    if (failed) return false;
    (at >= 0 && at <= late ? good : bad) = target;
  }
  landsAt(good);
  return !failed;
}

Tdemux_packet* TMultiSplitter::ThumbnailPacket() {
  TBCAutoLock l(&FDataLock);
  if (FThumbPending && FThumbnailDemuxer && FThumbnailDemuxer->video) {
    // The picture the reading position was chosen by.
    FThumbPending = false;
    return FThumbnailDemuxer->video->current;
  }
  return nextThumbnailPacket();
}

Tdemux_packet* TMultiSplitter::nextThumbnailPacket() {
  Tdemuxer* copy = FThumbnailDemuxer;
  if (!FDemuxer || !copy || !FVideoPin) return nullptr;
  TStream* s = FDemuxer->stream;
  TKeepPosition keep(s);
  if (s) s->Seek(FThumbSeekPos, soBeginning);
  const bool keyOnly = SplitterDemuxerKind(FDemuxer) == DemuxerKindAsf;
  Tdemux_packet* dp = nullptr;
  while (FillStreamBuffer(copy->video)) {
    dp = copy->video->current;
    if (!keyOnly || (dp && dp->flags != 0)) break;
    dp = nullptr;
  }
  if (s) FThumbSeekPos = s->GetPosition();
  return dp;
}
