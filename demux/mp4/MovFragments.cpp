// Movie fragments: each `moof` after the movie atom adds runs of samples (`trun`) to its tracks,
// with the defaults of `tfhd` and `trex` and the start time of `tfdt`.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/Stream.h"
#include <algorithm>

namespace {

// tfhd flags
constexpr std::uint32_t kBaseOffset = 0x1, kDescription = 0x2, kDuration = 0x8, kSize = 0x10, kFlags = 0x20,
                        kBaseIsMoof = 0x20000;
// trun flags
constexpr std::uint32_t kDataOffset = 0x1, kFirstFlags = 0x4, kSampleDuration = 0x100, kSampleSize = 0x200,
                        kSampleFlags = 0x400, kSampleCto = 0x800;
// sample flags: not a sync sample
constexpr std::uint32_t kNonSync = 0x10000;
// Top-level atoms walked at most: a fragment a second for more than a day.
constexpr std::int32_t kMaxTopAtoms = 1 << 17;

struct TFragmentTrack {
  Tmov_track* track = nullptr;
  Tmov_trex defaults;
  std::int64_t next_time = 0;  // decoding time after the last sample read (track units)
  std::uint32_t first_duration = 0;  // of the first fragment sample
};

std::uint32_t trackIdOf(const Tmov_track* t) {
  const auto& d = t->tkhd_data;
  const std::size_t at = !d.empty() && d[0] == 1 ? 20 : 12;
  return d.size() >= at + 4 ? ReadDwordBE(d.data(), std::int32_t(at)) : 0;
}

struct TFragmentReader {
  TStream* s;
  std::int64_t fileSize;
  std::vector<TFragmentTrack> tracks;

  TFragmentTrack* find(std::uint32_t id) {
    for (TFragmentTrack& f : tracks)
      if (f.defaults.track_id == id) return &f;
    return nullptr;
  }

  // One `trun` of the track; dataPos is where its data starts when it names no offset, and is
  // left at the end of its data.
  void readRun(TFragmentTrack& f, std::int64_t end, std::int64_t base, std::int64_t& dataPos, std::uint32_t duration,
               std::uint32_t size, std::uint32_t flags) {
    Tmov_track* t = f.track;
    const std::uint32_t vf = StreamReadDwordBE(s);
    const std::uint32_t runFlags = vf & 0xFFFFFF;
    const bool signedCto = (vf >> 24) >= 1;
    const std::uint32_t count = StreamReadDwordBE(s);
    if (runFlags & kDataOffset) dataPos = base + std::int32_t(StreamReadDwordBE(s));
    const std::uint32_t firstFlags = (runFlags & kFirstFlags) ? StreamReadDwordBE(s) : flags;
    const int perSample = 4 * (((runFlags & kSampleDuration) != 0) + ((runFlags & kSampleSize) != 0) +
                               ((runFlags & kSampleFlags) != 0) + ((runFlags & kSampleCto) != 0));
    std::int64_t n = count;
    if (perSample > 0) n = std::min<std::int64_t>(n, (end - StreamTell(s)) / perSample);
    n = std::min<std::int64_t>(n, MovMaxSamples - std::int64_t(t->samples.size()));
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint32_t d = (runFlags & kSampleDuration) ? StreamReadDwordBE(s) : duration;
      const std::uint32_t bytes = (runFlags & kSampleSize) ? StreamReadDwordBE(s) : size;
      const std::uint32_t sf = (runFlags & kSampleFlags) ? StreamReadDwordBE(s) : (i == 0 ? firstFlags : flags);
      std::int64_t cto = 0;
      if (runFlags & kSampleCto) {
        const std::uint32_t v = StreamReadDwordBE(s);
        cto = signedCto ? std::int64_t(std::int32_t(v)) : std::int64_t(v);
      }
      if (!(sf & kNonSync) && t->track_type == MovTrackVideo && t->samples.size() < std::size_t(INT32_MAX))
        t->sync_samples.push_back(std::int32_t(t->samples.size()));
      t->samples.push_back(Tmov_sample{f.next_time + cto, bytes, dataPos});
      if (f.first_duration == 0) f.first_duration = d;
      f.next_time += d;
      dataPos += bytes;
    }
    t->length = std::max(t->length, f.next_time);
  }

