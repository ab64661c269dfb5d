// RealMedia data packets: RealVideo frames reassembled behind a segment table with their times
// repaired, RealAudio superblocks de-interleaved into blocks, AAC access units, resynchronisation
// after damage, and the alternation between a multirate file's DATA chunks.
#include "demux/common/FourCC.h"
#include "demux/common/RealAudioHeader.h"
#include "demux/common/StreamReaders.h"
#include "demux/rm/RealDemuxer.h"
#include "platform/vcl/Stream.h"
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Each call to real_demux_fill_buffer builds a short-lived TRealReader, whose Fill reads packet
// headers until a packet has been dealt with or the reading ends. Video goes to readVideo, which
// collects fragments in a packet pending on the video stream and hands finished frames to
// finishFrame; sound goes through readAudio to the interleaved, AAC or plain reader. Because the
// reader does not outlive the call, cursors, resume positions, superblock progress and held frame
// times live in Treal_priv, and the pending frame in Tdemux_stream. In multirate files
// advanceCursor sets reposition, and Fill then lets chooseMultirateStream pick a stream and seek
// before the next header is read.
constexpr std::uint32_t kDATA = 0x44415441, kINDX = 0x494E4458;
constexpr std::int32_t kWorkHeader = 16;

void wr32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// The work header of a frame being assembled.
struct TFrame {
  // Four little-endian dwords precede the frame data: segment count minus one, time in ms, data
  // length so far, and the offset of the segment table. The data starts at byte 16 and the table
  // follows the room for the full frame, so a frame of 60 bytes has its table at 76.
  Tdemux_packet* dp;
  std::uint32_t& field(int i) const { return *reinterpret_cast<std::uint32_t*>(dp->buffer + 4 * i); }
  std::uint32_t segments() const { return ReadDwordLE(dp->buffer) + 1; }
  std::uint32_t time() const { return ReadDwordLE(dp->buffer + 4); }
  std::uint32_t dataLength() const { return ReadDwordLE(dp->buffer + 8); }
  std::uint32_t tableOffset() const { return ReadDwordLE(dp->buffer + 12); }
  // Unsigned arithmetic: the data length must not pass the table, which appendSegment ensures by
  // cutting its reads to this value.
  std::uint32_t room() const { return tableOffset() - kWorkHeader - dataLength(); }
  void setSegments(std::uint32_t n) const { wr32(dp->buffer, n - 1); }
  void setDataLength(std::uint32_t n) const { wr32(dp->buffer + 8, n); }
  // An entry takes 8 bytes: the value 1, then the segment's offset within the frame data.
  void setEntry(std::uint32_t i, std::uint32_t offset) const {
    wr32(dp->buffer + tableOffset() + 8 * i, 1);
    wr32(dp->buffer + tableOffset() + 8 * i + 4, offset);
  }
};

struct TPacketHeader {
  std::int64_t pos;
  std::int32_t stream;
  std::uint32_t ms;
  std::int32_t flags;
  std::int32_t payload;
};

class TRealReader {
 public:
  explicit TRealReader(Tdemuxer* d) : d(d), p(RealPriv(d)), s(d->stream), as(d->audio), vs(d->video) {}
  std::int32_t Fill();

 private:
  Tdemuxer* d;
  Treal_priv* p;
  TStream* s;
  Tdemux_stream* as;  // nil in a thumbnail copy
  Tdemux_stream* vs;
  // Set by Fill after a damaged header when no indexed packet could be jumped to; the next pass
  // then scans before it reads a header.
  bool resync = false;

