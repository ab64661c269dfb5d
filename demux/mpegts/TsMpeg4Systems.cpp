// MPEG-4 systems in transport streams: the initial object descriptor of a program map, object
// descriptor sections, elementary stream descriptors with their decoder and SL configurations,
// and the SL packet header in front of each access unit.
#include <algorithm>
#include "codecs/bitstream/BitStream.h"
#include "demux/mpegts/TsInternal.h"

namespace {
// A longer decoder configuration is cut to its first 4096 bytes, not rejected.
constexpr std::size_t kMaxDsi = 4096;

// A descriptor's tag, content and the bytes it takes; false when it does not fit.
bool nextDescriptor(const std::uint8_t*& p, std::int32_t& left, std::int32_t& tag, const std::uint8_t*& content,
                    std::int32_t& size) {
  // The shortest descriptor is a tag and one length byte. On every failure p and left stay as they
  // were, which ends the callers' loops.
  if (left < 2) return false;
  tag = p[0];
  std::int32_t at = 1, len = 0;
  // The length comes in up to four groups of seven bits, the high bit saying that another follows:
  // 0x81 0x05 gives (1 << 7) | 5 = 133. Four groups make 28 bits at most, so len cannot turn
  // negative.
  for (int i = 0; i < 4 && at < left; ++i) {
    const std::uint8_t b = p[at++];
    len = (len << 7) | (b & 0x7F);
    if (!(b & 0x80)) break;
  }
  if (len > left - at) return false;
  content = p + at;
  size = len;
  p += at + len;
  left -= at + len;
  return true;
}

// Object numbers are read only together with their stream type. A pair that maps to EsUnknown
// makes parseEsDescriptor drop the whole descriptor.
std::uint32_t formatOfObject(std::int32_t streamType, std::int32_t object) {
  if (streamType == 4) {
    if (object == 0x6A) return EsMpeg1Video;
    if (object >= 0x60 && object <= 0x65) return EsMpeg2Video;
    if (object == 0x20) return EsMpeg4Video;
    if (object == 0x21) return EsAvc1Video;
    if (object == 0x24) return EsHevcVideo;
  } else if (streamType == 5) {
    if (object == 0x40) return EsAacAudio;
    if (object == 0x64) return EsLatmAudio;
    if (object == 0x6B || (object >= 0x66 && object <= 0x69)) return EsMpegAudio;
  }
  return EsUnknown;
}

void parseSlConfig(Tts_mp4_es::TSl& sl, const std::uint8_t* c, std::int32_t n) {
  if (n < 1) return;
  sl = {};
  sl.predefined = c[0];
  if (sl.predefined == 0) {
    if (n < 16) return;
    sl.flags = c[1];
    sl.ts_res = (std::uint32_t(c[2]) << 24) | (c[3] << 16) | (c[4] << 8) | c[5];
    sl.ocr_res = (std::uint32_t(c[6]) << 24) | (c[7] << 16) | (c[8] << 8) | c[9];
    sl.ts_len = c[10];
    sl.ocr_len = c[11];
    sl.au_len = c[12];
    sl.inst_bitrate_len = c[13];
    sl.degr_len = c[14] >> 4;
    // This five-bit length straddles two bytes: c[14] = 0x05 and c[15] = 0x80 give (5 << 1) | 1 =
    // 11.
    sl.au_seq_len = ((c[14] & 0x0F) << 1) | (c[15] >> 7);
    sl.packet_seq_len = (c[15] >> 2) & 0x1F;
  } else if (sl.predefined == 1) {
    sl.ts_res = 1000;
    sl.ts_len = 32;
  } else if (sl.predefined == 2) {
    // 4 is the use_ts bit in the flags unpacked below.
    sl.flags = 4;
  }
  const std::uint8_t f = sl.flags;
  sl.au_start = f & 0x80;
  sl.au_end = f & 0x40;
  sl.rap = f & 0x20;
  sl.rap_only = f & 0x10;
  sl.padding = f & 0x08;
  sl.use_ts = f & 0x04;
  sl.idle = f & 0x02;
  sl.duration = f & 0x01;
  // Lengths past what a time stamp can hold are damage.
  sl.ts_len = std::min(sl.ts_len, 57);
  sl.ocr_len = std::min(sl.ocr_len, 57);
  sl.au_len = std::min(sl.au_len, 32);
  // The duration fields lie in bytes 16 to 23, so the flag alone is not enough to read them.
  if (sl.duration && n >= 24) {
    sl.timescale = (std::uint32_t(c[16]) << 24) | (c[17] << 16) | (c[18] << 8) | c[19];
    sl.au_duration = (c[20] << 8) | c[21];
    sl.cts_duration = (c[22] << 8) | c[23];
  }
}

// Everything is gathered in a local entry and reaches the map only at the end, so a cut or
// unsupported descriptor leaves the list of streams unchanged.
void parseEsDescriptor(Tts_pmt& map, const std::uint8_t* c, std::int32_t n) {
  if (n < 3) return;
  Tts_mp4_es es;
  es.es_id = (c[0] << 8) | c[1];
  const std::uint8_t flags = c[2];
  std::int32_t at = 3;
  // Three optional fields come before the nested descriptors, the middle one with its own length
  // byte. Flags 0xC0 with c[5] = 4 move at from 3 to 5 and then to 10.
  if (flags & 0x80) at += 2;
  if ((flags & 0x40) && at < n) at += 1 + c[at];
  if (flags & 0x20) at += 2;
  // The skips above can run past the content, so this has to come before p is formed.
  if (at > n) return;
  const std::uint8_t* p = c + at;
  std::int32_t left = n - at, tag = 0, size = 0;
  const std::uint8_t* content = nullptr;
  bool recognised = false;
  while (nextDescriptor(p, left, tag, content, size)) {
    // Thirteen fixed bytes precede the descriptors nested in this one; q starts after them to look
    // for the decoder configuration.
    if (tag == 4 && size >= 13) {
      es.stream_type = content[1] >> 2;
      const std::int32_t object = content[0];
      es.format = (es.stream_type == 1 && object == 1) ? EsMpeg4ObjectDescriptors : formatOfObject(es.stream_type, object);
      recognised = es.format != EsUnknown;
      // Streams of the program map that refer to this ID are switched to SL packets; only entries
      // already in map.es are reached.
      if (recognised)
        for (Tts_pmt_es& e : map.es)
          if (e.mp4_es_id == es.es_id) e.format = EsMpeg4SLStream;
      const std::uint8_t* q = content + 13;
      std::int32_t qleft = size - 13, qtag = 0, qsize = 0;
      const std::uint8_t* qc = nullptr;
      while (nextDescriptor(q, qleft, qtag, qc, qsize))
        if (qtag == 5) es.dsi.assign(qc, qc + std::min<std::size_t>(std::size_t(qsize), kMaxDsi));
    } else if (tag == 5) {
      es.dsi.assign(content, content + std::min<std::size_t>(std::size_t(size), kMaxDsi));
    } else if (tag == 6) {
      parseSlConfig(es.sl, content, size);
    }
  }
  if (!recognised) return;
  // Sections repeat, so an entry with the same ID is replaced instead of the list growing. Either
  // way, pointers from TsMp4EsOfPid should not be held across this.
  auto same = std::find_if(map.mp4es.begin(), map.mp4es.end(), [&](const Tts_mp4_es& e) { return e.es_id == es.es_id; });
  if (same != map.mp4es.end()) *same = std::move(es);
  else map.mp4es.push_back(std::move(es));
}
}  // namespace

