// The open routine and the header: EBML header, Segment, and the top-level elements up to the
// first Cluster; then the stream headers and the default streams.
#include "demux/common/ClampedCast.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/VorbisFormats.h"
#include "demux/mkv/MkvInternal.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstring>

namespace {

// The entries are matched to the callbacks by position, so their order must follow
// TDemuxCallbacks.
const TDemuxCallbacks kMkvCallbacks = {
    mkv_read_header, mkv_demux_fill_buffer, mkv_demux_seek,  mkv_demux_control,
    mkv_demux_close, nullptr,               mkv_demux_clone, mkv_demux_keyframe,
};

// The EBML header's checks: a Matroska or WebM document this reader can read.
bool readEbmlHeader(TStream* s) {
  TEbmlElement e;
  if (!read_ebml_element_header(s, e) || e.id != mkv::EBML || e.size == EbmlInvalid) return false;
  std::string docType;
  std::uint64_t readVersion = 1;
  bool ok = true;
  const bool walked = EbmlForEachChild(s, e.end(), [&](const TEbmlElement& c) {
    std::uint64_t v = 0;
    switch (c.id) {
      case 0x4282: return EbmlString(s, c.size, docType);
      case 0x4285: return EbmlUint(s, c.size, readVersion);
      // These three elements may be absent, but when present each must hold the exact value. A
      // mismatch is remembered in ok and the walk goes on, which is why they answer true.
      case 0x42F2: ok = ok && EbmlUint(s, c.size, v) && v == 4; return true;
      case 0x42F3: ok = ok && EbmlUint(s, c.size, v) && v == 8; return true;
      case 0x42F7: ok = ok && EbmlUint(s, c.size, v) && v == 1; return true;
      default: return true;
    }
  });
  return walked && ok && (docType == "matroska" || docType == "webm") && readVersion <= 2;
}

// The first Cluster's time; the stream goes back to the Cluster's start. False when its
// Timecode is invalid.
bool readFirstClusterTime(TStream* s, Tmkv_priv* priv, const TEbmlElement& cluster) {
  const std::int64_t end = cluster.unknown || cluster.size == EbmlInvalid ? EbmlInvalid : cluster.end();
  const TMkvClusterTime t = read_mkv_cluster_time(s, end);
  if (t.found) {
    // Milliseconds: a value of 500 at a scale of 1000000 ns gives 500. The scale comes from Info,
    // so an Info placed after the first Cluster would have no effect here. A Cluster without a
    // Timecode leaves first_tc as it was and is still accepted.
    priv->first_tc = ClampedCast<std::int64_t>(double(t.value) * double(priv->tc_scale) / 1e6);
    priv->has_first_tc = true;
  }
  EbmlSeek(s, cluster.start);
  return !t.invalid;
}

// Picks the track for a stream from those of the given type that already have a stream header, so
// the headers must be made first. A requested id is an ordinal among these candidates, not a track
// number: with sound tracks numbered 2 and 5, id 1 picks track 5. StreamIdFirst prefers the first
// default track, then the first candidate.
template <typename Header>
Tmkv_track* chooseTrack(Tmkv_priv* priv, Tdemux_stream* ds, std::int32_t type, Header* const (&headers)[Tdemuxer::MaxStreamIds]) {
  std::vector<Tmkv_track*> candidates;
  for (Tmkv_track* t : priv->tracks)
    if (t->_type == type && t->tnum >= 0 && t->tnum < Tdemuxer::MaxStreamIds && headers[t->tnum]) candidates.push_back(t);
  if (!ds || ds->id == Tdemux_stream::StreamIdNone) return nullptr;
  if (ds->id == Tdemux_stream::StreamIdFirst) {
    for (Tmkv_track* t : candidates)
      if (t->default_track) return t;
    return candidates.empty() ? nullptr : candidates.front();
  }
  return ds->id >= 0 && std::size_t(ds->id) < candidates.size() ? candidates[std::size_t(ds->id)] : nullptr;
}

// Replaces the requested ordinal in ds->id with the track number, or with StreamIdNone. After this
// the id no longer suits chooseTrack, so each stream is chosen once. t's number must be a valid
// slot, which chooseTrack checks.
template <typename Header>
void bindChoice(Tdemux_stream* ds, Tmkv_track* t, Header* const (&headers)[Tdemuxer::MaxStreamIds]) {
  if (!ds) return;
  if (!t) {
    ds->id = Tdemux_stream::StreamIdNone;
    ds->sh = nullptr;
    return;
  }
  ds->id = std::int32_t(t->tnum);
  ds->sh = headers[t->tnum];
}

// None of the returns reports an error by itself: the open goes on with whatever was read.
// clusterTimeValid changes only when a Cluster is met, and the stream is then back at that
// Cluster's start.
void readTopLevel(Tdemuxer* demuxer, Tmkv_priv* priv, bool& clusterTimeValid) {
  TStream* s = demuxer->stream;
  for (;;) {
    TEbmlElement e;
    if (!read_ebml_element_header(s, e)) return;
    if (e.id == mkv::Cluster) {
      clusterTimeValid = readFirstClusterTime(s, priv, e);
      return;
    }
    if (e.size == EbmlInvalid) return;
    switch (e.id) {
      case mkv::Info:
        if (!parse_mkv_info(demuxer, e.end())) return;
        break;
      case mkv::Tracks:
        if (!parse_mkv_tracks(demuxer, e.end())) return;
        break;
      case mkv::Cues: parse_mkv_cues(demuxer, e.start, e.end()); break;
      case mkv::Attachments: parse_mkv_attachments(demuxer, e.end()); break;
      case mkv::Chapters: parse_mkv_chapters(demuxer, e.end()); break;
      case mkv::SeekHead: parse_mkv_seekhead(demuxer, e.start, e.end()); break;
      case mkv::Tags:
      case mkv::Void: break;
      default: return;
    }
    // Puts the stream at the next element wherever the parser above left it, so their partial
    // reads do no harm.
    if (!EbmlSeek(s, e.end())) return;
  }
}

}  // namespace