  bool chooseMultirateStream();
  bool endMultirateChunk();
  bool resynchronise();
  bool readVideo(const TPacketHeader& h);
  std::int32_t readAudio(const TPacketHeader& h);  // 1 answered, 0 read on, -1 end
  std::int32_t readInterleaved(const TPacketHeader& h);
  std::int32_t readAac(const TPacketHeader& h);
  void readPlain(const TPacketHeader& h);
  void finishFrame(Tdemux_packet* dp);
  // Reads n bytes of fragment data behind the frame's data as a new or first segment.
  void appendSegment(const TFrame& f, std::uint32_t n, bool first);
  void advanceCursor(bool audio, std::uint32_t ms);
  // A stream that is nil, unbound or numbered outside the slots has no table, and callers must
  // expect nullptr.
  const std::vector<Treal_index_entry>* table(const Tdemux_stream* ds) const {
    return ds && ds->id >= 0 && ds->id < RealStreamSlots ? &(*p->index)[std::size_t(ds->id)] : nullptr;
  }
};

// Ends the streams whose cursor has reached the table size, then seeks to the resume position of
// the one whose current entry is earlier. With equal times the video goes first. A stream without
// a table counts as ended, so both pointers are valid when the timestamps are compared.
bool TRealReader::chooseMultirateStream() {
  const auto* at = table(as);
  const auto* vt = table(vs);
  const bool audioEnd = !at || std::size_t(p->audio_cursor) >= at->size();
  const bool videoEnd = !vt || std::size_t(p->video_cursor) >= vt->size();
  if (as) as->eof = audioEnd ? 1 : as->eof;
  vs->eof = videoEnd ? 1 : vs->eof;
  if (audioEnd && videoEnd) return false;
  p->multirate_audio = !audioEnd && (videoEnd || (*at)[std::size_t(p->audio_cursor)].timestamp <
                                                      (*vt)[std::size_t(p->video_cursor)].timestamp);
  StreamSeek(s, p->multirate_audio ? p->audio_resume_pos : p->video_resume_pos);
  p->reposition = 0;
  return true;
}

// The end of one stream's DATA chunk (or of the file) ends that stream only: false when the
// other has ended too.
bool TRealReader::endMultirateChunk() {
  Tdemux_stream* ds = p->multirate_audio ? as : vs;
  // advanceCursor stops at the last entry, so the stream still counts as open until its cursor is
  // moved to the table size here.
  if (const auto* t = table(ds)) (p->multirate_audio ? p->audio_cursor : p->video_cursor) = std::int32_t(t->size());
  ds->eof = 1;
  p->reposition = 1;
  return chooseMultirateStream();
}

// Looks for the next packet header, DATA or INDX mark in 512-byte blocks overlapping by 12. A
// header's flags byte may hold the key bit (2): key packets are found too.
bool TRealReader::resynchronise() {
  const std::int32_t audioId = as ? as->id : -1;
  while (resync && !StreamEof(s)) {
    std::uint8_t buf[512 + 12];
    const std::int64_t start = StreamTell(s);
    const std::int32_t n = std::max(StreamRead(s, buf, 512), 0);
    // With 12 bytes or fewer the step of n - 12 at the loop's end would not move forward, so the
    // scan gives up and goes to the end of the file.
    if (n <= 12) {
      StreamSeek(s, s->GetSize());
      return true;
    }
    std::memset(buf + n, 0xFF, 12);
    for (std::int32_t i = 0; i <= n - 12; ++i) {
      const std::uint8_t* b = buf + i;
      const bool mark = std::memcmp(b, "DATA", 4) == 0 || std::memcmp(b, "INDX", 4) == 0;
      // Matches the header bytes as Fill reads them: version 0 or 1, low length byte of at least
      // 12, stream number of the current audio or video, and the flags in byte 11.
      const bool header = b[0] == 0 && b[1] <= 1 && b[3] >= 12 && b[4] == 0 &&
                          (b[5] == std::uint8_t(audioId) || b[5] == std::uint8_t(vs->id)) && b[11] <= 3;
      if (mark || header) {
        // Back to the first byte of the match, since Fill reads the header or mark again from its
        // start.
        StreamSeek(s, start + i);
        resync = false;
        return true;
      }
    }
    if (StreamEof(s)) return false;
    // A full block tests starts 0 to 500 and the next block begins at 500, so a header lying
    // across the border is still seen whole.
    StreamSeek(s, start + n - 12);
  }
  return true;
}

