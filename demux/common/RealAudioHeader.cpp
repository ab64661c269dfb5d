/*
 * Parses RealAudio headers from memory into TRealAudioHeader and prepares the de-interleaving of
 * their audio. Reads go through one TByteCursor, which jumps to its end on the first failure, so
 * the parser can read a run of fields and look at ok once at the end. ReadRealAudioCodecData has
 * to follow the header on the same cursor, because it starts where the codec id stopped. The
 * interleaver, codec and sizes found there are the kind of values the later functions take: the
 * codec lookups, the superblock check and the in-place sipr reorder.
 */
#include "demux/common/RealAudioHeader.h"
#include "demux/common/StreamReaders.h"
#include "demux/common/FourCC.h"
#include <cstring>

std::uint32_t TByteCursor::u8() {
  const std::uint8_t* p = take(1);
  return p ? p[0] : 0;
}

std::uint32_t TByteCursor::u16() {
  const std::uint8_t* p = take(2);
  return p ? ReadWordBE(p) : 0;
}

std::uint32_t TByteCursor::u32() {
  const std::uint8_t* p = take(4);
  return p ? ReadDwordBE(p) : 0;
}

// Comparing n with left() instead of adding it to at keeps a huge length from wrapping round.
void TByteCursor::skip(std::size_t n) {
  if (n > left()) {
    ok = false;
    at = size;
  } else {
    at += n;
  }
}

// A request for 0 bytes succeeds even at the end, so an empty string or empty codec data is no
// failure.
const std::uint8_t* TByteCursor::take(std::size_t n) {
  if (n > left()) {
    ok = false;
    at = size;
    return nullptr;
  }
  const std::uint8_t* p = data + at;
  at += n;
  return p;
}

namespace {

// Missing characters stay zero: the two bytes "ab" give 0x00006261, and a null p gives 0.
std::uint32_t fourccOf(const std::uint8_t* p, std::size_t n) {
  std::uint8_t b[4] = {};
  if (p) std::memcpy(b, p, n < 4 ? n : 4);
  return ReadDwordLE(b);
}

// A length byte and text: its first four characters.
std::uint32_t shortString(TByteCursor& c) {
  // The cursor passes the whole text even when it is longer than the four characters kept, so the
  // next field is read from the right place.
  const std::uint32_t len = c.u8();
  const std::uint8_t* p = c.take(len);
  return fourccOf(p, len);
}

}  // namespace

bool ReadRealAudioHeader(TByteCursor& c, TRealAudioHeader& h, bool realMedia) {
  const std::uint8_t* magic = c.take(4);
  if (!magic || fourccOf(magic, 4) != RealAudioMagic) return false;
  return ReadRealAudioHeaderBody(c, h, realMedia);
}

bool ReadRealAudioCodecData(TByteCursor& c, const TRealAudioHeader& h, std::vector<std::uint8_t>& data) {
  c.skip(h.version == 5 ? 4 : 3);
  const std::uint32_t len = c.u32();
  const std::uint8_t* p = c.take(len);
  // After a failed take both pointers are null, which empties data, so bytes from an earlier call
  // don't survive.
  data.assign(p, p ? p + len : p);
  return p != nullptr;
}

bool ReadRealAudioHeaderBody(TByteCursor& c, TRealAudioHeader& h, bool realMedia) {
  h.version = c.u16();
  if (h.version == 3) {
    // A file's size counts from behind this field: four bytes of magic, two of version and two of
    // size make the 8 added in the test below. That test therefore needs a cursor that began at
    // the magic.
    h.header_size = c.u16();
    c.skip(10);
    h.data_size = c.u32();
    for (int i = 0; i < (realMedia ? 3 : 4); ++i) c.skip(c.u8());
    // Then a length byte and a code (a file has it only when its header runs that far).
    if (realMedia || c.at < h.header_size + 8) {
      c.skip(realMedia ? 2 : 1);
      const std::uint32_t len = c.u8();
      c.skip(4);
      // Four bytes are passed in any case, then the rest of a longer code: a length of 6 skips 4
      // and then 2.
      if (len > 4) c.skip(len - 4);
    }
    // Version 3 reads none of these from the header, so they are set to fixed values.
    h.codec = FourCCOf("14_4");
    h.sample_rate = 8000;
    h.channels = 1;
    h.frame_size = 240;
    h.sub_packet_h = 30;
    h.samplesize = 16;
    return c.ok;
  }
  if (h.version != 4 && h.version != 5) return false;
  c.skip(2);
  c.skip(4);
  h.data_size = c.u32();
  // The inner version replaces the outer one and decides the layout from here on; a value other
  // than 5 is handled as 4.
  h.version = c.u16() == 5 ? 5 : 4;
  h.header_size = c.u32();
  h.flavor = c.u16();
  h.coded_frame_size = c.u32();
  c.skip(4);
  h.bytes_per_minute = c.u32();
  c.skip(4);
  h.sub_packet_h = c.u16();
  if (h.sub_packet_h == 0x1234) h.sub_packet_h = 30;
  h.frame_size = c.u16();
  h.sub_packet_size = c.u16();
  c.skip(2);
  if (h.version == 5) c.skip(6);
  h.sample_rate = c.u16();
  c.skip(2);
  h.samplesize = c.u16() / 8;
  h.channels = c.u16();
  if (h.version == 5) {
    h.interleaver = fourccOf(c.take(4), 4);
    h.codec = fourccOf(c.take(4), 4);
  } else {
    if (realMedia) {
      h.interleaver = shortString(c);
    } else {
      // Here the length byte is passed unread and four bytes are taken whatever it says.
      c.skip(1);
      h.interleaver = fourccOf(c.take(4), 4);
    }
    h.codec = shortString(c);
  }
  // Both renames are done before the caller sees the codec, because the lookups below compare
  // exact ids: "test" becomes "cook" and so gets tag 0x2004.
  if (h.codec == FourCCOf("test")) h.codec = FourCCOf("cook");
  // The 14.4 codec under its older name, as some writers still store it.
  if (h.codec == FourCCOf("lpcJ")) h.codec = FourCCOf("14_4");
  return c.ok;
}

