// After a seek, the subtitles already showing at the new place: the reading from there on meets
// only what starts after it, so the blocks in force are found and posted at the seek.
#include "demux/common/ClampedCast.h"
#include "demux/mkv/MkvInternal.h"
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace {

// How far back a block in force is looked for where no cue says how long it lasts (or where it
// is): a text cue that began longer ago than this is not found.
constexpr std::int64_t kLookBackMs = 30000;
// The most Clusters the cues may send a seek to (the nearest before the target are kept): a
// crafted index that calls every cue in force costs no more.
constexpr std::size_t kMaxCueClusters = 256;

bool isPicture(const Tmkv_track* t) { return t->subtitle_type == stVOBSUB || t->subtitle_type == stHDMVSUB; }

std::int64_t unitsToMs(const Tmkv_priv* priv, std::int64_t units) {
  return ClampedCast<std::int64_t>(double(units) * double(priv->tc_scale) / 1e6);
}
std::int64_t cueMs(const Tmkv_priv* priv, const Tmkv_index& e) { return unitsToMs(priv, e.iiTimecode) - priv->first_tc; }

// The last Cluster known to start at or before ms, from every track's cues and the clusters seen;
// the first Cluster when none is.
std::int64_t clusterAtOrBefore(const Tdemuxer* demuxer, std::int64_t ms) {
  const Tmkv_priv* priv = MkvPriv(demuxer);
  const Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  std::int64_t best = demuxer->movi_start, bestMs = -1;
  auto consider = [&](std::int64_t pos, std::int64_t at) {
    if (at <= ms && at >= bestMs && pos >= best) best = pos, bestMs = at;
  };
  for (const auto& index : root->indexes)
    for (const Tmkv_index& e : index) consider(e.iiFilepos, cueMs(priv, e));
  for (const Tcluster_pos& c : root->cluster_positions) consider(c.pos, ClampedCast<std::int64_t>(c.pts * 1000.0));
  return best;
}

// Of a track's blocks that started at or before from (by position), those still showing: a
// picture until the next one replaces it, a text cue until its end (or, without one, until the next).
std::vector<const TMkvBlockAt*> inForce(const Tmkv_track* t, const std::map<std::int64_t, TMkvBlockAt>& blocks,
                                        std::int64_t from) {
  const TMkvBlockAt* last = nullptr;
  for (const auto& [pos, b] : blocks)
    if (!last || b.ms >= last->ms) last = &b;
  std::vector<const TMkvBlockAt*> shown;
  for (const auto& [pos, b] : blocks) {
    const bool ends = !isPicture(t) && b.duration > 0.01;
    if (ends ? double(b.ms) + b.duration * 1000.0 > double(from) : &b == last) shown.push_back(&b);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const TMkvBlockAt* a, const TMkvBlockAt* b) { return a->ms < b->ms; });
  return shown;
}

}  // namespace

void post_mkv_subtitles_in_force(Tdemuxer* demuxer, std::int64_t from, std::int64_t readFrom) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  Tmkv_priv* root = MkvRoot(priv);
  // From the start the reading meets everything itself.
  if (!priv || !root || from <= 0) return;
  // The Clusters that may hold a block in force, through each track's cues: the last cue that
  // started, and for text every cue that may not have ended. A track without cues has its
  // Clusters walked from as far back as a text cue is looked for.
  std::set<std::int64_t> tracks, clusters;
  bool walk = false;
  for (std::int64_t tnum = 0; tnum < Tdemuxer::MaxStreamIds; ++tnum) {
    const Tmkv_track* t = demuxer->s_streams[tnum] ? FindMkvTrack(priv, tnum) : nullptr;
    if (!t) continue;
    tracks.insert(tnum);
    const std::vector<Tmkv_index>* index = tnum < Tmkv_priv::IndexedTracks ? &root->indexes[std::size_t(tnum)] : nullptr;
    if (!index || index->empty()) {
      walk = true;
      continue;
    }
    const Tmkv_index* last = nullptr;
    for (const Tmkv_index& e : *index) {
      const std::int64_t ms = cueMs(priv, e);
      if (ms > from) continue;
      if (!last || e.iiTimecode >= last->iiTimecode) last = &e;
      const bool mayShow = e.iiDuration >= 0 ? ms + unitsToMs(priv, e.iiDuration) > from : ms >= from - kLookBackMs;
      if (!isPicture(t) && mayShow) clusters.insert(e.iiFilepos);
    }
    if (last) clusters.insert(last->iiFilepos);
  }
  while (clusters.size() > kMaxCueClusters) clusters.erase(clusters.begin());
  std::map<std::int64_t, std::map<std::int64_t, TMkvBlockAt>> found;  // track, block position
  auto keep = [&](const TMkvBlockAt& b) {
    if (tracks.count(b.track) && b.ms <= from) found[b.track][b.element.start] = b;
  };
  if (walk) walk_mkv_clusters(demuxer, clusterAtOrBefore(demuxer, from - kLookBackMs), from, keep);
  for (const std::int64_t c : clusters) walk_mkv_clusters(demuxer, c, std::numeric_limits<std::int64_t>::min(), keep);
  for (const auto& [tnum, blocks] : found) {
    for (const TMkvBlockAt* b : inForce(FindMkvTrack(priv, tnum), blocks, from)) {
      // The reading from readFrom on posts what starts from the skip time itself.
      if (b->element.start >= readFrom && b->ms >= priv->skip_to_timecode) continue;
      const std::pair<std::int64_t, std::int64_t> key{tnum, b->element.start};
      if (demuxer->s_streams[tnum]->inited && priv->posted_in_force.count(key)) continue;
      if (handle_mkv_block_at(demuxer, *b)) priv->posted_in_force.insert(key);
    }
  }
}