// Looks in the first state's list, because a cloned state has an owner and no tracks of its own.
// With duplicate numbers the first track wins.
Tmkv_track* FindMkvTrack(Tmkv_priv* priv, std::int64_t tnum) {
  for (Tmkv_track* t : MkvRoot(priv)->tracks)
    if (t->tnum == tnum) return t;
  return nullptr;
}

// Deletes the tracks themselves, so it must run once for a shared list; mkv_demux_close calls it
// for the state without an owner.
void FreeMkvTracks(std::vector<Tmkv_track*>& tracks) {
  for (Tmkv_track* t : tracks) delete t;
  tracks.clear();
}

// Takes ds->id as a track number, so it must come after bindChoice has set the sound stream.
// Private data that cannot be split queues nothing and is not an error.
void QueueMkvVorbisHeaders(Tdemuxer* demuxer) {
  Tdemux_stream* ds = demuxer->audio;
  Tmkv_track* t = ds && ds->id >= 0 ? FindMkvTrack(MkvPriv(demuxer), ds->id) : nullptr;
  if (!t || t->codec_id != "A_VORBIS") return;
  TVorbisHeaderPackets h;
  if (SplitVorbisHeaders(t->private_data.data(), std::int64_t(t->private_data.size()), h)) QueueVorbisHeaders(ds, h);
}

// Nothing is read or checked here; a missing stream or a wrong format shows up in mkv_read_header.
bool OpenMkvDemuxer(Tdemuxer* demuxer) {
  SetDemuxCallbacks(demuxer, kMkvCallbacks);
  demuxer->movi_end = demuxer->stream ? demuxer->stream->GetSize() : 0;
  return true;
}