// The caller has already counted the segment and written its table entry; this reads the bytes and
// then extends the data length.
void TRealReader::appendSegment(const TFrame& f, std::uint32_t n, bool first) {
  const std::uint32_t length = f.dataLength();
  n = std::min(n, f.room());
  const std::int32_t got = std::max(StreamRead(s, f.dp->buffer + kWorkHeader + length, std::int32_t(n)), 0);
  // RealVideo 3 marks a fragment it does not use with bit 5 of its first byte.
  if (!first && got > 0 && static_cast<Tdemux_video_header*>(vs->sh)->format == FourCCOf("RV30") &&
      (f.dp->buffer[kWorkHeader + length] & 0x20)) {
    // Takes back the caller's count and leaves the data length alone, so the next fragment
    // overwrites both the bytes and the table entry. The first segment is exempt, as a frame needs
    // at least one.
    f.setSegments(f.segments() - 1);
    return;
  }
  f.setDataLength(length + std::uint32_t(got));
}

// Turns the work layout into the delivered one: a byte with the segment count minus one, the used
// table entries, then the data. A frame of 60 bytes with room for 7 entries was allocated 132
// bytes and is delivered as 117; with 3 segments it uses 1 + 24 + 60 = 85, and the remaining 32
// are zeroed.
void TRealReader::finishFrame(Tdemux_packet* dp) {
  const TFrame f{dp};
  const std::uint32_t segments = f.segments(), length = f.dataLength(), table = f.tableOffset();
  const std::int32_t allocated = dp->len;
  // The entries are copied out first because moving the data can overwrite the table. With one
  // segment the data moves down from 16 to 9, with three it moves up to 25, hence memmove.
  std::vector<std::uint8_t> entries(dp->buffer + table, dp->buffer + table + 8 * segments);
  const std::uint32_t ms = f.time();
  std::memmove(dp->buffer + 1 + 8 * segments, dp->buffer + kWorkHeader, length);
  dp->buffer[0] = std::uint8_t(segments - 1);
  std::memcpy(dp->buffer + 1, entries.data(), entries.size());
  // The 16-byte work header gives way to a single count byte.
  const std::int32_t delivered = allocated - 15;
  const std::int32_t used = std::int32_t(1 + 8 * segments + length);
  if (delivered > used) std::memset(dp->buffer + used, 0, std::size_t(delivered - used));
  dp->len = delivered;
  // The first frame after a seek restarts the time repair. Its own packet time becomes the held
  // one, so a reference frame here is not given a time from before the seek.
  if (p->video_after_seek) {
    p->kf_base = 0;
    p->kf_pts = std::int32_t(ms);
    p->video_after_seek = 0;
  }
  dp->pts = 0;
  if (length > 2) {
    const double t = real_fix_timestamp(dp->buffer + 1 + 8 * segments, std::int32_t(length), ms,
                                        static_cast<Tdemux_video_header*>(vs->sh)->format, p->kf_base, p->kf_pts);
    dp->pts = t < 0 ? 0 : t;
  }
  AddStreamPacket(vs, dp);
}

// Moves the cursor up to the time of the packet just read and, if it moved, requests a new choice
// of stream. With video entries at 0, 100 and 200 ms and the cursor at 0, the packet at 100
// changes nothing, while the one at 200 moves the cursor to 1.
void TRealReader::advanceCursor(bool audio, std::uint32_t ms) {
  Tdemux_stream* ds = audio ? as : vs;
  const auto* t = table(ds);
  if (!t) return;
  std::int32_t& cursor = audio ? p->audio_cursor : p->video_cursor;
  // The audio test looks at the entry at the cursor, the video test at the one after it.
  while (std::size_t(cursor) + 1 < t->size() && (*t)[std::size_t(cursor) + (audio ? 0 : 1)].timestamp < ms) {
    ++cursor;
    p->reposition = 1;
  }
  // The packet has been read by now, so the saved position is that of the next header in this
  // stream's chunk.
  if (p->reposition) (audio ? p->audio_resume_pos : p->video_resume_pos) = StreamTell(s);
}

