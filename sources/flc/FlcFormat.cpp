/*
 * Turns the bytes of an FLI or FLC stream into an 8-bit picture with a palette. IndexFlcFrames
 * walks the frame chunks and notes where each one's sub-chunks begin; DecodeFlcFrame later returns
 * to one entry and passes its sub-chunks through DecodeFlcChunk to the decoder for their type.
 * Delta decoders change only some pixels, so the caller keeps one TFlcPicture and decodes frames
 * in order, from the first frame or a key frame.
 */
#include "sources/flc/FlcFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes past the end read as 0 and clear ok, so a short chunk ends its decoder.
struct TChunkReader {
  const std::uint8_t* p;
  std::size_t n, pos = 0;
  bool ok = true;
  // pos never passes n, so the subtraction cannot wrap.
  bool Has(std::size_t k) const { return ok && n - pos >= k; }
  std::uint8_t U8() {
    if (!Has(1)) return ok = false, 0;
    return p[pos++];
  }
  std::int8_t S8() { return std::int8_t(U8()); }
  std::uint16_t U16() {
    // The low byte is read in its own statement because C++ does not fix which operand of | is
    // evaluated first.
    const std::uint8_t lo = U8();
    return std::uint16_t(lo | U8() << 8);
  }
};

struct TPictureWriter {
  TFlcPicture& pic;
  // Pixels outside the picture are dropped, while the caller's column still moves on.
  void Put(std::int64_t row, std::int64_t col, std::uint8_t v) {
    if (row >= 0 && row < pic.y && col >= 0 && col < pic.x) pic.pixels[std::size_t(row) * pic.x + std::size_t(col)] = v;
  }
};

TFlcChunkResult decodeColor(TChunkReader& r, TFlcPicture& pic, bool sixBit) {
  int written = 0, index = 0;
  const int packets = r.U16();
  for (int p = 0; p < packets && r.ok; ++p) {
    // The index carries over between packets: skip 10 and count 5 fill entries 10 to 14, and a
    // skip of 2 then continues at 17.
    index += r.U8();
    const int count = r.U8();
    const int n = count == 0 ? 256 : count;
    for (int k = 0; k < n && r.Has(3); ++k, ++index) {
      std::uint32_t red = r.U8(), green = r.U8(), blue = r.U8();
      // Six-bit levels end at 63, which becomes 252.
      if (sixBit) red = (red * 4) & 0xFF, green = (green * 4) & 0xFF, blue = (blue * 4) & 0xFF;
      // Colours past the last entry are still read, so that the next packet starts at the right
      // byte.
      if (index > 255) continue;
      pic.palette[index] = red << 16 | green << 8 | blue;
      ++written;
    }
  }
  // The index only grows, so no entry is counted twice and 256 means the whole palette was set.
  return {written == 256, false};
}

void decodeDeltaFlc(TChunkReader& r, TFlcPicture& pic) {
  TPictureWriter w{pic};
  int lines = r.U16();
  std::int64_t row = 0;
  while (lines > 0 && r.ok && row < pic.y) {
    const std::uint16_t word = r.U16();
    if (!r.ok) break;
    // Both top bits set make the word a negative line skip: 0xFFFE is -2 and moves row down by 2.
    // Skips do not use up the line count.
    if ((word & 0xC000) == 0xC000) {
      row -= std::int16_t(word);
      continue;
    }
    // With only the top bit set, the low byte is the row's last pixel. The row stays, since its
    // packet count is still to come.
    if ((word & 0xC000) == 0x8000) {
      w.Put(row, pic.x - 1, std::uint8_t(word));
      continue;
    }
    std::int64_t col = 0;
    for (int p = 0; p < word && r.ok; ++p) {
      col += r.U8();
      // Sizes count pairs of bytes: 3 copies six pixels, and -3 repeats the next two bytes three
      // times, also six pixels.
      const int c = r.S8();
      if (c >= 0) {
        for (int k = 0; k < 2 * c && r.ok; ++k) w.Put(row, col++, r.U8());
      } else {
        const std::uint8_t a = r.U8(), b = r.U8();
        for (int k = 0; k < -c && r.ok; ++k) w.Put(row, col++, a), w.Put(row, col++, b);
      }
    }
    ++row;
    --lines;
  }
}