bool parse_mkv_info(Tdemuxer* demuxer, std::int64_t end) {
  TStream* s = demuxer->stream;
  Tmkv_priv* priv = MkvPriv(demuxer);
  double duration = -1;
  const bool ok = EbmlForEachChild(s, end, [&](const TEbmlElement& c) {
    switch (c.id) {
      case 0x2AD7B1: {
        std::uint64_t v = 0;
        // A scale of 0 would turn all times into 0. A refused value ends the walk and, through
        // readTopLevel, the reading of the header.
        if (!EbmlUint(s, c.size, v) || v == 0 || v > std::uint64_t(1) << 40) return false;
        priv->tc_scale = std::int64_t(v);
        return true;
      }
      case 0x4489: return EbmlFloat(s, c.size, duration);
      default: return true;  // Title among them: read and dropped
    }
  });
  // Worked out after the walk because the duration may be stored before the scale it depends on:
  // 90000 units at 1000000 ns are 90 s. The range test keeps the cast within 64 bits and also
  // drops NaN, the initial -1 and EbmlFloatError.
  if (duration >= 0 && duration < 9.0e18) {
    priv->duration = std::int64_t(duration);
    priv->duration_s = duration * double(priv->tc_scale) / 1e9;
  }
  return ok;
}

namespace {

// start identifies a SeekHead in parsed_seekheads; body and end bound the walk over its children.
struct TSeekHeadSpan {
  std::int64_t start, body, end;
};

// Reads one SeekHead: Chapters and Cues it points at are parsed at once, linked SeekHeads are
// left in `linked` for the caller's worklist.
void readSeekHead(Tdemuxer* demuxer, std::int64_t end, std::vector<TSeekHeadSpan>& linked) {
  TStream* s = demuxer->stream;
  Tmkv_priv* priv = MkvPriv(demuxer);
  EbmlForEachChild(s, end, [&](const TEbmlElement& seek) {
    if (seek.id != 0x4DBB) return true;
    std::uint64_t id = 0, position = 0;
    bool havePosition = false;
    if (!EbmlForEachChild(s, seek.end(), [&](const TEbmlElement& c) {
          if (c.id == 0x53AB) {
            std::vector<std::uint8_t> bytes;
            if (!EbmlBytes(s, c.size, bytes) || bytes.size() > 4) return false;
            // The bytes are joined with their marker bits, as the mkv constants are: 1C 53 BB 6B
            // becomes 1C53BB6Bh, equal to mkv::Cues.
            for (std::uint8_t b : bytes) id = id << 8 | b;
          } else if (c.id == 0x53AC) {
            havePosition = EbmlUint(s, c.size, position);
            return havePosition;
          }
          return true;
        }))
      return false;
    // Positions count from the Segment's body: segment_start 60 and position 4000 give 4060. The
    // limit of 2^62 keeps a huge value from turning negative in the cast or overflowing the sum.
    const std::int64_t target = priv->segment_start + std::int64_t(std::min<std::uint64_t>(position, 1ull << 62));
    if (id == 0 || id == mkv::Cluster || !havePosition || target >= demuxer->movi_end) return true;
    const std::int64_t back = EbmlTell(s);
    TEbmlElement e;
    // The element found must have the id the entry names and a known size. Otherwise the rest of
    // this SeekHead is given up, though SeekHeads already put in linked are still read.
    if (!EbmlSeek(s, target) || !read_ebml_element_header(s, e) || e.id != id || e.size == EbmlInvalid) {
      EbmlSeek(s, back);
      return false;
    }
    switch (e.id) {
      case mkv::Chapters: parse_mkv_chapters(demuxer, e.end()); break;
      case mkv::SeekHead: linked.push_back({e.start, e.body, e.end()}); break;
      case mkv::Cues: parse_mkv_cues(demuxer, e.start, e.end()); break;
      default: break;  // Tags are skipped; nothing else is followed
    }
    EbmlSeek(s, back);
    return true;
  });
}

}  // namespace

