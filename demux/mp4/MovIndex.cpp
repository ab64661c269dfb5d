// Expanding a track's sample tables into one flat index, and finding times in it.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// a × b ÷ c in 64 bits; false on overflow (c > 0).
bool mulDiv(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t& out) {
  std::int64_t product;
  if (c <= 0 || __builtin_mul_overflow(a, b, &product)) return false;
  out = product / c;
  return true;
}

}  // namespace

void MovApplyEdits(Tmov_track* t, std::int32_t movieTimescale) {
  t->edits = t->edit_list;
  t->edit_pos = 0;
  std::int64_t frame = 0, elapsed = 0;
  const auto count = std::int64_t(t->samples.size());
  for (Tmov_edit& e : t->edits) {
    e.start_frame = frame;
    e.frames = 0;
    e.pts_offset = 0;
    std::int64_t shifted = 0, span = 0;
    if (!mulDiv(elapsed, t->timescale, movieTimescale, shifted) ||
        !mulDiv(e.dur, t->timescale, movieTimescale, span) || __builtin_add_overflow(elapsed, e.dur, &elapsed)) {
      t->edits.clear();
      return;
    }
    // An empty edit plays nothing for its duration: what follows starts that much later.
    if (e.media_time < 0) continue;
    std::int64_t s0 = 0;
    while (s0 < count && t->samples[std::size_t(s0)].time < e.media_time) ++s0;
    // Sound starts with the frame that holds the edit's first sample: its samples before it
    // are cut by the decoder.
    if (t->track_type == MovTrackAudio && s0 > 0 && (s0 == count || t->samples[std::size_t(s0)].time > e.media_time)) --s0;
    if (s0 >= count) continue;
    // A picture edit starts at the earliest presentation time it reaches; with reordered
    // frames that need not be the first such sample in decoding order. A sound edit starts
    // inside a frame (the encoder's priming samples), at its media time exactly.
    std::int64_t startTime = t->samples[std::size_t(s0)].time;
    if (t->track_type == MovTrackAudio) startTime = e.media_time;
    for (std::int64_t k = s0 + 1; k < count && t->track_type != MovTrackAudio; ++k) {
      const std::int64_t tk = t->samples[std::size_t(k)].time;
      if (tk >= e.media_time && tk < startTime) startTime = tk;
    }
    e.pts_offset = shifted - startTime;
    std::int64_t endTime = 0;
    if (__builtin_add_overflow(e.media_time, span, &endTime)) endTime = INT64_MAX;
    std::int64_t s1 = s0;
    while (s1 < count && t->samples[std::size_t(s1)].time <= endTime) ++s1;
    e.frames = s1 - s0;
    frame += e.frames;
  }
  // Their delay is in the offsets of the edits after them; they play no frames themselves.
  std::erase_if(t->edits, [](const Tmov_edit& e) { return e.media_time < 0; });
}