// Object descriptors contain further descriptors, so this calls itself on their content. Each
// level is shorter than the one around it, which bounds the depth.
void TsParseMp4Descriptors(Tts_pmt& map, const std::uint8_t* p, std::int32_t len) {
  std::int32_t tag = 0, size = 0;
  const std::uint8_t* c = nullptr;
  while (nextDescriptor(p, len, tag, c, size)) {
    switch (tag) {
      case 1:  // object descriptor
        if (size >= 2 && !(c[1] & 0x20)) TsParseMp4Descriptors(map, c + 2, size - 2);
        break;
      case 2:  // initial object descriptor
        if (size >= 2) {
          // The ID has ten bits: c[0] = 0x01 and c[1] = 0x40 give 5. Bit 0x20 of c[1] says that no
          // nested descriptors follow here.
          map.od_id = (c[0] << 2) | (c[1] >> 6);
          if (!(c[1] & 0x20) && size >= 7) TsParseMp4Descriptors(map, c + 7, size - 7);
        }
        break;
      case 3:
        parseEsDescriptor(map, c, size);
        break;
      default:
        break;
    }
  }
}

void TsParseSlSection(Tts_pmt& map, const TTsSection& s) {
  const std::int32_t at = TsSectionStart(s);
  if (at < 0) return;
  const std::uint8_t* p = s.bytes.data() + at;
  const std::int32_t length = ((p[1] & 0x0F) << 8) | p[2];
  if (length > 4093 || p[0] != 5 || !(p[5] & 1)) return;
  // The length counts from the fourth byte, so five more header bytes and a four-byte checksum
  // come off it: 50 leaves 41. A negative result is harmless, as nextDescriptor wants at least two
  // bytes.
  TsParseMp4Descriptors(map, p + 8, std::min(length - 9, s.len - at - 8));
}