// Walks the sub-packets of one packet. The top two bits of the first byte give the kind: 0x00 a
// fragment filling the rest of the packet, 0x80 a last fragment, 0x40 a whole frame filling the
// rest, 0xC0 a whole frame with its length, which others may follow. False ends the reading.
bool TRealReader::readVideo(const TPacketHeader& h) {
  std::int64_t left = h.payload;
  auto u8 = [&] {
    --left;
    return StreamReadChar(s) & 0xFF;
  };
  auto u16 = [&] {
    left -= 2;
    return StreamReadWordBE(s);
  };
  while (left > 2) {
    const std::uint32_t H = std::uint32_t(u8());
    const std::uint32_t kind = H & 0xC0;
    if (kind != 0xC0) u8();
    std::uint32_t F = 0, O = 0;
    std::int32_t seq = -1;
    if (kind != 0x40) {
      F = u16();
      // If either of the top two bits is set, the low 14 bits are the length; otherwise a second
      // word follows. 0x403C gives 60, and 0x0001 then 0x0000 gives 65536. The next field is coded
      // the same way.
      F = (F & 0xC000) ? F & 0x3FFF : F << 16 | u16();
      O = u16();
      O = (O >> 8) > 0x3F ? O & 0x3FFF : O << 16 | u16();
      seq = u8();
    } else {
      // This kind carries no length, so the frame is whatever remains of the packet.
      F = std::uint32_t(std::max<std::int64_t>(left, 0));
    }
    // A frame longer than what is left of the file ends the reading.
    if (StreamTell(s) + std::int64_t(F) > d->movi_end || std::int64_t(F) > MaxDemuxPacketLen / 2) return false;
    Tdemux_packet* pending = vs->asf_packet;
    if (pending && vs->asf_seq == seq && (kind == 0x00 || kind == 0x80)) {
      TFrame f{pending};
      std::uint32_t count = f.segments();
      const std::uint32_t capacity = (std::uint32_t(pending->len) - f.tableOffset()) / 8;
      // More fragments came than the table has room for, so it is enlarged to count + 4 entries.
      // With the table at 76 and 7 entries used, the new length is 76 + 8 x 11 = 164.
      if (count + 1 > capacity) {
        const std::int32_t grown = std::int32_t(f.tableOffset() + 8 * (count + 4));
        if (!ResizeDemuxPacket(pending, grown + 64)) return false;
        std::memset(pending->buffer + grown, 0, 64);
        pending->len = grown;
        f = TFrame{pending};
      }
      f.setSegments(count + 1);
      // The entry must be written before the data is appended, because the current data length is
      // where this segment starts: fragments of 30, 20 and 10 bytes get 0, 30 and 50.
      f.setEntry(count, f.dataLength());
      if (kind == 0x80) {
        // For a last fragment O is its byte count, not a position, and bytes after it belong to
        // the next sub-packet.
        const std::uint32_t n = std::uint32_t(std::min<std::int64_t>(O, std::max<std::int64_t>(left, 0)));
        appendSegment(f, n, false);
        left -= n;
        // The pending pointer is cleared because finishFrame puts the packet in the stream's
        // queue, and later fragments must not write to it.
        vs->asf_packet = nullptr;
        finishFrame(pending);
        continue;
      }
      appendSegment(f, std::uint32_t(std::max<std::int64_t>(left, 0)), false);
      left = 0;
      break;
    }
    // Another sequence number or a whole frame means no more fragments are coming, so the pending
    // frame goes out incomplete.
    if (pending) {
      vs->asf_packet = nullptr;
      finishFrame(pending);
    }
    // The low six bits of H set the table room at twice their value plus one entries: 3 gives 56
    // bytes, or 7 entries.
    const std::int32_t size = std::int32_t(kWorkHeader + F + 16 * (H & 0x3F) + 8);
    Tdemux_packet* dp = NewDemuxPacket(size);
    if (!dp) break;
    std::memset(dp->buffer, 0, std::size_t(size));
    dp->pos = h.pos;
    dp->flags = (h.flags & 2) ? 16 : 0;
    vs->asf_seq = seq;
    const TFrame f{dp};
    f.setSegments(1);
    // The frame keeps the time of the packet it began in; later fragments do not change it.
    wr32(dp->buffer + 4, h.ms);
    wr32(dp->buffer + 12, kWorkHeader + F);
    f.setEntry(0, 0);
    if (kind == 0x00) {
      appendSegment(f, std::uint32_t(std::max<std::int64_t>(left, 0)), true);
      vs->asf_packet = dp;
      left = 0;
      break;
    }
    // The packet holds less than the frame needs, as with a last fragment whose beginning was not
    // read. The frame is dropped and the rest skipped below.
    if (left < std::int64_t(F)) {
      FreeDemuxPacket(dp);
      break;
    }
    appendSegment(f, F, true);
    left -= F;
    finishFrame(dp);
  }
  if (left > 0) StreamSkip(s, left);
  if (vs->id >= 0 && vs->id < RealStreamSlots) advanceCursor(false, h.ms);
  return true;
}

