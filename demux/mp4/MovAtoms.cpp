// The movie atom: tracks, their tables, compressed movie headers, chapters.
#include "demux/common/StreamReaders.h"
#include "demux/mp4/MovInternal.h"
#include "platform/vcl/MemoryStream.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

// Reads the atom tree of an MP4 or QuickTime movie header and turns it into tracks, chapters and
// stream headers on the demuxer. walk_mov_atoms calls itself for containers and, once it has a
// track, hands the atoms to readTrackAtom, which fills the track and walks on into nested
// containers. After a trak is read its index is built, then its stream header. A failed track is
// marked and passed over, while a false return ends the whole walk. All reading goes through
// demuxer->stream, which a compressed header replaces with memory for its own walk.
constexpr std::int32_t kTrackFailed = -1;
// Above this a time-to-sample count is taken as a little-endian number written by mistake.
constexpr std::uint32_t kMaxSaneSampleRun = 0xA00000;

// Entries a table atom can really hold: its count limited by the bytes left in the atom
// and in the stream.
std::int64_t tableEntries(TStream* s, std::uint32_t count, std::int64_t atomEnd, std::int64_t entryBytes) {
  // Must be called with the count already read, as the bytes left are measured from the current
  // position. The result bounds the resize in the callers, so a huge count in a short atom cannot
  // ask for huge memory: count 1000 with 50 bytes left and 8-byte entries gives 6.
  const std::int64_t left = std::min(atomEnd - StreamTell(s), MovStreamRemaining(s));
  if (left <= 0) return 0;
  return std::min<std::int64_t>(count, left / entryBytes);
}

QString utf8Text(const std::vector<char>& bytes) {
  QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  while (!text.isEmpty() && text.back() == QChar(0)) text.chop(1);
  return text;
}

// Language code of `mdhd`: three 5-bit letters.
void readLanguage(Tmov_track* track, std::uint32_t code) {
  int n = 0;
  // 0x55C4 splits into 21, 14 and 4, which is "und". A zero group is left out, so code 0 gives an
  // empty string.
  for (int shift : {10, 5, 0}) {
    const std::uint32_t letter = (code >> shift) & 0x1F;
    if (letter != 0) track->lang[n++] = char16_t(letter + 0x60);
  }
  track->lang[n] = 0;
}