void decodeDeltaFli(TChunkReader& r, TFlcPicture& pic) {
  TPictureWriter w{pic};
  // The first row is given once and the others follow it directly; this form has no line skips.
  std::int64_t row = r.U16();
  const int lines = r.U16();
  for (int l = 0; l < lines && r.ok && row < pic.y; ++l, ++row) {
    const int packets = r.U8();
    std::int64_t col = 0;
    for (int p = 0; p < packets && r.ok; ++p) {
      col += r.U8();
      // A size of 0 copies nothing (a packet that only skips): no byte follows it.
      const int c = r.S8();
      if (c >= 0) {
        for (int k = 0; k < c && r.ok; ++k) w.Put(row, col++, r.U8());
      } else {
        const std::uint8_t v = r.U8();
        for (int k = 0; k < -c; ++k) w.Put(row, col++, v);
      }
    }
  }
}

// The sign works the other way round from the delta decoders: a negative size copies bytes and a
// positive one repeats a single byte.
void decodeByteRun(TChunkReader& r, TFlcPicture& pic) {
  for (int row = 0; row < pic.y && r.ok; ++row) {
    std::uint8_t* line = pic.pixels.data() + std::size_t(row) * pic.x;
    r.U8();  // the old packet count, not trusted
    int col = 0;
    while (col < pic.x && r.Has(1)) {
      const int c = r.S8();
      // A size of 0 ends the row, and the pixels not yet reached keep their old values.
      if (c == 0) break;
      if (c < 0) {
        // The whole run is read so the next one starts where the file says; only its part
        // inside the row is written.
        for (int k = 0; k < -c && r.ok; ++k) {
          const std::uint8_t v = r.U8();
          if (col < pic.x && r.ok) line[col++] = v;
        }
      } else {
        const std::uint8_t v = r.U8();
        const int n = std::min(c, pic.x - col);
        if (r.ok) std::memset(line + col, v, std::size_t(n));
        col += n;
      }
    }
  }
}

}  // namespace

std::int64_t FlcFrameDuration(const TFLIC& hdr) {
  // Speeds of 0 and 1 both count as 1, so a duration is never zero. A speed of 5 gives 714,285
  // units in an FLI file; 40 gives 400,000 in an FLC file.
  const std::int64_t s = hdr.ticks < 2 ? 1 : hdr.ticks;
  return hdr.id == FliMagic ? 10'000'000 * s / 70 : 10'000'000 * s / 1000;
}

bool ReadFlcHeader(TStream& s, TFLIC& hdr) {
  std::memset(&hdr, 0, sizeof hdr);
  // The bytes go straight into the packed struct, which relies on a little-endian machine.
  if (s.Seek(0, soBeginning) != 0 || s.Read(&hdr, sizeof hdr) != int(sizeof hdr)) return false;
  return (hdr.id == FliMagic || hdr.id == FlcMagic) && hdr.bpp == 8;
}

TFlcChunkResult DecodeFlcChunk(std::uint16_t type, const std::uint8_t* data, std::size_t size, TFlcPicture& pic) {
  if (pic.pixels.size() < std::size_t(pic.x) * std::size_t(pic.y)) pic.pixels.resize(std::size_t(pic.x) * pic.y);
  TChunkReader r{data, data ? size : 0};
  switch (type) {
    case FlcColor256: return decodeColor(r, pic, false);
    case FlcColor64: return decodeColor(r, pic, true);
    case FlcDeltaFlc: decodeDeltaFlc(r, pic); return {};
    case FlcDeltaFli: decodeDeltaFli(r, pic); return {};
    case FlcBlack: std::fill(pic.pixels.begin(), pic.pixels.end(), 0); return {false, true};
    case FlcByteRun: decodeByteRun(r, pic); return {false, true};
    case FlcCopy:
      if (data) std::memcpy(pic.pixels.data(), data, std::min(size, std::size_t(pic.x) * pic.y));
      return {false, true};
    default: return {};
  }
}

namespace {

struct TSubChunk {
  std::int64_t start = 0;
  std::uint32_t size = 0;
  std::uint16_t type = 0;
};

// A sub-chunk header at the stream's position; false when it is short or cannot hold itself.
bool readSubChunk(TStream& s, TSubChunk& c) {
  std::uint8_t h[6];
  c.start = s.GetPosition();
  if (s.Read(h, 6) != 6) return false;
  // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
  // bit.
  c.size = std::uint32_t(h[0] | h[1] << 8 | h[2] << 16 | std::uint32_t(h[3]) << 24);
  c.type = std::uint16_t(h[4] | h[5] << 8);
  // The size includes the 6 header bytes. Refusing less keeps size - 6 in readPayload from
  // wrapping and makes every step to the next sub-chunk go forward.
  return c.size >= 6;
}

// The sub-chunk's payload, never more than the stream holds.
std::vector<std::uint8_t> readPayload(TStream& s, const TSubChunk& c, std::int64_t streamSize) {
  const std::int64_t want = std::min<std::int64_t>(c.size - 6, std::max<std::int64_t>(0, streamSize - (c.start + 6)));
  std::vector<std::uint8_t> data(std::size_t(std::max<std::int64_t>(0, want)));
  const int got = data.empty() ? 0 : s.Read(data.data(), int(data.size()));
  data.resize(std::size_t(std::max(0, got)));
  return data;
}

bool seekTo(TStream& s, std::int64_t pos) { return s.Seek(pos, soBeginning) == pos; }

}  // namespace