// Stores one packet as sub-packet y of a superblock of H x w bytes. It returns 0 until all H are
// in, then cuts the buffer into blocks and queues them.
std::int32_t TRealReader::readInterleaved(const TPacketHeader& h) {
  const std::size_t n = std::size_t(as->id);
  const std::int32_t H = p->sub_packet_h[n], w = p->frame_size[n], c = p->coded_frame_size[n], sz = p->sub_packet_size[n];
  const std::uint32_t il = p->interleaver[n];
  // A key packet starts a superblock, so an unfinished one is abandoned.
  if (h.flags & 2) p->sub_packet_count = 0;
  const std::int32_t y = p->sub_packet_count;
  std::uint8_t* buf = p->interleave_buffer.data();
  std::int64_t left = h.payload;
  auto read = [&](std::int32_t at, std::int32_t len) {
    StreamRead(s, buf + at, len);
    left -= len;
  };
  if (il == FourCCOf("Int4")) {
    // A packet that is too short is skipped without raising the count, so the next packet takes
    // the same place.
    if (left < std::int64_t(H) * c / 2) return StreamSkip(s, left) ? 0 : -1;
    // One packet brings H / 2 pieces of c bytes, spread 2 x w apart. With w 228 and c 38, piece 2
    // of packet 1 goes to 2 x 456 + 38 = 950.
    for (std::int32_t x = 0; x < H / 2; ++x) read(x * 2 * w + y * c, c);
  } else if (il == FourCCOf("genr")) {
    if (left < w) return StreamSkip(s, left) ? 0 : -1;
    // Even sub-packets fill the first half of each group of H pieces, odd ones the second. With H
    // 16 and sz 16, sub-packet 1 has b = 8, and its piece 3 goes to 16 x (48 + 8) = 896.
    const std::int32_t b = ((y & 1) ? (H + 1) / 2 : 0) + y / 2;
    for (std::int32_t x = 0; x < w / sz; ++x) read(sz * (H * x + b), sz);
  } else {
    if (left < w) return StreamSkip(s, left) ? 0 : -1;
    read(y * w, w);
    // The reordering works on the whole superblock and so waits for its last row.
    if (y == H - 1) RealSiprReorder(buf, H, w);
  }
  StreamSkip(s, left);
  p->audio_after_seek = 0;
  // A time repeated from the previous packet is stored as no time.
  p->sub_packet_times[std::size_t(y)] = h.ms == p->last_audio_time ? RealNoTime : h.ms / 1000.0;
  p->last_audio_time = h.ms;
  if (y == 0) p->superblock_pos = h.pos;
  if (++p->sub_packet_count < H) return 0;
  const std::int32_t B = static_cast<Tdemux_audio_header*>(as->sh)->wf->nBlockAlign;
  p->sub_packet_count = 0;
  for (std::int32_t x = 0; x < H * w / B; ++x) {
    Tdemux_packet* dp = NewDemuxPacket(B);
    if (!dp) continue;
    std::memcpy(dp->buffer, buf + x * B, std::size_t(B));
    // A block starting on a row boundary takes that row's time. With w 64 and B 16, block 4 takes
    // the time of sub-packet 1 and blocks 5 to 7 have none.
    dp->pts = (x * B) % w == 0 ? p->sub_packet_times[std::size_t(x * B / w)] : RealNoTime;
    dp->pos = p->superblock_pos;
    dp->flags = x == 0 ? 16 : 0;
    AddStreamPacket(as, dp);
  }
  return 1;
}