  void readTrackFragment(std::int64_t moofStart, std::int64_t end, std::int64_t& nextBase) {
    TFragmentTrack* f = nullptr;
    std::int64_t base = nextBase, dataPos = nextBase;
    std::uint32_t duration = 0, size = 0, flags = 0;
    const bool whole = MovForEachChild(s, end, [&](std::uint32_t type, std::int64_t at, std::int64_t atomSize) {
      if (type == MovFourCC("tfhd")) {
        const std::uint32_t tf = StreamReadDwordBE(s) & 0xFFFFFF;
        f = find(StreamReadDwordBE(s));
        if (!f) return false;  // a track the movie does not have
        duration = f->defaults.duration;
        size = f->defaults.size;
        flags = f->defaults.flags;
        if (tf & kBaseOffset) base = std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull);
        else if (tf & kBaseIsMoof) base = moofStart;
        if (tf & kDescription) StreamReadDwordBE(s);
        if (tf & kDuration) duration = StreamReadDwordBE(s);
        if (tf & kSize) size = StreamReadDwordBE(s);
        if (tf & kFlags) flags = StreamReadDwordBE(s);
        dataPos = base;
      } else if (type == MovFourCC("tfdt") && f) {
        const bool wide = (StreamReadDwordBE(s) >> 24) == 1;
        f->next_time = wide ? std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull) : std::int64_t(StreamReadDwordBE(s));
      } else if (type == MovFourCC("trun") && f) {
        readRun(*f, at + atomSize, base, dataPos, duration, size, flags);
      }
      return true;
    });
    if (whole) nextBase = dataPos;
  }

  void readFragment(std::int64_t moofStart, std::int64_t end) {
    // Without an explicit base, the first track's data is counted from the fragment's start and
    // each later one's from where the previous one's ended.
    std::int64_t nextBase = moofStart;
    MovForEachChild(s, end, [&](std::uint32_t type, std::int64_t at, std::int64_t atomSize) {
      if (type == MovFourCC("traf")) readTrackFragment(moofStart, at + atomSize, nextBase);
      return true;
    });
  }
};

}  // namespace

void read_mov_fragments(Tdemuxer* demuxer) {
  Tmov_priv* priv = MovPriv(demuxer);
  TFragmentReader r{demuxer->stream, priv->file_size, {}};
  for (std::int32_t i = 0; i < priv->track_count; ++i) {
    Tmov_track* t = priv->tracks[std::size_t(i)];
    // Fragments add samples to tracks read sample by sample; a track in chunk mode keeps its chunks.
    if (!t || t->failed || t->sample_size != 0) continue;
    TFragmentTrack f;
    f.track = t;
    f.defaults.track_id = trackIdOf(t);
    for (const Tmov_trex& x : priv->trex)
      if (x.track_id == f.defaults.track_id) f.defaults = x;
    // Samples of the movie atom come first; a fragment without `tfdt` goes on after them.
    if (!t->samples.empty()) {
      const auto& tts = t->time_to_sample;
      std::int64_t total = 0;
      for (const auto& e : tts) total += std::int64_t(e.num) * e.dur;
      f.next_time = total;
    }
    r.tracks.push_back(f);
  }
  if (r.tracks.empty()) return;
  std::vector<std::size_t> before;
  for (const TFragmentTrack& f : r.tracks) before.push_back(f.track->samples.size());
  std::int64_t p = 0;
  for (std::int32_t n = 0; n < kMaxTopAtoms; ++n) {
    if (r.fileSize > 0 && p + 8 > r.fileSize) break;
    if (!StreamSeek(r.s, p)) break;
    std::int64_t size = StreamReadDwordBE(r.s);
    const std::uint32_t type = StreamReadDwordLE(r.s);
    std::int64_t header = 8;
    if (size == 1) {
      size = std::int64_t(StreamReadQwordBE(r.s) & 0x7FFFFFFFFFFFFFFFull);
      header = 16;
    } else if (size == 0 && r.fileSize > 0) {
      size = r.fileSize - p;
    }
    if (size < header || StreamEof(r.s)) break;
    const std::int64_t end = r.fileSize > 0 ? std::min(p + size, r.fileSize) : p + size;
    if (type == MovFourCC("moof")) r.readFragment(p, end);
    p += size;
  }
  for (std::size_t k = 0; k < r.tracks.size(); ++k) {
    Tmov_track* t = r.tracks[k].track;
    if (t->samples.size() == before[k]) continue;
    if (!t->edit_list.empty()) MovApplyEdits(t, priv->timescale);
    // A movie atom without samples gave the picture no rate: the fragments have it.
    Tdemux_video_header* sh = t->track_type == MovTrackVideo ? demuxer->v_streams[t->id] : nullptr;
    if (sh && t->time_to_sample.empty() && r.tracks[k].first_duration > 0) {
      sh->fps = double(t->timescale) / r.tracks[k].first_duration;
      sh->frametime = 1.0 / sh->fps;
    }
  }
}
