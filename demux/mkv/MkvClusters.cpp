// Reading the file forward: the scan to the next acceptable element, the nesting rules of
// clusters and block groups, lacing, and one block's packets.
#include "demux/common/ClampedCast.h"
#include "demux/common/StreamReaders.h"
#include "demux/mkv/MkvInternal.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include "demux/common/XiphLacing.h"

namespace {

// Sorted during constant evaluation, so the ids can be listed in any order and find_mkv_element
// can still use a binary search. When an id is added, raise both array sizes: a size larger than
// the list would leave zero entries, and id 0 would then count as known.
constexpr std::array<std::uint32_t, 47> kKnownIds = [] {
  std::array<std::uint32_t, 47> ids = {
      0xEC,     0xBF,       0x18538067, 0x114D9B74, 0x1549A966, 0x73A4,   0x7384,   0x3CB923,   0x3C83AB, 0x3EB923,
      0x3E83BB, 0x4444,     0x6924,     0x69FC,     0x69BF,     0x69A5,   0x2AD7B1, 0x4489,     0x4461,   0x7BA9,
      0x4D80,   0x5741,     0x1F43B675, 0xE7,       0x5854,     0x58D7,   0xA7,     0xAB,       0xA3,     0xA0,
      0xA1,     0x75A1,     0xA6,       0xEE,       0xA5,       0x9B,     0xFA,     0xFB,       0xA4,     0x8E,
      0xE8,     0xCC,       0x1654AE6B, 0x1C53BB6B, 0x1941A469, 0x1043A770, 0x1254C367};
  std::sort(ids.begin(), ids.end());
  return ids;
}();

// Ids that end a Cluster of unknown size.
bool isTopLevel(std::uint32_t id) {
  switch (id) {
    case mkv::Cluster: case mkv::SeekHead: case mkv::Info: case mkv::Tracks: case mkv::Cues:
    case mkv::Attachments: case mkv::Chapters: case mkv::Tags: return true;
    default: return false;
  }
}

// A known id at p followed by a nonzero byte (where a size starts): its length, else 0.
std::int32_t knownIdAt(const std::uint8_t* p, std::int64_t avail, std::uint32_t& id) {
  // A first byte below 0x10 would mean an id of more than four bytes, which a 32-bit id cannot
  // hold.
  if (avail < 2 || p[0] < 0x10) return 0;
  const std::int32_t n = EbmlVintLength(p[0]);
  if (avail < n + 1) return 0;
  id = 0;
  // The length marker bits stay in the id: the bytes 1F 43 B6 75 have n = 4 and give 0x1F43B675,
  // the form the table holds.
  for (std::int32_t i = 0; i < n; ++i) id = id << 8 | p[i];
  return find_mkv_element(id) && p[n] != 0 ? n : 0;
}

// An element acceptable at p: a known id, a nonzero size byte, a known size (a Cluster may have
// an unknown one) and a body that ends within the stream.
bool candidateAt(const std::uint8_t* p, std::int64_t avail, std::int64_t pos, std::int64_t streamSize, TEbmlElement& e) {
  std::uint32_t id = 0;
  const std::int32_t n = knownIdAt(p, avail, id);
  if (n == 0) return false;
  std::int32_t sl = 0;
  bool unknown = false;
  const std::int64_t size = parse_vint(p + n, avail - n, &sl, &unknown);
  // parse_vint returns EbmlInvalid both for a size that is cut off and for an unknown one; only
  // the flag tells them apart.
  if (size == EbmlInvalid && !unknown) return false;
  e.id = id;
  e.start = pos;
  e.body = pos + n + sl;
  e.unknown = unknown;
  if (unknown) {
    if (id != mkv::Cluster) return false;
    e.size = EbmlInvalid;
    return true;
  }
  // Keeps the sum of body and size below from overflowing.
  if (size >= std::int64_t(1) << 56) return false;
  e.size = size;
  // Without a known stream size the fit cannot be tested and the element is accepted. On false, e
  // may already be partly overwritten, so it means something only after true.
  return streamSize <= 0 || e.body + e.size <= streamSize;
}

constexpr std::int32_t kScanChunk = 4096;
// The longest header candidateAt can meet: four id bytes and eight size bytes.
constexpr std::int32_t kLookahead = 12;

// The next acceptable element from the stream's position; the stream is left at its body.
// False at the end of the stream.
bool resync_mkv_element(Tdemuxer* demuxer, TEbmlElement& e) {
  TStream* s = demuxer->stream;
  const std::int64_t size = demuxer->movi_end;
  std::int64_t pos = StreamTell(s);
  std::uint8_t buf[kScanChunk];
  bool first = true;
  for (;;) {
    if (size > 0 && pos >= size) break;
    // In an undamaged file the next element starts right at pos, so the first read is only 12
    // bytes and tests only offset 0 (12 - 11 = 1). If that fails, whole chunks are read.
    const std::int32_t want = first ? kLookahead : kScanChunk;
    if (!StreamSeek(s, pos)) break;
    const std::int32_t got = StreamRead(s, buf, want);
    if (got <= 0) break;
    const bool last = got < want;
    // The last 11 offsets of a full chunk could hold a cut-off header, so they are left to the
    // next read: 4096 bytes test 4085 offsets and pos moves on by 4085. A short read is the last
    // one, so there every offset is tried.
    const std::int32_t limit = last ? got : got - (kLookahead - 1);
    for (std::int32_t i = 0; i < limit; ++i) {
      if (candidateAt(buf + i, got - i, pos + i, size, e)) {
        StreamSeek(s, e.body);
        return true;
      }
    }
    if (last) break;
    pos += limit;
    first = false;
  }
  // A failed scan leaves the stream at the end, and e is empty except for its start, so nothing of
  // a rejected candidate remains.
  if (size > 0) StreamSeek(s, size);
  e = TEbmlElement{};
  e.start = StreamTell(s);
  return false;
}

// The frames of a block's payload (after track number and timecode): offsets and sizes; false
// when the lacing is refused.
bool parse_mkv_lacing(const std::uint8_t* p, std::int64_t len, std::vector<std::pair<std::int64_t, std::int64_t>>& frames) {
  frames.clear();
  if (len < 1) return false;
  // Bits 1 and 2 of the flags byte choose the lacing: 0 none, 1 Xiph, 2 equal sizes, 3 EBML sizes.
  const std::int32_t lacing = (p[0] >> 1) & 3;
  std::int64_t at = 1;
  if (lacing == 0) {
    frames.emplace_back(at, len - at);
    return true;
  }
  if (at >= len || p[at] == 255) return false;
  // The byte holds the number of frames less one. Only count - 1 sizes are gathered below; the
  // last frame takes whatever is left.
  const std::int32_t count = p[at++] + 1;
  std::vector<std::int64_t> sizes;
  if (lacing == 1) {
    std::int64_t used = 0;
    if (!ReadXiphSizes(p + at, len - at, count - 1, sizes, used)) return false;
    at += used;
  } else if (lacing == 2) {
    // The division may leave a remainder, which goes to the last frame: 10 bytes in 3 frames give
    // 3, 3 and 4.
    sizes.assign(std::size_t(count - 1), (len - at) / count);
  } else {
    std::int64_t size = 0;
    for (std::int32_t i = 0; i + 1 < count; ++i) {
      std::int32_t n = 0;
      // The first size is absolute and the later ones are signed differences from the size before:
      // 8A gives 10, then BD gives 61 - 63 = -2 and so a size of 8.
      const std::int64_t v = i == 0 ? parse_vint(p + at, len - at, &n) : parse_signed_vint(p + at, len - at, &n);
      if (v == EbmlInvalid) return false;
      size = i == 0 ? v : size + v;
      // The running size is checked at each step, since a difference can take it below zero or,
      // added up, far beyond a block.
      if (size < 0 || size > 0xFFFFFFFFll) return false;
      sizes.push_back(size);
      at += n;
    }
  }
  std::int64_t total = 0;
  for (std::int64_t sz : sizes) {
    // Offsets count from p, the flags byte; the caller shifts them to the start of the block. The
    // list may be partly filled when false is returned.
    frames.emplace_back(at + total, sz);
    total += sz;
    if (total > 0xFFFFFFFFll) return false;
  }
  const std::int64_t rest = len - at - total;
  // Sizes that claim more than the payload refuse the whole block. A rest of 0 is allowed and
  // gives an empty last frame.
  if (rest < 0) return false;
  frames.emplace_back(at + total, rest);
  return true;
}

// What the other children of a BlockGroup say about its Block. The defaults also serve a
// SimpleBlock, whose key state comes from its own flags instead.
struct TGroupValues {
  bool hasReference = false;
  bool hasDuration = false;
  std::int64_t duration = 0;  // timecode units
};

bool owns(const Tdemux_stream* ds, std::int64_t tnum) { return ds && ds->id >= 0 && ds->id == tnum; }

// The packet's payload moved to the front of its buffer: the block's one frame as it is.
void keepInPlace(Tdemux_packet* dp, std::int64_t offset, std::int64_t len) {
  // Source and target overlap, hence memmove. The payload now ends earlier than the block did, so
  // the bytes after it still hold old data until they are cleared as padding.
  std::memmove(dp->buffer, dp->buffer + offset, std::size_t(len));
  std::memset(dp->buffer + len, 0, DemuxPacketPadding);
  dp->len = std::int32_t(len);
}

// A block's track number, the length of that number and its time (ms from the first cluster, in
// the current Cluster), from its first len bytes; false when they do not hold them.
bool blockHead(const Tmkv_priv* priv, const std::uint8_t* p, std::int64_t len, std::int64_t& tnum, std::int32_t& n,
               std::int64_t& ms) {
  tnum = parse_vint(p, len, &n);
  // After the track number there must be two timecode bytes and the flags byte, which
  // handle_mkv_block reads without a test of its own.
  if (tnum == EbmlInvalid || len < n + 3) return false;
  // The block's time is signed and relative to its Cluster, so a block can lie before the
  // Cluster's time.
  const auto timecode = std::int16_t(std::uint16_t(p[n] << 8 | p[n + 1]));
  // With tc_scale 1000000, cluster_tc 5000000000, first_tc 1000 and a timecode of -40, this gives
  // 4960 - 1000 = 3960 ms. Times before the first cluster become 0.
  ms = ClampedCast<std::int64_t>((double(timecode) * double(priv->tc_scale) + double(priv->cluster_tc)) / 1e6 - double(priv->first_tc));
  if (ms < 0) ms = 0;
  return true;
}

// 1 when the block gave packets or messages, 0 when it gave none, -1 when a packet could not
// be had. The block packet is taken (queued or freed).
std::int32_t handle_mkv_block(Tdemuxer* demuxer, Tdemux_packet* block, bool simple, const TGroupValues& group) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  const std::uint8_t* p = block->buffer;
  const std::int64_t len = block->len;
  std::int32_t n = 0;
  std::int64_t tnum = 0, ms = 0;
  Tmkv_track* t = blockHead(priv, p, len, tnum, n, ms) ? FindMkvTrack(priv, tnum) : nullptr;
  if (!t) {
    FreeDemuxPacket(block);
    return 0;
  }
  const std::uint8_t flags = p[n + 2];
  std::vector<std::pair<std::int64_t, std::int64_t>> frames;
  if (!parse_mkv_lacing(p + n + 2, len - n - 2, frames)) {
    FreeDemuxPacket(block);
    return 0;
  }
  for (auto& f : frames) f.first += n + 2;
  const double P = double(ms) / 1000.0;
  // A SimpleBlock carries its key flag in the top bit; a block in a group is a key frame when the
  // group names no reference.
  const bool key = simple ? (flags & 0x80) != 0 : !group.hasReference;
  const bool hasReference = simple ? !key : group.hasReference;

