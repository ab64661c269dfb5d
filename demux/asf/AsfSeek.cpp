// Opening, the simple index, seeking to a key frame, key-frame times, clones and closing.
#include "demux/asf/AsfDemuxer.h"
#include "demux/asf/AsfGuids.h"
#include "demux/common/StreamReaders.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::int32_t kMaxHeaderObjects = 256;
constexpr std::int32_t kIndexObjectsLooked = 6;
// A key frame this close to the target is taken.
constexpr double kKeyFrameSlack = 0.5;
constexpr double kBackSlack = 0.001;
constexpr std::int64_t kSingleSteps = 64;

const TDemuxCallbacks kAsfCallbacks = {AsfReadHeader, AsfFillBuffer, AsfSeek, AsfControl,
                                       AsfClose,      nullptr,       AsfClone, AsfKeyFrames};

// A thumbnail copy has a video stream only, and no headers.
bool videoSelected(const Tdemuxer* d) { return d->video && d->video->id >= 0; }
bool audioSelected(const Tdemuxer* d) { return d->audio && d->audio->id >= 0; }

bool position(Tdemuxer* d, std::int64_t target) {
  if (Tstreaming_ctrl* ctrl = d->streaming_ctrl) {
    // The transport repositions; the stream's position only follows.
    if (!ctrl->streaming_seek || ctrl->streaming_seek(d, target, ctrl) < 0) return false;
    StreamSeek(d->stream, target);
    d->filepos = target;
    return true;
  }
  if (!StreamSeek(d->stream, target)) return false;
  d->filepos = target;
  return true;
}

void refill(Tdemuxer* d) {
  if (videoSelected(d)) FillStreamBuffer(d->video);
  if (audioSelected(d)) FillStreamBuffer(d->audio);
}

void emptyQueues(Tdemuxer* d) {
  for (Tdemux_stream* ds : {d->audio, d->video}) {
    if (!ds) continue;
    FreeStreamPackets(ds);
    ds->eof = 0;
  }
}
}  // namespace

Tasf_priv* AsfEnsurePriv(Tdemuxer* d) {
  if (!AsfPriv(d)) {
    d->priv = new Tasf_priv();
    d->demux_close = AsfClose;
  }
  return AsfPriv(d);
}

std::int32_t OpenAsfDemuxer(Tdemuxer* d) {
  SetDemuxCallbacks(d, kAsfCallbacks);
  std::uint8_t head[30];
  if (!d->stream || StreamRead(d->stream, head, 30) != 30) return 0;
  if (!asf::IsGuid(head, asf::Header) || ReadDwordLE(head + 24) > std::uint32_t(kMaxHeaderObjects)) return 0;
  std::memcpy(AsfEnsurePriv(d)->header, head, sizeof head);
  return 1;
}

void AsfReadSimpleIndex(Tdemuxer* d) {
  Tasf_priv* p = AsfPriv(d);
  TStream* s = d->stream;
  const std::int64_t back = StreamTell(s), size = s->GetSize();
  std::int64_t at = 0;
  for (std::int32_t n = 0; n < kIndexObjectsLooked && StreamSeek(s, at); ++n) {
    std::uint8_t head[24];
    if (StreamRead(s, head, 24) != 24) break;
    const std::uint64_t objectSize = ReadQwordLE(head + 16);
    if (n == 0 && !asf::IsGuid(head, asf::Header)) break;
    if (asf::IsGuid(head, asf::SimpleIndex)) {
      std::uint8_t h[32];
      if (StreamRead(s, h, 32) != 32) break;
      auto index = std::make_shared<TAsfSimpleIndex>();
      index->interval = ReadQwordLE(h + 16);
      // Entries are believed only as far as the file holds them.
      const std::int64_t entries = std::min<std::int64_t>(ReadDwordLE(h + 28), (size - StreamTell(s)) / 6);
      if (index->interval == 0 || entries <= 0) break;
      std::vector<std::uint8_t> raw(std::size_t(entries) * 6);
      if (StreamRead(s, raw.data(), std::int32_t(raw.size())) != std::int32_t(raw.size())) break;
      index->packet.resize(std::size_t(entries));
      for (std::int64_t i = 0; i < entries; ++i) index->packet[std::size_t(i)] = ReadDwordLE(raw.data() + 6 * i);
      p->index = std::move(index);
      break;
    }
    if (objectSize < 24 || objectSize > std::uint64_t(INT64_MAX - at)) break;
    at += std::int64_t(objectSize);
  }
  StreamSeek(s, back);
}