std::int32_t TRealReader::readAac(const TPacketHeader& h) {
  std::int64_t left = h.payload;
  if (left > 1) {
    // Bits 4 to 7 hold the number of units, at most 15, so the sizes array cannot overflow: 0x0030
    // means 3.
    const std::int32_t units = std::int32_t(StreamReadWordBE(s) >> 4) & 15;
    left -= 2;
    if (left >= 2 * units) {
      std::int32_t sizes[16];
      std::int64_t sum = 0;
      for (std::int32_t i = 0; i < units; ++i) sum += sizes[i] = std::int32_t(StreamReadWordBE(s));
      left -= 2 * units;
      // The sizes are checked against the remaining payload before any unit is read, so that no
      // unit runs into the next packet.
      if (sum <= left) {
        for (std::int32_t i = 0; i < units; ++i) {
          Tdemux_packet* dp = NewDemuxPacket(sizes[i]);
          if (!dp) {
            StreamSkip(s, sizes[i]);
          } else {
            StreamRead(s, dp->buffer, sizes[i]);
            dp->pos = h.pos;
            dp->flags = 0;
            dp->pts = h.ms != p->last_audio_time ? h.ms / 1000.0 : 0;
            AddStreamPacket(as, dp);
          }
          // Set inside the loop so that only the first unit carries the packet's time; the
          // following ones get 0.
          p->last_audio_time = h.ms;
          left -= sizes[i];
        }
        p->audio_after_seek = 0;
        StreamSkip(s, left);
        return 1;
      }
    }
  }
  return StreamSkip(s, std::max<std::int64_t>(left, 0)) ? 0 : -1;
}

void TRealReader::readPlain(const TPacketHeader& h) {
  Tdemux_packet* dp = h.payload > 0 ? NewDemuxPacket(h.payload) : nullptr;
  if (!dp) {
    StreamSkip(s, h.payload);
    return;
  }
  const std::int32_t got = std::max(StreamRead(s, dp->buffer, h.payload), 0);
  dp->len = got;
  // Swaps the bytes of each 16-bit word; an odd last byte stays where it is.
  if (static_cast<Tdemux_audio_header*>(as->sh)->format == FourCCOf("dnet"))
    for (std::int32_t i = 0; i + 1 < got; i += 2) std::swap(dp->buffer[i], dp->buffer[i + 1]);
  dp->pts = 0;
  // The first packet after a seek is queued with time 0, and later ones carry a time when it
  // differs from the packet before.
  if (p->audio_after_seek == 1)
    p->audio_after_seek = 0;
  else if (h.ms != p->last_audio_time)
    dp->pts = h.ms / 1000.0;
  p->last_audio_time = h.ms;
  dp->pos = h.pos;
  dp->flags = (h.flags & 2) ? 16 : 0;
  AddStreamPacket(as, dp);
}

