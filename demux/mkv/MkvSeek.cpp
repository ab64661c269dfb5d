// The cue index, the list of clusters seen, seeking, key frames, and the small callbacks.
#include "demux/common/ClampedCast.h"
#include "demux/common/StreamReaders.h"
#include "demux/mkv/MkvInternal.h"
#include "foundation/streams/Int64List.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The cue index of the video track (of the audio track without video), when its number has one.
const std::vector<Tmkv_index>* seekIndex(Tdemuxer* demuxer) {
  Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  const Tdemux_stream* ds = demuxer->video && demuxer->video->id >= 0 ? demuxer->video : demuxer->audio;
  if (!ds || ds->id < 0 || ds->id >= Tmkv_priv::IndexedTracks) return nullptr;
  return &root->indexes[std::size_t(ds->id)];
}

double indexSeconds(const Tmkv_priv* priv, const Tmkv_index& e) {
  return double(e.iiTimecode) * double(priv->tc_scale) / 1e9 - double(priv->first_tc) / 1000.0;
}

// The nearest cue entry to T' (ms, first cluster time included).
const Tmkv_index& nearestEntry(const Tmkv_priv* priv, const std::vector<Tmkv_index>& index, std::int64_t target) {
  auto timeOf = [&](std::size_t i) { return ClampedCast<std::int64_t>(double(index[i].iiTimecode) * double(priv->tc_scale) / 1e6); };
  std::int64_t lo = 0, hi = std::int64_t(index.size()) - 1, mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    const std::int64_t t = timeOf(std::size_t(mid));
    if (t == target) break;
    if (t < target)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  const std::int64_t from = std::max<std::int64_t>(mid - 1, 0);
  const std::int64_t to = std::min<std::int64_t>(mid + 1, std::int64_t(index.size()) - 1);
  std::size_t best = std::size_t(from);
  for (std::int64_t i = from + 1; i <= to; ++i) {
    if (std::llabs(target - timeOf(std::size_t(i))) > std::llabs(target - timeOf(best))) break;
    best = std::size_t(i);
  }
  return index[best];
}

// The Timecode of the Cluster whose body starts at the stream's position (ms since first_tc),
// or nothing.
std::optional<std::int64_t> clusterTime(Tdemuxer* demuxer, std::int64_t end) {
  const Tmkv_priv* priv = MkvPriv(demuxer);
  const TMkvClusterTime t = read_mkv_cluster_time(demuxer->stream, end);
  if (!t.found) return std::nullopt;
  return ClampedCast<std::int64_t>(double(t.value) * double(priv->tc_scale) / 1e6 - double(priv->first_tc));
}

// A file without cues: the clusters up to the target are found by walking the top level from
// the last cluster known; the answer is the position to read from.
std::int64_t scanForward(Tdemuxer* demuxer, std::int64_t T) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  Tmkv_priv* root = MkvRoot(priv);
  TStream* s = demuxer->stream;
  std::int64_t position = root->cluster_positions.empty() ? demuxer->movi_start : root->cluster_positions.back().pos;
  EbmlSeek(s, position);
  bool found = false;
  for (;;) {
    TEbmlElement e;
    if (!read_ebml_element_header(s, e)) break;
    if (e.id == mkv::Cues && e.size != EbmlInvalid) {
      parse_mkv_cues(demuxer, e.start, e.end());
      EbmlSeek(s, e.end());
      continue;
    }
    if (e.id == mkv::Cluster) {
      const std::int64_t end = e.unknown ? std::numeric_limits<std::int64_t>::max() : e.end();
      const std::optional<std::int64_t> o = clusterTime(demuxer, end);
      if (!o) break;
      add_mkv_cluster_pos(priv, e.start, double(*o) / 1000.0);
      if (T > *o) {
        priv->last_pts = double(*o) / 1000.0;
        position = e.start;
        // A Cluster of unknown size is walked through: its children are passed over as elements.
        if (!e.unknown && !EbmlSeek(s, e.end())) break;
        continue;
      }
      const auto& list = root->cluster_positions;
      if (list.size() > 2) position = list[list.size() - 3].pos;
      found = true;
      break;
    }
    if (e.size == EbmlInvalid || !EbmlSeek(s, e.end())) break;
  }
  if (!found) StreamReset(s);
  return position;
}

}  // namespace