std::uint16_t RealAudioFormatTag(std::uint32_t codec) {
  struct TTag {
    std::uint32_t id;
    std::uint16_t tag;
  };
  static constexpr TTag kTags[] = {{FourCCOf("14_4"), 0x2002}, {FourCCOf("28_8"), 0x2003}, {FourCCOf("cook"), 0x2004},
                                   {FourCCOf("atrc"), 0x0270}, {FourCCOf("sipr"), 0x0130}, {FourCCOf("dnet"), 0x2000},
                                   {FourCCOf("raac"), 0x2006}, {FourCCOf("racp"), 0x2007}};
  for (const TTag& t : kTags)
    if (t.id == codec) return t.tag;
  return 0;
}

// "14_4" and "28_8" have a format tag but no codec data, so this list is shorter than the tag
// table.
bool RealAudioHasCodecData(std::uint32_t codec) {
  for (std::uint32_t id : {FourCCOf("cook"), FourCCOf("atrc"), FourCCOf("sipr"), FourCCOf("dnet"), FourCCOf("raac"),
                           FourCCOf("racp")})
    if (id == codec) return true;
  return false;
}

bool RealInterleaved(std::uint32_t il) {
  return il == FourCCOf("Int4") || il == FourCCOf("genr") || il == FourCCOf("sipr");
}

bool RealSuperblockFits(std::uint32_t il, std::int64_t h, std::int64_t w, std::int64_t c, std::int64_t s, std::int64_t b) {
  constexpr std::int64_t kMaxSuperblock = 64 * 1024 * 1024;
  if (!RealInterleaved(il)) return true;
  if (h <= 0 || w <= 0 || b <= 0 || h * w > kMaxSuperblock || b > h * w) return false;
  // The left side is the end of the last write: the start of the last row pair plus h blocks of c
  // bytes. With h = 4 and w = 100, c = 50 gives 200 + 200 = 400 and just fits; c = 51 gives 404
  // and is refused.
  if (il == FourCCOf("Int4")) return h >= 2 && c > 0 && (h / 2 - 1) * 2 * w + h * c <= h * w;
  // Rows must split into whole sub-packets: w = 100 passes with s = 50 and fails with s = 30.
  if (il == FourCCOf("genr")) return s > 0 && w % s == 0;
  return true;
}

namespace {

// No group stands in two pairs, so the order of the swaps doesn't matter and a second pass would
// undo the first. Groups not listed, such as 4, stay in place.
constexpr std::uint8_t kSiprSwaps[38][2] = {
    {0, 63},  {1, 22},  {2, 44},  {3, 90},  {5, 81},  {7, 31},  {8, 86},  {9, 58},  {10, 36}, {12, 68},
    {13, 39}, {14, 73}, {15, 53}, {16, 69}, {17, 57}, {19, 88}, {20, 34}, {21, 71}, {24, 46}, {25, 94},
    {26, 54}, {28, 75}, {29, 50}, {32, 70}, {33, 92}, {35, 74}, {38, 85}, {40, 56}, {42, 87}, {43, 65},
    {45, 59}, {48, 79}, {49, 93}, {51, 89}, {55, 95}, {61, 76}, {67, 83}, {77, 80}};

// Nibble n is the high half of byte n / 2 when n is odd.
void swapNibbles(std::uint8_t* buf, std::int64_t i, std::int64_t o) {
  // Both nibbles are read before either is written, and the second write reads its byte afresh, so
  // two nibbles of one byte work too: 0xAB with i = 0 and o = 1 becomes 0xAA, then 0xBA.
  const std::uint8_t a = (i & 1) ? buf[i >> 1] >> 4 : buf[i >> 1] & 15;
  const std::uint8_t b = (o & 1) ? buf[o >> 1] >> 4 : buf[o >> 1] & 15;
  buf[i >> 1] = std::uint8_t((i & 1) ? (buf[i >> 1] & 15) | b << 4 : (buf[i >> 1] & 0xF0) | b);
  buf[o >> 1] = std::uint8_t((o & 1) ? (buf[o >> 1] & 15) | a << 4 : (buf[o >> 1] & 0xF0) | a);
}

}  // namespace

void RealSiprReorder(std::uint8_t* buf, std::int64_t h, std::int64_t w) {
  // Nibbles per group, rounded down; a remainder at the end of the block is left alone. For h = 6
  // and w = 80, n is 10, and the pair {0, 63} exchanges nibbles 0-9 with 630-639.
  const std::int64_t n = h * w * 2 / 96;
  for (const auto& pair : kSiprSwaps)
    for (std::int64_t k = 0; k < n; ++k) swapNibbles(buf, pair[0] * n + k, pair[1] * n + k);
}