  Tdemux_stream* ds = nullptr;
  bool subtitle = false;
  if (owns(demuxer->audio, tnum)) {
    // Audio is held back until a video key frame has cleared skip_to_keyframe in this same
    // function. After that audio_skip drops audio blocks that have a reference, until one is
    // delivered.
    if (priv->skip_to_keyframe || (priv->audio_skip && hasReference)) {
      FreeDemuxPacket(block);
      return 0;
    }
    ds = demuxer->audio;
    if (t->fix_i_bps) {
      if (Tdemux_audio_header* sh = demuxer->a_streams[tnum]) {
        if (group.hasDuration && group.duration > 0) {
          sh->i_bps = std::int32_t(len * 1000 / group.duration);
          t->fix_i_bps = 0;
        } else if (t->qt_last_a_pts == 0 && P != 0) {
          t->qt_last_a_pts = P;
        } else if (P != t->qt_last_a_pts && P > t->qt_last_a_pts) {
          sh->i_bps = std::int32_t(double(len) / (P - t->qt_last_a_pts));
          t->fix_i_bps = 0;
        }
      }
    }
  } else {
    // This limit holds for video and subtitles alike; audio took the branch above and is not
    // tested against it.
    if (ms < priv->skip_to_timecode) {
      FreeDemuxPacket(block);
      return 0;
    }
    if (owns(demuxer->video, tnum)) {
      if (priv->skip_to_keyframe && !key) {
        FreeDemuxPacket(block);
        return 0;
      }
      ds = demuxer->video;
    } else if (tnum < Tdemuxer::MaxStreamIds && demuxer->s_streams[tnum]) {
      subtitle = true;
    } else {
      FreeDemuxPacket(block);
      return 0;
    }
  }