void parse_mkv_seekhead(Tdemuxer* demuxer, std::int64_t start, std::int64_t end) {
  Tmkv_priv* root = MkvRoot(MkvPriv(demuxer));
  // Linked SeekHeads go through a worklist, not recursion: a crafted chain can be any length.
  std::vector<TSeekHeadSpan> pending{{start, EbmlTell(demuxer->stream), end}};
  while (!pending.empty()) {
    const TSeekHeadSpan head = pending.back();
    pending.pop_back();
    // A start already in the set is passed over, so two SeekHeads pointing at each other end after
    // one reading each. The set belongs to the first state, so it also covers a SeekHead met again
    // at the top level.
    if (!root->parsed_seekheads.insert(head.start).second || !EbmlSeek(demuxer->stream, head.body)) continue;
    readSeekHead(demuxer, head.end, pending);
  }
  EbmlSeek(demuxer->stream, end);
}

// Answers 1 for success and 0 for failure. The order matters: tracks are parsed first, then
// headers are made, then streams are chosen, and the sound headers are queued last.
std::int32_t mkv_read_header(Tdemuxer* demuxer) {
  TStream* s = demuxer->stream;
  if (!s) return 0;
  StreamReset(s);
  if (!readEbmlHeader(s)) return 0;
  TEbmlElement segment;
  if (!read_ebml_element_header(s, segment) || segment.id != mkv::Segment) return 0;
  auto* priv = new Tmkv_priv();
  priv->segment_start = segment.body;
  // Stored before the steps that can still fail, so that mkv_demux_close finds the state and frees
  // it.
  demuxer->priv = priv;
  bool clusterTimeValid = true;
  readTopLevel(demuxer, priv, clusterTimeValid);
  if (!clusterTimeValid) return 0;
  const std::int64_t firstCluster = EbmlTell(s);

  // Type 0 takes a track out of the later steps, which select by type; one unusable track does not
  // fail the open.
  for (Tmkv_track* t : priv->tracks)
    if (t->_type == 1 && !make_mkv_video_header(demuxer, t)) t->_type = 0;
  bindChoice(demuxer->video, chooseTrack(priv, demuxer->video, 1, demuxer->v_streams), demuxer->v_streams);
  for (Tmkv_track* t : priv->tracks)
    if (t->_type == 2 && !make_mkv_audio_header(demuxer, t)) t->_type = 0;
  bindChoice(demuxer->audio, chooseTrack(priv, demuxer->audio, 2, demuxer->a_streams), demuxer->a_streams);
  // Unlike a bad picture or sound header, private data that cannot be decoded fails the whole
  // open.
  if (!decode_mkv_vobsub_private(demuxer)) return 0;
  // DVB subtitles are of no kind the subtitle engine reads: their binary packets would arrive
  // as text. The track is left out.
  for (Tmkv_track* t : priv->tracks)
    if (t->_type == 17 && t->codec_id == "S_DVBSUB") t->_type = 0;
  for (Tmkv_track* t : priv->tracks) {
    if (t->_type != 17) continue;
    // Clamped before narrowing: a track number of 2^32 + 3 would otherwise become 3 and collide
    // with track 3.
    const auto id = std::int32_t(std::clamp<std::int64_t>(t->tnum, -1, Tdemuxer::MaxStreamIds));
    if (Tdemux_sub_header* sh = NewSubHeader(demuxer, id, 10)) {
      sh->ds = demuxer->sub;
      SetMkvLanguage(sh->lang, t);
    }
  }
  bindChoice(demuxer->sub, chooseTrack(priv, demuxer->sub, 17, demuxer->s_streams), demuxer->s_streams);
  QueueMkvVorbisHeaders(demuxer);
  // Chapter times are in units of 100 ns and first_tc is in ms, so 500 ms shifts them by 5000000.
  // This waits until the top level has been read, when both the chapters and the first Cluster's
  // time are there.
  const std::int64_t shift = priv->first_tc * 10000;
  for (Tmkv_chapter& c : demuxer->chapters) {
    c.start -= shift;
    c._end -= shift;
  }
  EbmlSeek(s, firstCluster);
  demuxer->movi_start = firstCluster;
  const std::int64_t size = s->GetSize();
  // Without a known size the stream is marked as not seekable and movi_end keeps the value set at
  // the open.
  demuxer->seekable = size > 0;
  if (size > 0) demuxer->movi_end = size;
  return 1;
}