void parse_mkv_cues(Tdemuxer* demuxer, std::int64_t start, std::int64_t end) {
  Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  if (!root->parsed_cues.insert(start).second) return;
  TStream* s = demuxer->stream;
  const std::int64_t segmentStart = MkvPriv(demuxer)->segment_start;
  struct TTrackPosition {
    std::uint64_t track, position;
  };
  std::vector<TTrackPosition> positions;
  EbmlForEachChild(s, end, [&](const TEbmlElement& point) {
    if (point.id != 0xBB) return true;
    std::uint64_t time = 0;
    bool haveTime = false;
    // A point may cue several tracks at once (ffmpeg puts the video and the subtitles in one):
    // each track's position goes to that track's index.
    positions.clear();
    EbmlForEachChild(s, point.end(), [&](const TEbmlElement& c) {
      if (c.id == 0xB3) {
        haveTime = EbmlUint(s, c.size, time);
      } else if (c.id == 0xB7) {
        std::uint64_t track = 0, position = 0;
        bool haveTrack = false, havePosition = false;
        EbmlForEachChild(s, c.end(), [&](const TEbmlElement& k) {
          if (k.id == 0xF7) haveTrack = EbmlUint(s, k.size, track);
          if (k.id == 0xF1) havePosition = EbmlUint(s, k.size, position);
          return true;
        });
        if (haveTrack && havePosition) positions.push_back({track, position});
      }
      return true;
    });
    if (!haveTime || time >= (1ull << 53)) return true;
    for (const TTrackPosition& p : positions)
      if (p.track < Tmkv_priv::IndexedTracks && p.position < (1ull << 53))
        root->indexes[std::size_t(p.track)].push_back({std::int64_t(time), segmentStart + std::int64_t(p.position)});
    return true;
  });
}

void add_mkv_cluster_pos(Tmkv_priv* priv, std::int64_t pos, double pts) {
  auto& list = MkvRoot(priv)->cluster_positions;
  if (!list.empty() && pos <= list.back().pos) return;
  list.push_back({pos, pts});
}