  // Set only for blocks that passed the skips above. mkv_demux_fill_buffer stores last_pts as the
  // time of the next Cluster it meets.
  priv->last_pts = P;
  priv->last_filepos = demuxer->filepos;
  // Seconds between laced frames, with the track's own value first. A group duration of 20 units
  // at tc_scale 1000000 gives 0.02, so with P = 2 the third frame gets 2.04.
  const double D = t->default_duration > 0 ? t->default_duration
                                            : double(group.hasDuration ? group.duration : 0) * double(priv->tc_scale) / 1e9;
  const bool decode = HasMkvEncodings(t, 1);
  std::int32_t result = 1;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::uint8_t* frame = block->buffer + frames[i].first;
    std::int64_t size = frames[i].second;
    std::vector<std::uint8_t> decoded;
    if (decode) {
      // A frame that does not decode is dropped; the rest of the block is read on.
      if (!decode_mkv_content(t, frame, size, 1, decoded)) continue;
      frame = decoded.data();
      size = std::int64_t(decoded.size());
    }
    const double time = P + double(i) * D;
    if (subtitle) {
      Tdemux_sub_header* sh = demuxer->s_streams[tnum];
      const std::int32_t number = SubtitleStreamNumber(demuxer, tnum);
      // The track is announced before its first sample, and inited keeps later blocks from
      // announcing it again.
      if (!sh->inited) {
        sh->inited = 1;
        post_mkv_caption_init(number, t, demuxer);
      }
      post_mkv_caption_sample(number, t, demuxer, frame, size, ClampedCast<std::int64_t>((time + demuxer->diffpos) * 1000.0), D);
      continue;
    }
    Tdemux_packet* dp = nullptr;
    // A lone frame that needs no decoding reuses the block's packet instead of being copied.
    // Clearing block hands the packet over to the stream, so the call after the loop does not free
    // what was just queued.
    if (frames.size() == 1 && !decode) {
      keepInPlace(block, frames[0].first, size);
      dp = block;
      block = nullptr;
    } else {
      // Decoding can enlarge a frame. Clamping to one above the limit keeps a huge size from
      // wrapping in the cast, while the request still exceeds the limit.
      dp = NewDemuxPacket(std::int32_t(std::min<std::int64_t>(size, MaxDemuxPacketLen + 1ll)));
      if (!dp) {
        result = -1;
        break;
      }
      if (size > 0) std::memcpy(dp->buffer, frame, std::size_t(size));
    }
    dp->pts = time;
    dp->pos = demuxer->filepos;
    dp->flags = hasReference ? 0 : 1;
    AddStreamPacket(ds, dp);
  }
  // Freed only after the loop, because the undecoded frames point into its buffer.
  FreeDemuxPacket(block);
  if (result < 0) return result;
  // The skips end only once a block has got this far; clearing skip_to_keyframe here is what lets
  // audio through again.
  if (ds && ds == demuxer->video) {
    priv->skip_to_keyframe = false;
    priv->skip_to_timecode = 0;
  } else if (ds) {
    priv->audio_skip = false;
  }
  return 1;
}