void build_mov_track_index(Tdemuxer* demuxer, Tmov_track* t, std::int32_t movieTimescale) {
  const auto chunkCount = std::int64_t(t->chunks.size());
  // 1. Samples per chunk from the chunk map, last entry first.
  std::int64_t last = chunkCount;
  for (auto e = t->chunk_map.rbegin(); e != t->chunk_map.rend(); ++e) {
    for (std::int64_t j = std::max<std::int64_t>(e->first, 0); j < last; ++j) {
      t->chunks[std::size_t(j)].desc = e->sdid;
      t->chunks[std::size_t(j)].size = e->spc;
    }
    last = std::min(e->first, last);
  }
  // 2.-3. First sample of each chunk; total samples.
  std::int64_t s = 0;
  for (Tmov_chunk& c : t->chunks) {
    c.sample = s;
    s += c.size;
  }
  std::int64_t timed = 0;
  for (const auto& e : t->time_to_sample) timed += e.num;
  s = std::max(s, timed);

  const std::int64_t fileSize = demuxer->stream ? demuxer->stream->GetSize() : 0;
  // 4. Fixed-size frames of a video or other non-audio track are read one per sample.
  if (s >= 1 && t->samples.empty() && t->track_type != MovTrackAudio) {
    std::int64_t n = std::min(s, MovMaxSamples);
    if (t->sample_size > 0 && fileSize > 0) n = std::min(n, fileSize / t->sample_size + 1);
    t->samples.assign(std::size_t(std::max<std::int64_t>(n, 0)), Tmov_sample{0, std::uint32_t(t->sample_size), 0});
    t->sample_size = 0;
  }
  // 5. Chunk mode.
  if (t->samples.empty()) {
    const auto& tts = t->time_to_sample;
    if (tts.size() == 1 || (tts.size() == 2 && tts[1].num == 1)) t->sample_duration = std::int32_t(tts[0].dur);
    // One edit that plays media (after empty ones): its start is the track's time 0.
    std::int64_t offset = 0, playing = 0;
    for (const Tmov_edit& e : t->edit_list) {
      std::int64_t span = 0;
      if (e.media_time >= 0) {
        if (playing++ == 0) offset -= e.media_time;
      } else if (playing == 0 && mulDiv(e.dur, t->timescale, movieTimescale, span)) {
        offset += span;
      }
    }
    t->chunk_time_offset = playing == 1 ? offset : 0;
    if (t->track_type == MovTrackAudio && t->sample_size > 0 && t->chunks.size() == 1) {
      const Tmov_chunk big = t->chunks[0];
      std::int64_t n = std::min<std::int64_t>(big.size, MovMaxSamples);
      if (fileSize > 0) n = std::min(n, fileSize / t->sample_size + 1);
      // PCM (a sample per frame) is cut into 20 ms blocks, other fixed-size samples one by one.
      const std::int64_t group = t->sample_duration == 1 && t->timescale >= 100 ? t->timescale / 50 : 1;
      const std::int64_t cuts = (n + group - 1) / group;
      t->chunks.resize(std::size_t(cuts));
      for (std::int64_t k = 0; k < cuts; ++k) {
        const std::int64_t first = k * group;
        t->chunks[std::size_t(k)] =
            Tmov_chunk{first, std::uint32_t(std::min(group, n - first)), 0, big.pos + first * t->sample_size};
      }
      t->cut_sample_bytes = t->sample_size;
      t->sample_size = 1;
    }
    return;
  }
  // 6. Times. Samples the time table counts beyond the size table would carry no data and
  // are not made.
  const auto count = std::int64_t(t->samples.size());
  std::int64_t i = 0, time = 0;
  for (const auto& e : t->time_to_sample) {
    for (std::uint32_t k = 0; k < e.num && i < count; ++k, ++i) {
      t->samples[std::size_t(i)].time = time;
      time += e.dur;
    }
    if (i >= count) break;
  }
  // 7. Composition offsets.
  if (t->comp_offsets.size() >= 2) {
    i = 0;
    for (const auto& e : t->comp_offsets) {
      for (std::uint32_t k = 0; k < e.count && i < count; ++k, ++i) t->samples[std::size_t(i)].time += e.offset;
      if (i >= count) break;
    }
  }
  // 8. File positions.
  i = 0;
  for (const Tmov_chunk& c : t->chunks) {
    std::int64_t pos = c.pos;
    for (std::uint32_t k = 0; k < c.size && i < count; ++k, ++i) {
      t->samples[std::size_t(i)].pos = pos;
      pos += t->samples[std::size_t(i)].size;
    }
    if (i >= count) break;
  }
  // 9. Edits.
  if (!t->edit_list.empty()) MovApplyEdits(t, movieTimescale);
}

std::int32_t MovEditOfFrame(const Tmov_track* t, std::int64_t f) {
  std::int32_t k = 0;
  while (k + 1 < std::int32_t(t->edits.size()) && t->edits[std::size_t(k + 1)].start_frame <= f) ++k;
  return k;
}