std::int32_t TRealReader::readAudio(const TPacketHeader& h) {
  auto* sh = static_cast<Tdemux_audio_header*>(as->sh);
  const std::uint32_t il = p->interleaver[std::size_t(as->id)];
  if (sh->format == FourCCOf("MP4A")) return readAac(h);
  std::int32_t r = 1;
  if (RealInterleaved(il)) {
    r = readInterleaved(h);
    // An unfinished superblock returns before advanceCursor, so a multirate file does not switch
    // to the video in the middle of one.
    if (r <= 0) return r;
  } else {
    readPlain(h);
  }
  if (p->multirate) advanceCursor(true, h.ms);
  return r;
}

std::int32_t TRealReader::Fill() {
  if (vs->id >= 0 && !vs->sh) vs->id = Tdemux_stream::StreamIdNone;
  const bool multirate = p->multirate && as;
  for (;;) {
    if (StreamEof(s)) {
      if (multirate && endMultirateChunk()) continue;
      return 0;
    }
    if (multirate && p->reposition && !chooseMultirateStream()) return 0;
    if (resync && !resynchronise()) return 0;
    TPacketHeader h{};
    h.pos = StreamTell(s);
    d->filepos = h.pos;
    std::uint32_t version = StreamReadWordBE(s), length = StreamReadWordBE(s);
    // The two words just read are joined again to compare them with a chunk mark. In a multirate
    // file a DATA mark is the end of the current stream's chunk.
    if ((version << 16 | length) == kDATA) {
      if (multirate) {
        if (endMultirateChunk()) continue;
        return 0;
      }
      if (p->multirate) return 0;
      // With the 4 bytes already read this passes the 18-byte DATA chunk header, and the first
      // packet header follows.
      StreamSkip(s, 14);
      h.pos = d->filepos = StreamTell(s);
      version = StreamReadWordBE(s);
      length = StreamReadWordBE(s);
    }
    if ((version << 16 | length) == kINDX) {
      // An index among the packets: passed over by its own size.
      const std::uint32_t size = StreamReadDwordBE(s);
      // A size below 8 would not even cover the mark and the size field, and 0 would bring the
      // loop back to the same place endlessly.
      if (size < 8 || !StreamSeek(s, h.pos + size)) return 0;
      continue;
    }
    if (StreamEof(s) && length == 0) return 0;
    if (length >= 12 && version < 2) {
      resync = false;
      h.stream = std::int32_t(StreamReadWordBE(s));
      h.ms = StreamReadDwordBE(s);
      StreamSkip(s, 1);
      h.flags = StreamReadChar(s) & 0xFF;
      if (version == 1) StreamSkip(s, 1);
      // The length includes the header, which is 12 bytes in version 0 and 13 in version 1; the
      // clamp covers a version 1 packet of length 12.
      h.payload = std::max<std::int32_t>(std::int32_t(length) - (version == 1 ? 13 : 12), 0);
      if (h.flags & 2) real_add_index_entry(d, h.stream, h.ms, h.pos);
      // No audio stream is chosen yet and this packet's stream could serve. The slot limit is
      // tested before the arrays are indexed, since the number comes from the file.
      const bool audioFree = as && as->id == Tdemux_stream::StreamIdFirst && h.stream < RealStreamSlots &&
                             d->a_streams[h.stream] && p->layout_ok[std::size_t(h.stream)];
      if (as && h.stream == as->id && as->sh) {
        // After a seek, sound is dropped until a packet whose flags are exactly 2, so that
        // decoding does not start inside a superblock.
        if (p->audio_after_seek == 1 && h.flags != 2) {
          StreamSkip(s, h.payload);
          continue;
        }
      } else if (h.stream == vs->id && vs->sh) {
        if (!readVideo(h)) return 0;
        // The answer is 1 even if the packet only added a fragment and no frame was queued.
        return 1;
      } else if (audioFree) {
        real_bind_audio(d, h.stream);
      } else if (vs->id == Tdemux_stream::StreamIdFirst && h.stream < RealStreamSlots && d->v_streams[h.stream]) {
        vs->id = h.stream;
        vs->sh = d->v_streams[h.stream];
        d->v_streams[h.stream]->ds = vs;
        if (!readVideo(h)) return 0;
        return 1;
      } else {
        StreamSkip(s, h.payload);
        continue;
      }
      const std::int32_t r = readAudio(h);
      if (r < 0) return 0;
      if (r > 0) return 1;
      continue;
    }
    // A damaged header: on at the next indexed packet past it (never back to one already read),
    // else by scanning.
    const auto* vt = table(vs);
    const auto* at = table(as);
    // Leaves the cursor on the entry it jumps to. Entries at or before the damaged position are
    // passed over, and false means that none lies beyond it or the seek failed.
    const auto nextIndexed = [&](const std::vector<Treal_index_entry>& t, std::int32_t& cursor) {
      while (std::size_t(cursor) + 1 < t.size() && t[std::size_t(cursor) + 1].offset <= h.pos) ++cursor;
      if (std::size_t(cursor) + 1 >= t.size()) return false;
      ++cursor;
      return StreamSeek(s, t[std::size_t(cursor)].offset);
    };
    const bool jumped = length < 12 && (vt ? nextIndexed(*vt, p->video_cursor) : at && nextIndexed(*at, p->audio_cursor));
    if (!jumped) {
      // The scan starts one byte further on, so the same bad header cannot be matched again.
      StreamSeek(s, h.pos + 1);
      resync = true;
    }
  }
}

}  // namespace