// A block's bytes read into a packet of their own; nil on a short read.
Tdemux_packet* readBlock(Tdemuxer* demuxer, const TEbmlElement& e) {
  // Tested before the size is narrowed to 32 bits for the packet.
  if (e.size > MaxDemuxPacketLen) return nullptr;
  Tdemux_packet* dp = NewDemuxPacket(std::int32_t(e.size));
  if (!dp) return nullptr;
  // The position kept is that of the element's header, not of its body; the packets made from the
  // block take it as their pos. The stream itself must already stand at e.body.
  demuxer->filepos = e.start;
  if (StreamRead(demuxer->stream, dp->buffer, dp->len) != dp->len) {
    FreeDemuxPacket(dp);
    return nullptr;
  }
  return dp;
}

// Confirms a small element by what follows it: bytes misread as an element inside damage are
// seldom followed by a known id. The peek leaves the stream where it was.
bool knownOrEnd(Tdemuxer* demuxer) {
  TStream* s = demuxer->stream;
  return is_known_mkv_element_at(s) || (demuxer->movi_end > 0 && StreamTell(s) >= demuxer->movi_end);
}

// A value that must not exceed the segment's duration (none is tested without a Duration; the
// first cluster's time counts in, for files whose times do not start at 0).
bool withinDuration(const Tmkv_priv* priv, std::int64_t value) {
  if (priv->duration <= 0) return true;
  // first_tc is in ms and is turned into timecode units: 2000 ms at tc_scale 1000000 are 2000
  // units, so a duration of 60000 admits values up to 62000. Negative values pass.
  const double firstUnits = double(priv->first_tc) * 1e6 / double(std::max<std::int64_t>(priv->tc_scale, 1));
  return double(value) <= double(priv->duration) + firstUnits;
}

}  // namespace