// Called with the stream just behind the atom's 8-byte header; size includes that header. A branch
// may stop reading anywhere in the atom, because walk_mov_atoms seeks to the next one itself.
// Unknown types return 0 and are thereby skipped.
std::int32_t readTrackAtom(Tdemuxer* demuxer, std::int32_t level, Tmov_track* track, std::uint32_t type,
                           std::int64_t start, std::int64_t size) {
  TStream* s = demuxer->stream;
  const std::int64_t end = start + size;
  auto skip4 = [s] { StreamReadDwordBE(s); };

  if (type == MovFourCC("tkhd")) {
    const std::int64_t len = std::min<std::int64_t>({size - 8, MovStreamRemaining(s), 4096});
    track->tkhd_data.resize(std::size_t(std::max<std::int64_t>(len, 0)));
    track->tkhd_data.resize(std::size_t(StreamRead(s, track->tkhd_data.data(), std::int32_t(track->tkhd_data.size()))));
  } else if (type == MovFourCC("mdia") || type == MovFourCC("minf") || type == MovFourCC("stbl") ||
             type == MovFourCC("edts")) {
    // The limit lies eight bytes before the atom's end: a child needs that much for its size and
    // type, so nothing with content can begin later.
    if (!walk_mov_atoms(demuxer, level + 1, track, start + size - 8)) return kTrackFailed;
  } else if (type == MovFourCC("vmhd")) {
    // The kind of track is set by whichever media header atom is present; hdlr just records
    // handler codes.
    track->track_type = MovTrackVideo;
  } else if (type == MovFourCC("smhd")) {
    track->track_type = MovTrackAudio;
  } else if (type == MovFourCC("nmhd") || type == MovFourCC("gmhd")) {
    track->track_type = MovTrackGeneric;
  } else if (type == MovFourCC("mdhd")) {
    const std::int32_t version = StreamReadChar(s);
    if (version == 1) {
      // Passes three bytes of flags and the two times: 3 + 8 + 8 = 19 in version 1, 3 + 4 + 4 = 11
      // in version 0.
      StreamSkip(s, 19);
      track->timescale = std::int32_t(StreamReadDwordBE(s));
      // Clearing the top bit keeps the signed length from turning negative.
      track->length = std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull);
    } else {
      StreamSkip(s, 11);
      track->timescale = std::int32_t(StreamReadDwordBE(s));
      track->length = StreamReadDwordBE(s);
    }
    // Covers zero as well as values from 2^31 up, which the cast makes negative.
    if (track->timescale < 1) track->timescale = 1;
    readLanguage(track, StreamReadWordBE(s));
  } else if (type == MovFourCC("hdlr")) {
    skip4();
    // Codes are read little-endian, like the atom types, so that they compare equal to MovFourCC
    // values.
    const std::uint32_t component = StreamReadDwordLE(s);
    const std::uint32_t subtype = StreamReadDwordLE(s);
    StreamReadDwordLE(s);
    StreamReadDwordBE(s);
    StreamReadDwordBE(s);
    // A length byte and the name. MP4 files write a zero-terminated name instead; a length
    // byte that runs past the atom is taken as the first letter of such a name.
    const std::int64_t left = std::min(end - StreamTell(s), MovStreamRemaining(s));
    const std::int32_t first = StreamReadChar(s);
    if (first > 0 && left > 0) {
      // left was taken before the length byte was read, so left - 1 bytes can follow it. With 10
      // bytes left, a first byte 'V' (86) exceeds 9 and becomes the first letter of a 10-byte
      // name.
      const bool plain = first > left - 1;
      std::vector<char> name(static_cast<std::size_t>(plain ? left : first));
      std::size_t at = 0;
      if (plain) name[at++] = char(first);
      const std::int32_t got = StreamRead(s, name.data() + at, std::int32_t(name.size() - at));
      name.resize(at + std::size_t(std::max(got, 0)));
      track->name = utf8Text(name);
      if (const qsizetype zero = track->name.indexOf(QChar(0)); zero >= 0) track->name.truncate(zero);
    }
    if (component == MovFourCC("mhlr")) track->media_handler = subtype;
    if (component == MovFourCC("dhlr")) track->data_handler = subtype;
  } else if (type == MovFourCC("stsd")) {
    skip4();
    const std::uint32_t count = StreamReadDwordBE(s);
    for (std::uint32_t i = 0; i < count && StreamTell(s) < end; ++i) {
      const std::int64_t entryStart = StreamTell(s);
      const std::uint32_t entrySize = StreamReadDwordBE(s);
      const std::uint32_t format = StreamReadDwordLE(s);
      // An entry this short could not hold its own size and format; with size 0 the seek below
      // would return to the same entry.
      if (entrySize < 8) break;
      track->fourcc = format;
      const std::int64_t len = std::min<std::int64_t>({std::int64_t(entrySize) - 8, end - StreamTell(s),
                                                      MovStreamRemaining(s), MovMaxDescription});
      // Each entry replaces the one before, so the last one read is the description the track
      // keeps. The data starts behind the size and format and is cut to what was really read.
      track->stsd_data.assign(std::size_t(std::max<std::int64_t>(len, 0)), 0);
      track->stsd_data.resize(
          std::size_t(std::max(StreamRead(s, track->stsd_data.data(), std::int32_t(track->stsd_data.size())), 0)));
      if (!StreamSeek(s, entryStart + entrySize)) break;
    }
  } else if (type == MovFourCC("stts")) {
    skip4();
    const std::uint32_t count = StreamReadDwordBE(s);
    // A table of 2 GB or more by its count fails the track outright; a smaller count that is still
    // too large is cut to what the atom holds.
    if (std::uint64_t(count) * 8 >= (std::uint64_t(1) << 31)) return kTrackFailed;
    const std::int64_t n = tableEntries(s, count, end, 8);
    track->time_to_sample.resize(std::size_t(n));
    for (auto& e : track->time_to_sample) {
      e.num = StreamReadDwordBE(s);
      e.dur = StreamReadDwordBE(s);
      // A run of 1 written little-endian reads as 0x01000000, which is above the limit, and
      // swapping gives 1 again.
      if (e.num > kMaxSaneSampleRun) e.num = SwapDword(e.num);
    }
  } else if (type == MovFourCC("stsc")) {
    skip4();
    const std::uint32_t count = StreamReadDwordBE(s);
    if (std::uint64_t(count) * 12 >= (std::uint64_t(1) << 31)) return kTrackFailed;
    const std::int64_t n = tableEntries(s, count, end, 12);
    track->chunk_map.resize(std::size_t(n));
    for (auto& e : track->chunk_map) {
      // Chunk numbers start at 1 in the file and at 0 in memory; the sync samples below are
      // shifted the same way.
      e.first = std::int64_t(StreamReadDwordBE(s)) - 1;
      e.spc = StreamReadDwordBE(s);
      e.sdid = StreamReadDwordBE(s);
    }
  } else if (type == MovFourCC("stsz")) {
    skip4();
    track->sample_size = std::int32_t(StreamReadDwordBE(s));
    const std::uint32_t count = StreamReadDwordBE(s);
    // A nonzero size holds for all samples and no table follows, so samples stays as it was.
    if (track->sample_size != 0 || count < 1) return 0;
    const std::int64_t n = std::min(tableEntries(s, count, end, 4), MovMaxSamples);
    track->samples.assign(std::size_t(n), Tmov_sample{});
    for (auto& e : track->samples) e.size = StreamReadDwordBE(s);
  } else if (type == MovFourCC("stco") || type == MovFourCC("co64")) {
    skip4();
    const bool wide = type == MovFourCC("co64");
    const std::uint32_t count = StreamReadDwordBE(s);
    const std::int64_t n = std::min(tableEntries(s, count, end, wide ? 8 : 4), MovMaxSamples);
    // The list grows but never shrinks; a shorter table overwrites the positions at its front.
    if (std::int64_t(track->chunks.size()) < n) track->chunks.resize(std::size_t(n), Tmov_chunk{});
    for (std::int64_t i = 0; i < n; ++i)
      track->chunks[std::size_t(i)].pos =
          wide ? std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull) : std::int64_t(StreamReadDwordBE(s));
  } else if (type == MovFourCC("stss")) {
    skip4();
    const std::int64_t n = tableEntries(s, StreamReadDwordBE(s), end, 4);
    track->sync_samples.resize(std::size_t(n));
    for (auto& e : track->sync_samples) e = std::int32_t(StreamReadDwordBE(s) - 1);
  } else if (type == MovFourCC("ctts")) {
    skip4();
    const std::int64_t n = tableEntries(s, StreamReadDwordBE(s), end, 8);
    track->comp_offsets.resize(std::size_t(n));
    for (auto& e : track->comp_offsets) {
      e.count = StreamReadDwordBE(s);
      // The cast keeps negative offsets: 0xFFFFFFFF becomes -1.
      e.offset = std::int32_t(StreamReadDwordBE(s));
    }
  } else if (type == MovFourCC("elst")) {
    // Version 1 has 64-bit durations and media times (long movies, fine time scales).
    const bool wide = StreamReadChar(s) == 1;
    StreamSkip(s, 3);
    // An entry is 8 + 8 + 4 = 20 bytes in version 1 and 4 + 4 + 4 = 12 in version 0.
    const std::int64_t n =
        std::min<std::int64_t>(tableEntries(s, StreamReadDwordBE(s), end, wide ? 20 : 12), MovMaxEdits);
    track->edit_list.assign(std::size_t(n), Tmov_edit{});
    for (auto& e : track->edit_list) {
      e.dur = wide ? std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull) : std::int64_t(StreamReadDwordBE(s));
      // The narrow form passes through a signed 32-bit type before it is widened; otherwise
      // 0xFFFFFFFF, the mark of an empty edit, would become 4294967295 instead of -1.
      e.media_time = wide ? std::int64_t(StreamReadQwordBE(s)) : std::int64_t(std::int32_t(StreamReadDwordBE(s)));
      if (e.media_time < 0) e.media_time = -1;
      e.speed = std::int32_t(StreamReadDwordBE(s));
    }
  } else if (type == MovFourCC("mdat")) {
    return kTrackFailed;
  }
  return 0;
}