double AsfSeek(Tdemuxer* d, std::int32_t flags, std::uint8_t forward, double time) {
  Tasf_priv* p = AsfPriv(d);
  if (!p || !d->seekable || p->packetsize <= 0 || !std::isfinite(time)) return -1.0;
  const std::int64_t psize = p->packetsize, span = d->movi_end - d->movi_start;
  const double packets = std::nearbyint((flags & SeekFraction) ? time * double(span) / double(psize) : time * p->packetrate);
  std::int64_t target;
  if (flags & SeekAbsolute) {
    double at = (flags & SeekFraction) ? time * double(span)
                                       : p->movielength > 0 ? time * double(span) / p->movielength : 0.0;
    if (!d->streaming_ctrl && p->index && !(flags & SeekFraction)) {
      const TAsfSimpleIndex& index = *p->index;
      const double entry = std::trunc((time + p->preroll / 1000.0) / (double(index.interval) / 10000000.0));
      if (entry >= 0 && entry < double(index.packet.size())) {
        const std::size_t e = std::size_t(entry);
        if (index.packet[e] > 0 || e == 0) at = double(index.packet[e]) * double(psize);
      }
    }
    target = time <= 0 ? 0 : d->movi_start + std::int64_t(std::clamp(at, 0.0, double(span)));
    if (target > d->movi_start) target = d->movi_start + (target - d->movi_start) / psize * psize;
  } else {
    target = d->filepos + std::int64_t(std::clamp(packets, -9.0e15, 9.0e15)) * psize;
  }
  if (target < d->movi_start) target = d->movi_start;
  p->seek_time = time;
  p->seek_packets = std::int32_t(std::clamp(packets, -2.0e9, 2.0e9));
  // The last packet at most.
  if (target >= d->movi_end) target = d->movi_start + std::max<std::int64_t>(span / psize - 1, 0) * psize;
  if (!position(d, target)) return -1.0;
  p->ResetFrameFinder();
  refill(d);

  const bool network = d->streaming_ctrl != nullptr;
  bool toNext = forward != 0;
  std::int64_t steps = 0, stride = 1;
  if (target == d->movi_start) return videoSelected(d) && d->video->current ? std::max(d->video->pts, 0.0) : 0.0;
  if (!videoSelected(d)) return audioSelected(d) && d->audio->current ? d->audio->pts : -1.0;
  for (;;) {
    Tdemux_stream* v = d->video;
    bool back = false;
    bool nothing = false;  // no picture at all from the target on
    if (!v->current) {
      back = nothing = true;
    } else if (v->flags & 1) {
      const double kts = v->pts;
      // Forward, the next key frame near the target; backward, one at or before it (a slack
      // there would land up to half a second after the target).
      if (network || (toNext ? kts >= time - kKeyFrameSlack : kts <= time + kBackSlack)) {
        Tdemux_stream* a = d->audio;
        while (audioSelected(d) && a->current && a->pts < kts)
          if (!FillStreamBuffer(a)) break;
        return kts;
      }
      back = !toNext || !FillStreamBuffer(v);
    } else {
      // Looking backwards in a file, a picture past the target cannot lead to the key frame
      // wanted; a network stream takes the first key frame it sends.
      back = (!network && !toNext && v->pts > time + kBackSlack) || !FillStreamBuffer(v);
    }
    // Reading on found nothing: look before the target from now on.
    if (back) toNext = false;
    if (!back) continue;
    if (target <= d->movi_start) return -1.0;
    emptyQueues(d);
    // One packet back at a time, as far as a group of pictures usually reaches; then in strides
    // that double, so that a stretch without key frames costs no more than a few passes.
    if (++steps > kSingleSteps || nothing) stride = std::min<std::int64_t>(stride * 2, std::int64_t(1) << 40);
    target = std::max(d->movi_start, target - stride * psize);
    if (!position(d, target)) return -1.0;
    refill(d);
  }
}

std::int32_t AsfControl(Tdemuxer* d, std::int32_t cmd, void* arg) {
  const Tasf_priv* p = AsfPriv(d);
  if (cmd != DemuxCtrlTimeLength || !p) return DemuxCtrlNotImplemented;
  if (arg) *static_cast<double*>(arg) = p->movielength;
  return DemuxCtrlExact;
}

void AsfKeyFrames(Tdemuxer* d, TInt64List* list, std::int64_t base) {
  const Tasf_priv* p = AsfPriv(d);
  if (!p || !p->index || !list) return;
  const TAsfSimpleIndex& index = *p->index;
  for (std::size_t i = 0; i < index.packet.size(); ++i) {
    const std::int64_t t = std::int64_t(i) * std::int64_t(index.interval) - std::int64_t(p->preroll) * 10000;
    if (t >= 0) list->Add(t + base);
  }
}

void AsfClone(Tdemuxer* copy) {
  const Tasf_priv* p = AsfPriv(copy);
  if (!p) return;
  // The copy's own state and packet buffer; the index is shared.
  copy->priv = new Tasf_priv(*p);
  copy->demux_close = AsfCloseClone;
}

void AsfCloseClone(Tdemuxer* d) {
  delete AsfPriv(d);
  d->priv = nullptr;
}

void AsfClose(Tdemuxer* d) {
  delete AsfPriv(d);
  d->priv = nullptr;
}