double mkv_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t, double time) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  TStream* s = demuxer->stream;
  if (!priv || !s || !(time == time)) return -1.0;
  if (time < 0.1) time = 0;
  const std::vector<Tmkv_index>* index = seekIndex(demuxer);
  const bool hasVideo = demuxer->video && demuxer->video->id >= 0;
  auto setSkips = [&](std::int64_t timecode, bool positive) {
    priv->skip_to_keyframe = positive && hasVideo;
    priv->skip_to_timecode = positive ? timecode : 0;
    priv->audio_skip = positive;
  };
  std::int64_t position = -1;
  if (!(time > 0)) {
    // The start is the first cluster: the cues of one track may begin after other tracks' blocks.
    priv->last_pts = 0;
    position = demuxer->movi_start;
    setSkips(0, false);
  } else if ((flags & SeekFraction) && (flags & SeekAbsolute)) {
    if (demuxer->movi_end <= 0 || !index || index->empty()) return -1.0;
    const auto target = std::int64_t(double(demuxer->movi_end) * std::clamp(time, 0.0, 1.0));
    const Tmkv_index* chosen = &index->front();
    const Tmkv_index* best = nullptr;
    for (const Tmkv_index& e : *index)
      if (e.iiFilepos >= target && (!best || e.iiFilepos < best->iiFilepos)) best = &e;
    if (best) chosen = best;
    position = chosen->iiFilepos;
    const std::int64_t ms = std::max<std::int64_t>(std::int64_t(indexSeconds(priv, *chosen) * 1000.0), 0);
    setSkips(ms, true);
  } else {
    const std::int64_t T = std::max<std::int64_t>(std::int64_t(std::nearbyint(time * 1000.0)), 0);
    // Past the end nothing is left to play.
    if (priv->duration_s > 0 && double(T) / 1000.0 >= priv->duration_s) {
      setSkips(0, false);
      priv->cluster_size = priv->blockgroup_size = 0;
      StreamSeek(s, s->GetSize());
      return priv->duration_s;
    }
    // Pictures restart at the first key frame from the target; when the cues list none after it
    // (the last group of pictures), at the key frame the seek lands on before it.
    std::int64_t skipTo = T;
    if (index && !index->empty()) {
      const Tmkv_index& e = nearestEntry(priv, *index, priv->first_tc + T);
      priv->last_pts = std::max(indexSeconds(priv, e), 0.0);
      position = e.iiFilepos;
      const bool keyAfter = std::any_of(index->begin(), index->end(), [&](const Tmkv_index& k) {
        return indexSeconds(priv, k) * 1000.0 >= double(T);
      });
      if (!keyAfter) {
        const Tmkv_index* before = &index->front();
        for (const Tmkv_index& k : *index)
          if (indexSeconds(priv, k) * 1000.0 <= double(T) && k.iiTimecode >= before->iiTimecode) before = &k;
        priv->last_pts = std::max(indexSeconds(priv, *before), 0.0);
        position = before->iiFilepos;
        skipTo = std::int64_t(std::nearbyint(priv->last_pts * 1000.0)) - 1;
      }
    } else {
      priv->last_pts = 0;
      const auto& list = MkvRoot(priv)->cluster_positions;
      const double seconds = double(T) / 1000.0;
      std::int64_t lo = 0, hi = std::int64_t(list.size()) - 1, mid = 0;
      while (lo <= hi) {
        mid = (lo + hi) / 2;
        if (list[std::size_t(mid)].pts == seconds) break;
        if (seconds <= list[std::size_t(mid)].pts)
          hi = mid - 1;
        else
          lo = mid + 1;
      }
      for (std::int64_t i = std::max<std::int64_t>(mid - 1, 0); i <= mid + 1 && i < std::int64_t(list.size()); ++i) {
        if (list[std::size_t(i)].pts >= seconds) {
          position = list[std::size_t(i)].pos;
          priv->last_pts = list[std::size_t(i)].pts;
          break;
        }
      }
      if (position < 0) position = scanForward(demuxer, T);
    }
    setSkips(std::max<std::int64_t>(skipTo, 0), true);
  }
  priv->cluster_size = priv->blockgroup_size = 0;
  post_mkv_subtitles_in_force(demuxer, std::max<std::int64_t>(priv->skip_to_timecode, std::llround(priv->last_pts * 1000.0)), position);
  if (!StreamSeek(s, position)) return -1.0;
  if (!(time > 0)) QueueMkvVorbisHeaders(demuxer);
  mkv_demux_fill_buffer(demuxer, nullptr);
  return priv->last_pts;
}

void mkv_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t base) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  if (!priv || !list || !demuxer->video) return;
  const std::int32_t id = demuxer->video->id;
  if (id < 0 || id >= Tmkv_priv::IndexedTracks) return;
  const auto& index = MkvRoot(priv)->indexes[std::size_t(id)];
  list->SetCapacity(std::int32_t(std::min<std::int64_t>(std::int64_t(list->Capacity()) + std::int64_t(index.size()),
                                                        TInt64List::MaxListSize)));
  // In the packets' time: from the first cluster on.
  for (const Tmkv_index& e : index)
    list->Add(ClampedCast<std::int64_t>(std::nearbyint(double(e.iiTimecode) * double(priv->tc_scale) / 100.0) - double(priv->first_tc) * 10000.0) + base);
}

std::int32_t mkv_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  if (!priv || cmd != DemuxCtrlTimeLength) return DemuxCtrlNotImplemented;
  if (arg) *static_cast<double*>(arg) = priv->duration_s;
  return priv->duration_s != 0 ? DemuxCtrlExact : DemuxCtrlUnknown;
}

void mkv_demux_close(Tdemuxer* demuxer) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  if (!priv) return;
  if (!priv->owner) {
    FreeMkvTracks(priv->tracks);
    release_mkv_attachments(priv);
  }
  delete priv;
  demuxer->priv = nullptr;
}

void mkv_demux_clone(Tdemuxer* copy) {
  Tmkv_priv* original = MkvPriv(copy);
  if (!original) return;
  auto* priv = new Tmkv_priv();
  // Only the reading state is the copy's own; what it shares stays with the first state.
  priv->owner = MkvRoot(original);
  priv->segment_start = original->segment_start;
  priv->duration_s = original->duration_s;
  priv->duration = original->duration;
  priv->tc_scale = original->tc_scale;
  priv->first_tc = original->first_tc;
  priv->has_first_tc = original->has_first_tc;
  copy->priv = priv;
}