std::optional<double> seek_mov_track(Tmov_track* t, std::int32_t flags, double time) {
  double target = (flags & SeekFraction) ? time * double(t->length) : time * t->timescale;
  if (!(target > 0)) target = 0;
  // The start is the first sample (the first key frame), never a later key frame that happens
  // to lie nearer to 0 than one far in front of the edit: that would lose the frames between.
  const bool toStart = MovSeeksToStart(flags, time);
  if (!t->samples.empty() || t->sample_size == 0) {
    const auto count = std::int64_t(t->samples.size());
    if (count == 0) return std::nullopt;
    if (!(flags & SeekAbsolute) && t->pos >= 0 && t->pos < count) target += double(t->samples[std::size_t(t->pos)].time);
    const auto T = std::int64_t(std::min(target, 9.0e18));
    auto sampleTime = [t](std::int64_t k) { return t->samples[std::size_t(k)].time; };
    // Sync samples that point outside the samples are left out of the search.
    std::vector<std::int32_t> sync;
    sync.reserve(t->sync_samples.size());
    for (std::int32_t f : t->sync_samples)
      if (f >= 0 && f < count) sync.push_back(f);
    const bool edited = !t->edits.empty() && t->track_type != MovTrackGeneric;
    const int mode = !edited ? 0 : (t->edits.size() == 1 && t->edits[0].start_frame <= 0 ? 1 : 2);
    // Maps a frame number to the sample it plays and its presentation time, as the reader does.
    auto mapped = [&](std::int64_t f, std::int64_t& frame) {
      std::int64_t offset = edited ? t->edits[0].pts_offset : 0;
      frame = f;
      if (mode == 2) {
        const Tmov_edit& e = t->edits[std::size_t(MovEditOfFrame(t, f))];
        frame = f - e.start_frame;
        offset = e.pts_offset;
      }
      if (frame < 0 || frame >= count) frame = f;
      return sampleTime(frame) + offset;
    };
    // Past the last sample's end: nothing is left to play.
    if (!toStart) {
      std::int64_t frame = 0;
      const std::int64_t last = mapped(count - 1, frame);
      const std::int64_t step = count > 1 ? sampleTime(count - 1) - sampleTime(count - 2) : 0;
      if (T > last + std::max<std::int64_t>(step, 0)) {
        t->pos = count;
        return target / t->timescale;
      }
    }
    if (sync.size() < 4) {
      // Sound plays every sample where its edit puts it; pictures are found by their sample times.
      std::int64_t lo = 0, hi = count - 1, mid = 0, frame = 0;
      auto timeOf = [&](std::int64_t k) {
        return t->track_type == MovTrackAudio ? mapped(k, frame) : sampleTime(k);
      };
      while (!toStart && lo <= hi) {
        mid = (lo + hi) / 2;
        if (timeOf(mid) == T) break;
        if (timeOf(mid) < T)
          lo = mid + 1;
        else
          hi = mid - 1;
      }
      if (mid > 0 && T < timeOf(mid)) --mid;
      // A picture is decodable from a sync sample only: the one at or before the sample found
      // (the first sample when the table lists none before it).
      if (t->track_type != MovTrackAudio && !t->sync_samples.empty()) {
        std::int64_t key = 0;
        for (std::int32_t f : sync)
          if (f <= mid) key = std::max<std::int64_t>(key, f);
        // Reached is the time the key frame plays at, as for the sync-sample search below.
        const std::int64_t tm = mapped(key, frame);
        t->pos = frame;
        return double(tm) / t->timescale;
      }
      t->pos = mid;
      return double(timeOf(mid)) / t->timescale;
    }
    std::int64_t lo = 0, hi = std::int64_t(sync.size()) - 1, mid = 0, frame = 0;
    if (toStart) {
      const std::int64_t tm = mapped(sync.front(), frame);
      t->pos = frame;
      return double(tm) / t->timescale;
    }
    while (lo <= hi) {
      mid = (lo + hi) / 2;
      const std::int64_t tm = mapped(sync[std::size_t(mid)], frame);
      if (tm == T) {
        t->pos = frame;
        return double(tm) / t->timescale;
      }
      if (tm >= T)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    std::int64_t best = -1, bestTime = 0, bestFrame = 0;
    const std::int64_t from = std::max<std::int64_t>(mid - 1, 0);
    const std::int64_t to = std::min<std::int64_t>(mid + 1, std::int64_t(sync.size()) - 1);
    for (std::int64_t k = from; k <= to; ++k) {
      const std::int64_t tm = mapped(sync[std::size_t(k)], frame);
      if (best < 0 || std::llabs(T - tm) <= std::llabs(T - bestTime)) {
        best = k;
        bestTime = tm;
        bestFrame = frame;
      } else {
        break;
      }
    }
    t->pos = bestFrame;
    return double(bestTime) / t->timescale;
  }
  // Chunk mode.
  if (t->chunks.empty()) return std::nullopt;
  if (flags & SeekAbsolute) target = std::max(0.0, target - double(t->chunk_time_offset));
  std::uint64_t n = t->sample_duration > 0 && !toStart ? std::uint64_t(target / t->sample_duration) : 0;
  if (!(flags & SeekAbsolute) && t->pos >= 0 && t->pos < std::int64_t(t->chunks.size()))
    n += std::uint64_t(t->chunks[std::size_t(t->pos)].sample);
  const auto it = std::lower_bound(t->chunks.begin(), t->chunks.end(), n,
                                   [](const Tmov_chunk& c, std::uint64_t v) { return std::uint64_t(c.sample) < v; });
  if (it == t->chunks.end()) return std::nullopt;
  t->pos = it - t->chunks.begin();
  return (double(it->sample) * t->sample_duration + double(t->chunk_time_offset)) / t->timescale;
}

std::vector<std::uint8_t> MovReadFirstData(Tdemuxer* demuxer, const Tmov_track* t, std::int64_t cap) {
  std::vector<std::uint8_t> data;
  TStream* s = demuxer->stream;
  std::int64_t pos = 0, len = 0;
  if (t->sample_size != 0 && !t->chunks.empty()) {
    pos = t->chunks[0].pos;
    len = std::int64_t(t->chunks[0].size) * t->sample_size;
  } else if (!t->samples.empty()) {
    pos = t->samples[0].pos;
    len = t->samples[0].size;
  } else {
    return data;
  }
  len = std::min(len, cap);
  if (len <= 0) return data;
  const std::int64_t saved = StreamTell(s);
  if (StreamSeek(s, pos)) {
    data.resize(std::size_t(len));
    data.resize(std::size_t(std::max(StreamRead(s, data.data(), std::int32_t(len)), 0)));
  }
  StreamSeek(s, saved);
  return data;
}