// Walks the Cluster's children up to its Timecode. When there is none, found and invalid both stay
// false; invalid is set only for a Timecode whose value could not be read.
TMkvClusterTime read_mkv_cluster_time(TStream* s, std::int64_t end) {
  TMkvClusterTime r;
  while (EbmlTell(s) < end) {
    TEbmlElement c;
    if (!read_ebml_element_header(s, c) || c.size == EbmlInvalid) break;
    if (c.id == mkv::Timecode) {
      r.found = EbmlUint(s, c.size, r.value);
      r.invalid = !r.found;
      break;
    }
    if (!EbmlSeek(s, c.end())) break;
  }
  return r;
}

bool find_mkv_element(std::uint32_t id) { return std::binary_search(kKnownIds.begin(), kKnownIds.end(), id); }

bool is_known_mkv_element_at(TStream* s) {
  const std::int64_t at = StreamTell(s);
  // Five bytes hold the longest id and the first byte of its size, which is all knownIdAt looks
  // at.
  std::uint8_t b[5] = {};
  const std::int32_t got = StreamRead(s, b, 5);
  StreamSeek(s, at);
  std::uint32_t id = 0;
  return knownIdAt(b, got, id) > 0;
}

// Each call goes on from the stream's position. The bytes left in the current Cluster and
// BlockGroup are kept in priv between calls, while a group's Block and values live only within one
// call.
std::int32_t mkv_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream*) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  TStream* s = demuxer->stream;
  if (!priv || !s) return 0;
  // Everything before this position has been charged to the sizes left in the Cluster and group.
  // Each path that accepts an element must move it along with the stream.
  std::int64_t expected = StreamTell(s);
  Tdemux_packet* pending = nullptr;
  TGroupValues group;
  auto finishGroup = [&](std::int64_t back) -> std::int32_t {
    Tdemux_packet* block = pending;
    pending = nullptr;
    const std::int32_t r = handle_mkv_block(demuxer, block, false, group);
    // The caller returns in this case and forgets the element it has just found, so the stream
    // goes back for the next call to find it again.
    if (r != 0) StreamSeek(s, back);
    return r;
  };
  // One byte past the start, so the rejected element is not found again but elements hidden in its
  // body are. expected stays put, so the bytes passed over are charged when the next element turns
  // up.
  auto resyncAfter = [&](const TEbmlElement& e) { StreamSeek(s, e.start + 1); };
  auto account = [&](bool inGroup) {
    const std::int64_t used = StreamTell(s) - expected;
    priv->cluster_size -= used;
    if (inGroup) priv->blockgroup_size -= used;
    expected = StreamTell(s);
  };
  for (;;) {
    TEbmlElement e;
    if (!resync_mkv_element(demuxer, e)) break;
    if (e.start != expected) {
      const std::int64_t skipped = e.start - expected;
      priv->cluster_size -= skipped;
      priv->blockgroup_size -= skipped;
      expected = e.start;
    }
    // The group's Block waits until the group is used up, because its duration and references may
    // come after it. In a group of 28 bytes, a Block of 25 and a BlockDuration of 3 bring the rest
    // to 0, and the next element triggers the delivery.
    if (priv->blockgroup_size <= 0 && pending) {
      const std::int32_t r = finishGroup(expected);
      if (r == 1) return 1;
      if (r < 0) return 0;
    }
    // A Cluster of unknown size lasts until the next Cluster or top-level element.
    if (priv->cluster_size > 0 && priv->cluster_unknown_size && isTopLevel(e.id)) {
      priv->cluster_size = priv->blockgroup_size = 0;
      priv->cluster_unknown_size = false;
    }
    if (priv->cluster_size <= 0) {
      priv->blockgroup_size = 0;
      switch (e.id) {
        case mkv::Cluster:
          add_mkv_cluster_pos(priv, e.start, priv->last_pts);
          priv->cluster_unknown_size = e.unknown;
          // Large enough not to run out by the charges for bytes read; such a Cluster is ended by
          // the top-level test above instead.
          priv->cluster_size = e.unknown ? std::numeric_limits<std::int64_t>::max() / 4 : e.size;
          expected = e.body;
          continue;
        case mkv::Tracks:
          parse_mkv_tracks(demuxer, e.end());
          break;
        case mkv::Info:
          parse_mkv_info(demuxer, e.end());
          break;
        case mkv::Chapters: case mkv::SeekHead: case mkv::Tags: case mkv::Attachments: case mkv::Cues:
          // The stream stands at the body, so this asks whether the element's first child is a
          // known one before its whole length is skipped.
          if (e.size == 0 || knownOrEnd(demuxer)) break;
          resyncAfter(e);
          continue;
        default:
          // Also the way into a Segment: its header is stepped over and its children are found by
          // the scan.
          resyncAfter(e);
          continue;
      }
      // Puts the stream behind the element wherever the parser stopped.
      StreamSeek(s, e.end());
      expected = StreamTell(s);
      continue;
    }
    if (priv->blockgroup_size <= 0) {
      group = TGroupValues{};
      std::uint64_t v = 0;
      switch (e.id) {
        case mkv::Timecode:
          if (e.size <= 8 && EbmlUint(s, e.size, v) && knownOrEnd(demuxer)) {
            // Up to 2^53 a double holds every whole number exactly, so the product below starts
            // from the true value.
            const std::int64_t value = std::int64_t(std::min<std::uint64_t>(v, 1ull << 53));
            priv->cluster_tc = ClampedCast<std::int64_t>(double(value) * double(priv->tc_scale));
            if (withinDuration(priv, value) && !(priv->has_first_tc && value == 0)) {
              if (!priv->has_first_tc) {
                // The first accepted cluster time becomes the origin that blockHead subtracts from
                // each block: 5000000000 ns are kept as 5000 ms.
                priv->first_tc = priv->cluster_tc / 1000000;
                priv->has_first_tc = true;
              }
              account(false);
              continue;
            }
          }
          resyncAfter(e);
          continue;
        case mkv::BlockGroup:
          if (e.size > 0 && e.size <= priv->cluster_size) {
            // The stream is at the body, so only the group's header is charged here. The children
            // are charged to both Cluster and group as they are read.
            account(false);
            priv->blockgroup_size = e.size;
            continue;
          }
          resyncAfter(e);
          continue;
        case mkv::SimpleBlock:
          if (e.size > 0 && e.size <= priv->cluster_size) {
            Tdemux_packet* block = readBlock(demuxer, e);
            if (!block) return 0;
            account(false);
            const std::int32_t r = handle_mkv_block(demuxer, block, true, group);
            if (r == 1) return 1;
            if (r < 0) return 0;
            continue;
          }
          resyncAfter(e);
          continue;
        case 0x5854:
          // Entered rather than skipped: only the header is charged, and the children come up as
          // elements of the Cluster.
          if (e.size <= priv->cluster_size) {
            account(false);
            continue;
          }
          resyncAfter(e);
          continue;
        case mkv::Void: case mkv::CRC32: case 0xA7: case 0xAB: case 0x58D7:
          // These are passed over only when short; a longer one is scanned through for elements in
          // its body.
          if (e.size <= 8) {
            StreamSeek(s, e.end());
            account(false);
            continue;
          }
          resyncAfter(e);
          continue;
        default:
          resyncAfter(e);
          continue;
      }
    }
    // Inside a BlockGroup.
    std::int64_t value = 0;
    // An accepted child ends in continue. A break leads to the resyncAfter below, which scans on
    // from inside the rejected element.
    switch (e.id) {
      case mkv::Block:
        if (e.size <= priv->blockgroup_size) {
          if (e.size > 0) {
            Tdemux_packet* block = readBlock(demuxer, e);
            if (!block) {
              FreeDemuxPacket(pending);
              return 0;
            }
            // A later Block in the same group replaces the one before it; an empty Block is
            // charged but leaves the pending one alone.
            FreeDemuxPacket(pending);
            pending = block;
          }
          account(true);
          continue;
        }
        break;
      case mkv::BlockDuration:
        if (e.size <= 8 && EbmlSigned(s, e.size, value) && value >= 0 && withinDuration(priv, value) &&
            knownOrEnd(demuxer)) {
          group.hasDuration = true;
          group.duration = value;
          account(true);
          continue;
        }
        group.hasDuration = false;
        break;
      case mkv::ReferenceBlock:
        // Signed: a reference to an earlier block is negative.
        if (e.size <= 8 && EbmlSigned(s, e.size, value) && withinDuration(priv, value) && knownOrEnd(demuxer)) {
          group.hasReference = true;
          account(true);
          continue;
        }
        group.hasReference = false;
        break;
      case 0xCC: case 0xFA: case 0xEE:
        if (e.size <= 8) {
          StreamSeek(s, e.end());
          account(true);
          continue;
        }
        break;
      case 0xA2: case 0xA4: case 0xA5: case mkv::CRC32: case mkv::Void:
        if (e.size <= priv->blockgroup_size) {
          StreamSeek(s, e.end());
          account(true);
          continue;
        }
        break;
      case 0x8E: case 0xA6: case 0xE8: case 0x75A1:
        if (e.size <= priv->blockgroup_size) {
          // Only the header is charged, so the children of these elements are then read as if they
          // stood directly in the group.
          account(true);
          continue;
        }
        break;
      default: break;
    }
    resyncAfter(e);
  }
  // The last group of the file ends with it.
  if (pending) {
    const std::int32_t r = finishGroup(StreamTell(s));
    if (r == 1) return 1;
  }
  return 0;
}