// The requested stream is ignored, as packets are queued in file order for whichever stream they
// belong to. A video stream object is required even when only sound is read.
std::int32_t real_demux_fill_buffer(Tdemuxer* d, Tdemux_stream*) {
  if (!RealPriv(d) || !d->video) return 0;
  TRealReader reader(d);
  return reader.Fill();
}

// The frame header holds only the low 13 bits of a time counted from kf_base, so it wraps every
// 8192 ms; the packet time supplies the rest. kf_base and kf_pts carry over from frame to frame,
// so frames must come in decode order.
double real_fix_timestamp(const std::uint8_t* s, std::int32_t len, std::uint32_t ms, std::uint32_t fourcc,
                          std::int64_t& kf_base, std::int32_t& kf_pts) {
  std::uint8_t b[4] = {};
  std::memcpy(b, s, std::size_t(std::clamp(len, 0, 4)));
  const std::uint32_t x = ReadDwordBE(b);
  std::int32_t type = 0;
  std::int64_t r = 0;
  if (fourcc == FourCCOf("RV30")) {
    type = (b[0] >> 3) & 3;
    r = (x >> 7) & 0x1FFF;
  } else if (fourcc == FourCCOf("RV40")) {
    type = (b[0] >> 5) & 3;
    r = (x >> 6) & 0x1FFF;
  } else {
    return ms / 1000.0;
  }
  std::int64_t k = 0;
  const std::int64_t t = ms;
  if (type <= 1) {
    // Types 0 and 1 set the base so that their own 13-bit value matches the packet time.
    kf_base = t - r;
    k = t;
  } else {
    const std::int64_t diff = t - kf_base;
    // Joins the high bits of the packet's distance with r, then shifts by 8192 if the result is
    // over 4096 away. With a distance of 8200 and r 8190 the first result is 16382, corrected to
    // 8190.
    k = (diff & ~std::int64_t(0x1FFF)) | r;
    if (k < diff - 4096)
      k += 8192;
    else if (k > diff + 4096)
      k -= 8192;
    k += kf_base;
  }
  if (type != 3) {
    const std::int64_t held = kf_pts;
    kf_pts = std::int32_t(k);
    k = held;
  }
  return double(k) / 1000.0;
}