const Tts_mp4_es* TsMp4EsOfPid(const Tts_priv* st, std::int32_t pid) {
  for (const Tts_pmt& m : st->pmts)
    for (const Tts_pmt_es& e : m.es)
      if (e.pid == pid && e.mp4_es_id >= 0)
        for (const Tts_mp4_es& d : m.mp4es)
          if (d.es_id == e.mp4_es_id) return &d;
  return nullptr;
}

// Returns the header's size in bytes, or -1 when the packet carries no payload or the header does
// not fit. cts is written only when a stamp was read, so the caller's value otherwise stands.
std::int32_t TsParseSlHeader(const Tts_mp4_es& es, Tts_pid_stream& rec, const std::uint8_t* p, std::int32_t len,
                             double& cts, std::int32_t& auLength, bool& auStart) {
  const Tts_mp4_es::TSl& sl = es.sl;
  TBitStream bs(p, len);
  // One byte is held back so that some payload must remain: 10 bytes allow a header of 72 bits.
  const std::int64_t limit = std::int64_t(len) * 8 - 8;
  std::int64_t used = 0;
  auto bits = [&](int n) -> std::int64_t {
    if (n <= 0) return 0;
    // used grows even when a read is refused, so every later read of a bit fails too and the check
    // at the end sees it.
    used += n;
    return used > limit ? -1 : bs.BitRead(n);
  };
  auStart = sl.au_start ? bits(1) == 1 : false;
  bool auEnd = sl.au_end ? bits(1) == 1 : false;
  if (!sl.au_start && !sl.au_end) {
    // Without start and end flags a packet starts an access unit if the one before ended one, and
    // itself always ends one.
    auStart = rec.last_au_end;
    auEnd = true;
  }
  rec.last_au_end = auEnd;
  // Only the flag is here; the clock value comes after the sequence number, so these reads must
  // keep their order.
  const bool ocr = sl.ocr_len > 0 && bits(1) == 1;
  if (sl.idle && bits(1) == 1) return -1;
  // A padding count of zero means the packet is nothing but padding. The count is present only
  // when the padding bit is set, which the short circuit respects.
  if (sl.padding && bits(1) == 1 && bits(3) == 0) return -1;
  bits(sl.packet_seq_len);
  if (sl.degr_len > 0 && bits(1) == 1) bits(sl.degr_len);
  if (ocr) bits(sl.ocr_len);
  auLength = 0;
  if (auStart) {
    if (sl.rap) bits(1);
    bits(sl.au_seq_len);
    bool dtsFlag = false, ctsFlag = false, rateFlag = false;
    if (sl.use_ts) {
      dtsFlag = bits(1) == 1;
      ctsFlag = bits(1) == 1;
    }
    if (sl.inst_bitrate_len > 0) rateFlag = bits(1) == 1;
    if (dtsFlag) bits(sl.ts_len);
    if (ctsFlag) {
      const std::int64_t t = bits(sl.ts_len);
      // The stamp becomes seconds: 45000 at a resolution of 90000 is 0.5.
      if (t >= 0 && sl.ts_res > 0) cts = double(t) / sl.ts_res;
    }
    if (sl.au_len > 0) auLength = std::int32_t(std::max<std::int64_t>(0, bits(sl.au_len)));
    if (rateFlag) bits(sl.inst_bitrate_len);
  }
  if (used > limit) return -1;
  return std::int32_t((used + 7) / 8);
}