std::vector<TFLCFrameEntry> IndexFlcFrames(TStream& s) {
  std::vector<TFLCFrameEntry> frames;
  const std::int64_t streamSize = s.GetSize();
  std::uint8_t h[16];
  if (!seekTo(s, 128)) return frames;
  // The prefix chunk is optional. When the 16 bytes at 128 are not its header they may be the
  // first frame's, so the position goes back to 128.
  if (s.Read(h, 16) == 16 && (h[4] | h[5] << 8) == FlcPrefixChunk) {
    const std::uint32_t size = std::uint32_t(h[0] | h[1] << 8 | h[2] << 16 | std::uint32_t(h[3]) << 24);
    if (!seekTo(s, 128 + std::int64_t(size))) return frames;
  } else if (!seekTo(s, 128)) {
    return frames;
  }
  for (;;) {
    const std::int64_t at = s.GetPosition();
    if (s.Read(h, 16) != 16) break;
    TFLCFrameEntry f;
    f.size = std::uint32_t(h[0] | h[1] << 8 | h[2] << 16 | std::uint32_t(h[3]) << 24);
    f.type = std::uint16_t(h[4] | h[5] << 8);
    f.chunks = std::uint16_t(h[6] | h[7] << 8);
    // A size below 16 could not hold the frame's own header, and a size of 0 would find the same
    // frame again and again.
    if (f.type != FlcFrameChunk || f.size < 16) break;
    f.Position = at + 16;
    f.KeyFrame = frames.empty();
    // Before its first decoding a frame is a place to start from when its last sub-chunk is a
    // whole picture and it also sets the whole palette: a picture alone would keep whatever
    // palette the last decoded frame left.
    bool fullPalette = false, damaged = false;
    for (int i = 0; i < f.chunks; ++i) {
      TSubChunk c;
      if (!readSubChunk(s, c)) {
        damaged = true;
        break;
      }
      if (c.type == FlcColor256 || c.type == FlcColor64) {
        // The palette is decoded into a 0 × 0 picture only to learn whether all 256 entries are
        // set.
        TFlcPicture scratch;
        const std::vector<std::uint8_t> data = readPayload(s, c, streamSize);
        fullPalette = DecodeFlcChunk(c.type, data.data(), data.size(), scratch).fullPalette;
      }
      f.KeyFrame = c.type == FlcByteRun || c.type == FlcBlack || c.type == FlcCopy;
      if (!seekTo(s, c.start + c.size)) {
        damaged = true;
        break;
      }
    }
    // The next frame is found by this frame's own size, wherever its last sub-chunk ended.
    if (damaged || !seekTo(s, at + f.size)) break;
    f.KeyFrame = f.KeyFrame && fullPalette;
    frames.push_back(f);
  }
  return frames;
}

// Draws over what pic already holds. False is also the normal result for a delta frame, so it does
// not mean that decoding failed.
bool DecodeFlcFrame(TStream& s, const TFLCFrameEntry& frame, TFlcPicture& pic) {
  if (!seekTo(s, frame.Position)) return false;
  const std::int64_t streamSize = s.GetSize();
  bool fullPalette = false, fullImage = false;
  for (int i = 0; i < frame.chunks; ++i) {
    TSubChunk c;
    if (!readSubChunk(s, c)) break;
    const std::vector<std::uint8_t> data = readPayload(s, c, streamSize);
    const TFlcChunkResult r = DecodeFlcChunk(c.type, data.data(), data.size(), pic);
    fullPalette |= r.fullPalette;
    fullImage |= r.fullImage;
    // The next sub-chunk is found by the stored size, so a decoder need not use up its whole
    // payload.
    if (!seekTo(s, c.start + c.size)) break;
  }
  return fullPalette && fullImage;
}