// The demuxer reads a decompressed movie header from memory while its children are walked.
class TSwappedStream {
 public:
  TSwappedStream(Tdemuxer* demuxer, TStream* replacement) : FDemuxer(demuxer), FSaved(demuxer->stream) {
    demuxer->stream = replacement;
  }
  // Puts the file stream back on every way out of the scope, an early return included. The
  // replacement is not owned and has to outlive this object.
  ~TSwappedStream() { FDemuxer->stream = FSaved; }

 private:
  Tdemuxer* FDemuxer;
  TStream* FSaved;
};

bool readCompressedMovie(Tdemuxer* demuxer, std::int32_t level, std::int64_t start, std::int64_t size) {
  TStream* s = demuxer->stream;
  Tmov_priv* priv = MovPriv(demuxer);
  const std::uint32_t u = StreamReadDwordBE(s);
  // The top 16 values are taken as no real size: the atom is passed over and the walk goes on
  // without an error.
  if (u > 0xFFFFFFEFu) return true;
  // Twelve bytes are the atom header and the unpacked size just read; the rest is zlib data.
  const std::int64_t packed = std::min(size - 12, MovStreamRemaining(s));
  if (u > MovMaxCompressedMovie || packed <= 0 || packed > MovMaxCompressedMovie) {
    priv->error = QStringLiteral("ZLib error: compressed movie header too large or empty");
    return false;
  }
  std::vector<std::uint8_t> in(static_cast<std::size_t>(packed));
  if (StreamRead(s, in.data(), std::int32_t(packed)) != std::int32_t(packed)) {
    priv->error = QStringLiteral("ZLib error: compressed movie header cut short");
    return false;
  }
  // At least one byte, so that data() points at real memory when u is 0; avail_out still gets the
  // true u.
  std::vector<std::uint8_t> out(std::max<std::size_t>(u, 1));
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    priv->error = QStringLiteral("ZLib error: cannot start inflating");
    return false;
  }
  z.next_in = in.data();
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(u);
  // Everything is inflated in one call, so any result but Z_STREAM_END means the data is damaged,
  // cut short or larger than the size it stated.
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    priv->error = rc == Z_BUF_ERROR || rc == Z_OK ? QStringLiteral("ZLib error: target buffer may be too small")
                                                  : QStringLiteral("ZLib error: data error");
    return false;
  }
  TPointerStream memory(out.data(), std::int64_t(z.total_out));
  {
    // Declared after memory and therefore destroyed first: the demuxer is back on the file before
    // the buffer goes away.
    TSwappedStream swap(demuxer, &memory);
    // The unpacked data begins with an atom header of its own; the walk starts at the children
    // behind it.
    StreamSkip(&memory, 8);
    if (!walk_mov_atoms(demuxer, level + 1, nullptr, std::int64_t(u))) return false;
  }
  (void)start;
  return true;
}