// Walks one Cluster, remembers the last block in file order of the given track whose time is not
// after upTo, and handles only that one. The reading state saved below is put back at the end, but
// the stream's position is not.
bool read_mkv_block_at(Tdemuxer* demuxer, std::int64_t cluster, std::int64_t track, std::int64_t upTo) {
  Tmkv_priv* priv = MkvPriv(demuxer);
  TStream* s = demuxer->stream;
  TEbmlElement c;
  if (!priv || !s || !EbmlSeek(s, cluster) || !read_ebml_element_header(s, c) || c.id != mkv::Cluster) return false;
  // Only the block is handled: the reading goes on from where the seek put it.
  const std::int64_t clusterTc = priv->cluster_tc, skipTo = priv->skip_to_timecode, filepos = demuxer->filepos,
                     lastFilepos = priv->last_filepos;
  const double lastPts = priv->last_pts;
  struct {
    TEbmlElement block;
    bool simple = false;
    TGroupValues group;
  } found;
  // Only a block's head is read until the one to handle is known.
  auto consider = [&](const TEbmlElement& e, bool simple, const TGroupValues& group) {
    // Enough for an eight-byte track number, the two timecode bytes and the flags.
    std::uint8_t head[12];
    std::int64_t tnum = 0, at = 0;
    std::int32_t n = 0;
    const std::int32_t got = EbmlSeek(s, e.body) ? StreamRead(s, head, std::int32_t(std::min<std::int64_t>(e.size, 12))) : 0;
    if (got > 0 && blockHead(priv, head, got, tnum, n, at) && tnum == track && at <= upTo) found = {e, simple, group};
  };
  EbmlForEachChild(s, c.end(), [&](const TEbmlElement& e) {
    // A Cluster of unknown size ends at the next top-level element.
    if (isTopLevel(e.id)) return false;
    std::uint64_t v = 0;
    if (e.id == mkv::Timecode && e.size <= 8 && EbmlUint(s, e.size, v)) {
      // Must be set before the blocks that follow are considered, since blockHead computes their
      // times from it.
      priv->cluster_tc = ClampedCast<std::int64_t>(double(std::min<std::uint64_t>(v, 1ull << 53)) * double(priv->tc_scale));
    } else if (e.id == mkv::SimpleBlock) {
      consider(e, true, TGroupValues{});
    } else if (e.id == mkv::BlockGroup) {
      TGroupValues group;
      TEbmlElement inner;
      EbmlForEachChild(s, e.end(), [&](const TEbmlElement& g) {
        std::int64_t value = 0;
        if (g.id == mkv::Block) inner = g;
        else if (g.id == mkv::BlockDuration && g.size <= 8 && EbmlSigned(s, g.size, value) && value >= 0)
          group.hasDuration = true, group.duration = value;
        else if (g.id == mkv::ReferenceBlock) group.hasReference = true;
        return true;
      });
      // Considered only after the whole group was walked, so that a duration or reference placed
      // behind the Block is included.
      if (inner.id == mkv::Block) consider(inner, false, group);
    }
    return true;
  });
  Tdemux_packet* block = found.block.id && EbmlSeek(s, found.block.body) ? readBlock(demuxer, found.block) : nullptr;
  if (block) {
    // The block usually lies before the seek's target, and handle_mkv_block would drop it with the
    // limit in force.
    priv->skip_to_timecode = 0;
    handle_mkv_block(demuxer, block, found.simple, found.group);
  }
  priv->cluster_tc = clusterTc;
  priv->skip_to_timecode = skipTo;
  priv->last_pts = lastPts;
  priv->last_filepos = lastFilepos;
  demuxer->filepos = filepos;
  return block != nullptr;
}