// Reads the children of udta for a chapter list. Misjudging a child's length does no lasting harm,
// as walk_mov_atoms seeks past the whole atom afterwards.
void readUserData(Tdemuxer* demuxer, std::int64_t size) {
  TStream* s = demuxer->stream;
  std::int64_t remaining = size - 8;
  while (remaining > 8 && !StreamEof(s)) {
    const std::int64_t childSize = StreamReadDwordBE(s);
    const std::uint32_t type = StreamReadDwordLE(s);
    remaining -= 8;
    if (type == MovFourCC("chpl")) {
      remaining -= 4;
      StreamSkip(s, 8);
      const std::int32_t count = std::max(StreamReadChar(s), 0);
      remaining -= 5;
      // Room is made for the stated count, but num_chapters rises with each chapter really read.
      // If the atom ends early, the entries from num_chapters on stay empty.
      demuxer->chapters.assign(std::size_t(count), Tmkv_chapter{});
      demuxer->num_chapters = 0;
      while (remaining > 0 && demuxer->num_chapters < count && !StreamEof(s)) {
        Tmkv_chapter& c = demuxer->chapters[std::size_t(demuxer->num_chapters)];
        c.start = std::int64_t(StreamReadQwordBE(s));
        const std::int32_t len = std::max(StreamReadChar(s), 0);
        std::vector<char> title(static_cast<std::size_t>(len));
        title.resize(std::size_t(std::max(StreamRead(s, title.data(), len), 0)));
        // At most 255 UTF-16 units and the terminator, so title must hold 256.
        const QString text = utf8Text(title).left(255);
        std::memcpy(c.title, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        c.title[text.size()] = 0;
        ++demuxer->num_chapters;
        // Eight bytes of start time, one of length and the title itself.
        remaining -= len + 9;
      }
    } else if (type == MovFourCC("name") || (type & 0xFF) == 0xA9) {
      // These hold a 16-bit text length, two more bytes and the text, len + 4 in all.
      const std::int64_t len = StreamReadWordBE(s);
      StreamSkip(s, len + 2);
      remaining -= len + 4;
    } else {
      if (childSize < 8) break;
      const std::int64_t skip = std::min(childSize, remaining);
      if (!StreamSkip(s, skip - 8)) break;
      remaining -= skip;
    }
  }
}

}  // namespace

// With a null track this reads movie-level atoms, otherwise the atoms of that track. end is
// exclusive. False comes from a compressed movie header that cannot be read; damaged sizes, a
// failed seek and the end of the stream just end the walk with true, keeping what was read so far.
bool walk_mov_atoms(Tdemuxer* demuxer, std::int32_t level, Tmov_track* track, std::int64_t end) {
  // Bounds the recursion; deeper atoms are ignored and are no error.
  if (level > MovMaxWalkDepth) return true;
  Tmov_priv* priv = MovPriv(demuxer);
  for (;;) {
    TStream* s = demuxer->stream;
    const std::int64_t p = StreamTell(s);
    if (p >= end || StreamEof(s)) break;
    const std::int64_t size = StreamReadDwordBE(s);
    // Such a size does not even cover the header, and seeking by 0 would read the same atom
    // forever.
    if (size < 8) break;
    const std::uint32_t type = StreamReadDwordLE(s);
    if (track) {
      // The track is marked, but its remaining atoms are still read.
      if (readTrackAtom(demuxer, level, track, type, p, size) < 0) track->failed = true;
    } else if (type == MovFourCC("moov") || type == MovFourCC("cmov")) {
      if (!walk_mov_atoms(demuxer, level + 1, nullptr, p + size - 8)) return false;
    } else if (type == MovFourCC("cmvd")) {
      if (!readCompressedMovie(demuxer, level, p, size)) return false;
    } else if (type == MovFourCC("mvhd")) {
      const std::int32_t version = StreamReadChar(s);
      StreamSkip(s, version == 1 ? 19 : 11);
      priv->timescale = std::int32_t(StreamReadDwordBE(s));
      priv->duration = version == 1 ? std::int64_t(StreamReadQwordBE(s) & 0x7FFFFFFFFFFFFFFFull)
                                    : std::int64_t(StreamReadDwordBE(s));
      if (priv->timescale < 1) priv->timescale = 1;
    } else if (type == MovFourCC("trak")) {
      // Leaves the loop, so whatever follows this trak at the same level is not read either.
      if (priv->track_count >= Tmov_priv::MaxTracks) break;
      auto* t = new Tmov_track();
      t->id = priv->track_count;
      priv->tracks[std::size_t(priv->track_count)] = t;
      if (!walk_mov_atoms(demuxer, level + 1, t, p + size - 8)) return false;
      // Uses the movie timescale known at this point, so mvhd has to come before the tracks.
      // Building the index may itself mark the track as failed, hence the second check below.
      if (!t->failed) build_mov_track_index(demuxer, t, priv->timescale);
      if (!t->failed) {
        if (t->track_type == MovTrackVideo) {
          if (Tdemux_video_header* sh = NewVideoHeader(demuxer, t->id)) {
            sh->format = t->fourcc;
            read_image_description(demuxer, sh, t, priv->timescale);
          }
        } else if (t->track_type == MovTrackAudio && !t->stsd_data.empty()) {
          if (Tdemux_audio_header* sh = NewAudioHeader(demuxer, t->id))
            read_sound_description(demuxer, sh, t, priv->timescale);
        } else if (t->track_type == MovTrackGeneric) {
          MovMakeSubtitleHeader(demuxer, t);
        }
      }
      // Counts failed tracks too, so a track's id remains its place among the trak atoms.
      ++priv->track_count;
    } else if (type == MovFourCC("udta")) {
      readUserData(demuxer, size);
    } else if (type == MovFourCC("mvex")) {
      priv->fragmented = true;
      MovForEachChild(s, p + size, [&](std::uint32_t childType, std::int64_t, std::int64_t childSize) {
        // 32 is the 8-byte header plus six fields of four bytes.
        if (childType == MovFourCC("trex") && childSize >= 32) {
          StreamReadDwordBE(s);  // version and flags
          Tmov_trex x;
          x.track_id = StreamReadDwordBE(s);
          StreamReadDwordBE(s);  // sample description index
          x.duration = StreamReadDwordBE(s);
          x.size = StreamReadDwordBE(s);
          x.flags = StreamReadDwordBE(s);
          priv->trex.push_back(x);
        }
        return priv->trex.size() < std::size_t(Tmov_priv::MaxTracks);
      });
    }
    // The next atom is found from this one's start and size, however much of it was read.
    const std::int64_t next = p + size;
    if (next >= end || !StreamSeek(demuxer->stream, next)) break;
  }
  return true;
}
