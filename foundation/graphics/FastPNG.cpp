/*
 * Reads a PNG stream into a list of chunk objects and decodes its pixels into buffers held by the
 * header chunk. TFastPNG::LoadFromStream creates an object for each chunk it keeps, lists it, then
 * lets it read its data and check its CRC. The header must come first because it sizes the
 * buffers. Palettes and colour samples pass through the owner's GammaTable, so a gamma chunk
 * affects what is loaded after it. The first IDAT chunk inflates, unfilters and stores the rows,
 * reading on through directly following IDAT chunks. Colour rows end up bottom-up, alpha rows
 * top-down.
 */
#include "foundation/graphics/FastPNG.h"
#include "platform/vcl/HandleStream.h"
#include <zlib.h>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t PngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint32_t MaxChunkLength = 0x7FFFFFFFu;
constexpr std::int32_t PieceSize = 65535;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool ReadBigEndian32(TStream& stream, std::uint32_t& value) {
  std::uint8_t b[4];
  if (stream.Read(b, 4) != 4) return false;
  value = BigEndian32(b);
  return true;
}

// Continues a running CRC; a chunk starts from 0 with its four name bytes, then adds the data. The
// length field is not covered.
std::uint32_t ChunkCrc(std::uint32_t crc, const void* data, std::uint32_t size) {
  return std::uint32_t(crc32(crc, static_cast<const Bytef*>(data), size));
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

using TChunkFactory = std::unique_ptr<TChunk> (*)(TFastPNG*);
struct TRegisteredChunk {
  const char* name;
  TChunkFactory create;
};
template <class T>
std::unique_ptr<TChunk> MakeChunk(TFastPNG* owner) { return std::make_unique<T>(owner); }

// Maps chunk names to constructors. Names missing here, cHRM aside, become a plain TChunk if the
// first letter is lower case and stop the reading if it is upper case, which in PNG marks a
// critical chunk.
const TRegisteredChunk RegisteredChunks[] = {
    {"IEND", MakeChunk<TChunkIEND>}, {"IHDR", MakeChunk<TChunkIHDR>}, {"IDAT", MakeChunk<TChunkIDAT>},
    {"PLTE", MakeChunk<TChunkPLTE>}, {"gAMA", MakeChunk<TChunkgAMA>}, {"tRNS", MakeChunk<TChunktRNS>},
};

// Bits per sample unit the picture rows are built from, or 0 for a pair PNG forbids.
int PictureBitsPerPixel(std::uint8_t colorType, std::uint8_t depth) {
  switch (colorType) {
    case 0:
      // A DIB has no 2-bit format in use here, so depth 2 is widened to 4; 16-bit samples keep
      // their high byte in the 8-bit picture.
      return depth == 1 ? 1 : (depth == 2 || depth == 4) ? 4 : (depth == 8 || depth == 16) ? 8 : 0;
    case 3:
      return depth == 1 ? 1 : (depth == 2 || depth == 4) ? 4 : depth == 8 ? 8 : 0;
    case 4:
      return (depth == 8 || depth == 16) ? 8 : 0;
    case 2:
    case 6:
      return (depth == 8 || depth == 16) ? 24 : 0;
    default:
      return 0;
  }
}

int SamplesPerPixel(std::uint8_t colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

std::uint8_t PaethPredictor(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // Ties go to left, then above, then upper left, and the order must match the encoder's. With a =
  // 10, b = 20, c = 15 the estimate is 15, so c wins.
  if (pa <= pb && pa <= pc) return std::uint8_t(a);
  if (pb <= pc) return std::uint8_t(b);
  return std::uint8_t(c);
}

// Works in place from left to right, so bytes at i - bpp are already restored. prev must be the
// restored previous row, all zeros for the first one. Filter 0 and unknown numbers leave the row
// as it is.
void Unfilter(std::uint8_t filter, std::uint8_t* cur, const std::uint8_t* prev, std::uint32_t n, std::uint32_t bpp) {
  switch (filter) {
    case 1:
      for (std::uint32_t i = bpp; i < n; ++i) cur[i] = std::uint8_t(cur[i] + cur[i - bpp]);
      break;
    case 2:
      for (std::uint32_t i = 0; i < n; ++i) cur[i] = std::uint8_t(cur[i] + prev[i]);
      break;
    case 3:
      for (std::uint32_t i = 0; i < n; ++i) {
        int left = i >= bpp ? cur[i - bpp] : 0;
        cur[i] = std::uint8_t(cur[i] + ((left + prev[i]) >> 1));
      }
      break;
    case 4:
      for (std::uint32_t i = 0; i < n; ++i) {
        int left = i >= bpp ? cur[i - bpp] : 0;
        int upLeft = i >= bpp ? prev[i - bpp] : 0;
        cur[i] = std::uint8_t(cur[i] + PaethPredictor(left, prev[i], upLeft));
      }
      break;
    default:
      break;
  }
}

void SetIndex(std::uint8_t* row, int bpp, std::uint32_t x, std::uint8_t index) {
  // Changes just the bits of pixel x and keeps its neighbours, because interlaced passes fill the
  // same byte at different times.
  switch (bpp) {
    case 1:
      if (index & 1) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= std::uint8_t(~(0x80 >> (x & 7)));
      break;
    case 4:
      if (x & 1) row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F));
      else row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default:
      row[x] = index;
      break;
  }
}

std::uint32_t SampleAt(const std::uint8_t* row, int depth, std::uint32_t index) {
  // index counts samples, not pixels: sample 5 at depth 2 lies in byte 1, shifted right by 4.
  switch (depth) {
    case 1: return (row[index >> 3] >> (7 - (index & 7))) & 1;
    case 2: return (row[index >> 2] >> (6 - 2 * (index & 3))) & 3;
    case 4: return (row[index >> 1] >> (4 - 4 * (index & 1))) & 15;
    case 8: return row[index];
    default: return (std::uint32_t(row[2 * index]) << 8) | row[2 * index + 1];
  }
}

}  // namespace

[[noreturn]] void RaisePNGInvalid() { throw EInvalidGraphic(QStringLiteral("PNG is invalid")); }

// ---- TChunk ----

bool TChunk::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  std::memcpy(fName, chunkName, 4);
  // Read in pieces so that a length the file cannot back allocates no more than the file holds.
  fData.clear();
  std::uint32_t crc = ChunkCrc(0, chunkName, 4);
  std::uint32_t left = size;
  std::vector<std::uint8_t> piece(std::min<std::uint32_t>(size, PieceSize));
  while (left > 0) {
    std::int32_t want = std::int32_t(std::min<std::uint32_t>(left, PieceSize));
    std::int32_t got = stream.Read(piece.data(), want);
    if (got <= 0) return false;
    fData.insert(fData.end(), piece.data(), piece.data() + got);
    crc = ChunkCrc(crc, piece.data(), std::uint32_t(got));
    left -= std::uint32_t(got);
  }
  // The extra zero is not counted in fDataSize; it keeps fData non-empty even for a chunk of
  // length 0.
  fData.push_back(0);
  fDataSize = size;
  std::uint32_t stored;
  return ReadBigEndian32(stream, stored) && stored == crc;
}

int TChunk::Index() const { return fOwner ? fOwner->Chunks().IndexOf(this) : -1; }
TChunkIHDR* TChunk::Header() const { return fOwner ? fOwner->Header() : nullptr; }

int TPNGList::IndexOf(const TChunk* chunk) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == chunk) return int(i);
  return -1;
}

// ---- TChunkIHDR ----

void TChunkIHDR::SetPalette(const RGBQUAD* entries, int count) {
  count = std::min(count, 256);
  std::memcpy(BitmapInfo.bmiColors, entries, sizeof(RGBQUAD) * std::size_t(count));
}

void TChunkIHDR::MakeGreyPalette() {
  const int entries = 1 << BitsPerPixel();
  const auto& gamma = fOwner->GammaTable;
  RGBQUAD table[256] = {};
  for (int i = 0; i < entries; ++i) {
    // Spreads the levels evenly over 0 to 255 before gamma: level 5 of 16 becomes 5 * 255 / 15 =
    // 85.
    std::uint8_t v = gamma[std::size_t(std::nearbyint(double(i) * 255.0 / double(entries - 1)))];
    table[i] = RGBQUAD{v, v, v, 0};
  }
  SetPalette(table, entries);
}

bool TChunkIHDR::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  if (!TChunk::LoadFromStream(stream, chunkName, size)) return false;
  // The fields take 13 bytes, up to offset 12. Returning false here or below ends the loading
  // before any IDAT, which TFastPNG::LoadFromStream turns into an exception.
  if (fDataSize <= 12) return false;
  IHDRData.Width = BigEndian32(Data());
  IHDRData.Height = BigEndian32(Data() + 4);
  IHDRData.BitDepth = Data()[8];
  IHDRData.ColorType = Data()[9];
  IHDRData.CompressionMethod = Data()[10];
  IHDRData.FilterMethod = Data()[11];
  IHDRData.InterlaceMethod = Data()[12];
  if (IHDRData.Width == 0 || IHDRData.Height == 0 || IHDRData.CompressionMethod != 0 || IHDRData.InterlaceMethod > 1)
    return false;
  // Beyond the reader's own rules: refuse forbidden colour/depth pairs and oversize pictures.
  const int bpp = PictureBitsPerPixel(IHDRData.ColorType, IHDRData.BitDepth);
  if (bpp == 0) return false;
  if (!PictureSizeAllowed(IHDRData.Width, IHDRData.Height)) RaisePictureTooLarge(IHDRData.Width, IHDRData.Height);

  const std::int64_t width = IHDRData.Width, height = IHDRData.Height;
  BytesPerRow = std::int32_t(DibStride(width, bpp));
  auto& h = BitmapInfo.bmiHeader;
  h = BITMAPINFOHEADER{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biPlanes = 1;
  h.biWidth = LONG(width);
  h.biHeight = LONG(height);
  h.biBitCount = WORD(bpp);
  HasPalette = bpp <= 8;
  h.biClrUsed = HasPalette ? (1u << bpp) : 0;
  std::memset(BitmapInfo.bmiColors, 0, sizeof BitmapInfo.bmiColors);
  try {
    ImageData.assign(std::size_t(BytesPerRow * height), 0);
    // One byte per pixel without row padding, filled just for the two colour types with alpha and
    // empty otherwise.
    ImageAlpha.assign((IHDRData.ColorType == 4 || IHDRData.ColorType == 6) ? std::size_t(width * height) : 0, 0);
    ExtraImageData.assign(IHDRData.BitDepth == 16 ? ImageData.size() : 0, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Uses the gamma known so far; TChunkIDAT builds the palette again in case a gAMA chunk came in
  // between.
  if (IHDRData.ColorType == 0 || IHDRData.ColorType == 4) MakeGreyPalette();
  return true;
}

// ---- TChunkPLTE ----

bool TChunkPLTE::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  if (!TChunk::LoadFromStream(stream, chunkName, size)) return false;
  if (fDataSize % 3 != 0 || fDataSize / 3 > 256) return false;
  fCount = int(fDataSize / 3);
  const auto& gamma = fOwner->GammaTable;
  for (int i = 0; i < fCount; ++i) {
    const std::uint8_t* p = Data() + 3 * i;
    // The file stores red, green, blue and RGBQUAD begins with blue, hence the reversed order.
    fEntries[i] = RGBQUAD{gamma[p[2]], gamma[p[1]], gamma[p[0]], 0};
  }
  if (auto* header = Header()) header->SetPalette(fEntries, fCount);
  return true;
}

RGBQUAD TChunkPLTE::GetPaletteItem(int index) const {
  if (index < 0 || index >= fCount) RaisePNGInvalid();
  return fEntries[index];
}

// ---- TChunkgAMA ----

std::uint32_t TChunkgAMA::Gamma() const { return fDataSize >= 4 ? BigEndian32(Data()) : 0; }

bool TChunkgAMA::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  if (!TChunk::LoadFromStream(stream, chunkName, size)) return false;
  const std::uint32_t g = Gamma();
  if (g != 0) {
    auto& table = fOwner->GammaTable;
    // The chunk holds gamma times 100000. A value of 45455 gives an exponent close to 1 and an
    // almost unchanged table; 100000 gives about 0.4545, which lifts 64 to 136.
    const double exponent = 1.0 / (2.2 * double(g) / 100000.0);
    for (int i = 0; i < 256; ++i) {
      table[i] = std::uint8_t(std::nearbyint(255.0 * std::pow(double(i) / 255.0, exponent)));
      fOwner->InverseGamma[table[i]] = std::uint8_t(i);
    }
  }
  return true;
}

// ---- TChunktRNS ----

bool TChunktRNS::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  // Checked before reading because the chunk's bytes are copied whole into PaletteValues below.
  if (size > 256) RaisePNGInvalid();
  if (!TChunk::LoadFromStream(stream, chunkName, size)) return false;
  PaletteValues.fill(255);
  std::memcpy(PaletteValues.data(), Data(), fDataSize);
  fBitTransparency = false;
  if (auto* header = Header()) {
    switch (header->IHDRData.ColorType) {
      case 0:
      case 2:
        fBitTransparency = true;
        break;
      case 3: {
        int notOpaque = 0;
        for (std::uint32_t i = 0; i < fDataSize; ++i) notOpaque += Data()[i] != 255;
        fBitTransparency = notOpaque == 1;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

std::uint32_t TChunktRNS::TransparentColor() const {
  auto* header = Header();
  if (!header) return 0;
  auto colour = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Red goes in the low byte here, the reverse of the DIB's pixel order.
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
  };
  const auto& gamma = fOwner->GammaTable;
  switch (header->IHDRData.ColorType) {
    case 0:
      if (fDataSize >= 2) {
        std::uint32_t v = header->IHDRData.BitDepth == 16 ? Data()[0] : Data()[1];
        const RGBQUAD& e = header->BitmapInfo.bmiColors[v & 0xFF];
        return colour(e.rgbRed, e.rgbGreen, e.rgbBlue);
      }
      return 0;
    case 2:
      if (fDataSize >= 6) return colour(gamma[Data()[1]], gamma[Data()[3]], gamma[Data()[5]]);
      return 0;
    case 3:
      if (auto* plte = fOwner->Chunks().ItemFromClass<TChunkPLTE>())
        for (std::uint32_t i = 0; i < fDataSize; ++i)
          if (Data()[i] == 0 && int(i) < plte->Count()) {
            RGBQUAD e = plte->GetPaletteItem(int(i));
            return colour(e.rgbRed, e.rgbGreen, e.rgbBlue);
          }
      return 0;
    default:
      return 0;
  }
}

// ---- TChunkIDAT ----

void TChunkIDAT::StoreRow(const std::uint8_t* row, std::uint32_t count, std::uint32_t y, std::uint32_t x0,
                          std::uint32_t dx) {
  TChunkIHDR& h = *FHeader;
  const auto& gamma = fOwner->GammaTable;
  const int depth = h.IHDRData.BitDepth;
  // Colour rows are stored bottom-up, so y = 0 goes into the last one, while alpha below is
  // addressed from the top.
  const std::size_t rowStart = std::size_t(ImageHeight - 1 - y) * std::size_t(h.BytesPerRow);
  std::uint8_t* dst = h.ImageData.data() + rowStart;
  std::uint8_t* extra = h.ExtraImageData.empty() ? nullptr : h.ExtraImageData.data() + rowStart;
  std::uint8_t* alpha = h.ImageAlpha.empty() ? nullptr : h.ImageAlpha.data() + std::size_t(y) * ImageWidth;
  const int bpp = h.BitsPerPixel();
  const int samples = SamplesPerPixel(h.IHDRData.ColorType);

  // Pixel i of the row lands at x0 + i * dx: a pass with x0 = 2 and dx = 4 fills columns 2, 6, 10
  // and so on.
  for (std::uint32_t i = 0, x = x0; i < count; ++i, x += dx) {
    const std::uint32_t first = i * std::uint32_t(samples);
    switch (h.IHDRData.ColorType) {
      case 0:
      case 3: {
        std::uint32_t v = SampleAt(row, depth, first);
        if (depth == 16) {
          extra[x] = std::uint8_t(v);
          v >>= 8;
        } else if (depth == 2 && h.IHDRData.ColorType == 0) {
          // Maps grey levels 0 to 3 onto entries 0, 5, 10 and 15 of the 16-entry grey palette.
          // Palette indices of type 3 must not be scaled.
          v *= 5;
        }
        SetIndex(dst, bpp, x, std::uint8_t(v));
        break;
      }
      case 4: {
        std::uint32_t v = SampleAt(row, depth, first), a = SampleAt(row, depth, first + 1);
        if (depth == 16) {
          extra[x] = std::uint8_t(v);
          v >>= 8;
          a >>= 8;
        }
        dst[x] = std::uint8_t(v);
        alpha[x] = std::uint8_t(a);
        break;
      }
      default: {  // 2 and 6
        for (int c = 0; c < 3; ++c) {
          std::uint32_t v = SampleAt(row, depth, first + std::uint32_t(c));
          if (depth == 16) {
            extra[3 * x + 2 - c] = gamma[v & 0xFF];
            v >>= 8;
          }
          // Gamma is applied to the sample here because 24-bit pictures have no palette to carry
          // it; c = 0 is red and goes to the third byte.
          dst[3 * x + 2 - c] = gamma[v];
        }
        if (samples == 4) alpha[x] = std::uint8_t(SampleAt(row, depth, first + 3) >> (depth == 16 ? 8 : 0));
        break;
      }
    }
  }
}

bool TChunkIDAT::LoadFromStream(TStream& stream, const char* chunkName, std::uint32_t size) {
  // Does not call TChunk::LoadFromStream: the data is inflated as it is read and not kept in
  // fData.
  std::memcpy(fName, chunkName, 4);
  fDataSize = size;
  FHeader = Header();
  if (!FHeader) return false;
  fOwner->FIDATDecoded = true;
  if (FHeader->IHDRData.ColorType == 0 || FHeader->IHDRData.ColorType == 4) FHeader->MakeGreyPalette();

  const TIHDRData& info = FHeader->IHDRData;
  ImageWidth = info.Width;
  ImageHeight = info.Height;
  const std::uint32_t bitsPerPixel = std::uint32_t(SamplesPerPixel(info.ColorType)) * info.BitDepth;
  Row_Bytes = std::uint32_t((std::uint64_t(ImageWidth) * bitsPerPixel + 7) / 8);
  // Filters look back one whole pixel, or one byte when pixels are smaller than that; 16-bit RGB
  // gives 6.
  Offset = std::max<std::uint32_t>(1, bitsPerPixel / 8);
  for (auto& buffer : Row_Buffer) buffer.assign(Row_Bytes + 1, 0);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  // Releases the zlib state on every return from here on.
  struct InflateEnd {
    z_stream* z;
    ~InflateEnd() { inflateEnd(z); }
  } inflateEnd{&zs};

  std::vector<std::uint8_t> input(PieceSize);
  std::uint32_t remaining = size;
  std::uint32_t crc = ChunkCrc(0, chunkName, 4);
  bool failed = false;

  // Fills `n` bytes of inflated data; false at a failure or when the data runs out.
  auto inflateInto = [&](std::uint8_t* out, std::uint32_t n) -> bool {
    zs.next_out = out;
    zs.avail_out = n;
    while (zs.avail_out > 0) {
      if (zs.avail_in == 0) {
        // The zlib stream may be split anywhere across consecutive IDAT chunks. At the end of one,
        // its CRC is checked and the next header read; an empty chunk just repeats this step. zs
        // keeps its state, so inflating resumes where it stopped.
        if (remaining == 0) {
          std::uint32_t stored, length;
          char name[4];
          if (!ReadBigEndian32(stream, stored)) return false;
          if (stored != crc) return failed = true, false;
          if (!ReadBigEndian32(stream, length) || stream.Read(name, 4) != 4) return false;
          if (std::memcmp(name, "IDAT", 4) != 0 || length > MaxChunkLength) return failed = true, false;
          remaining = length;
          crc = ChunkCrc(0, name, 4);
          continue;
        }
        std::int32_t got = stream.Read(input.data(), std::int32_t(std::min<std::uint32_t>(remaining, PieceSize)));
        if (got <= 0) return false;
        crc = ChunkCrc(crc, input.data(), std::uint32_t(got));
        remaining -= std::uint32_t(got);
        zs.next_in = input.data();
        zs.avail_in = std::uint32_t(got);
      }
      int ret = inflate(&zs, Z_NO_FLUSH);
      // The compressed data may end exactly with the requested bytes; ending earlier is a failure.
      if (ret == Z_STREAM_END) return zs.avail_out == 0;
      if (ret != Z_OK && ret != Z_BUF_ERROR) return failed = true, false;
    }
    return true;
  };

  static constexpr std::uint32_t startRow[7] = {0, 0, 4, 0, 2, 0, 1}, startCol[7] = {0, 4, 0, 2, 0, 1, 0};
  static constexpr std::uint32_t rowStep[7] = {8, 8, 8, 4, 4, 2, 2}, colStep[7] = {8, 8, 4, 4, 2, 2, 1};
  const bool adam7 = info.InterlaceMethod == 1;
  fOwner->FInterlaceMethod = adam7 ? imAdam7 : imNone;
  bool complete = true;
  for (int pass = 0; pass < (adam7 ? 7 : 1) && complete; ++pass) {
    const std::uint32_t r0 = adam7 ? startRow[pass] : 0, c0 = adam7 ? startCol[pass] : 0;
    const std::uint32_t dr = adam7 ? rowStep[pass] : 1, dc = adam7 ? colStep[pass] : 1;
    if (r0 >= ImageHeight || c0 >= ImageWidth) continue;  // empty passes carry no rows
    // Rounded up: with width 5, c0 = 4 and dc = 8 the pass still has one pixel per row. The
    // subtraction relies on the test above, as unsigned values would wrap.
    const std::uint32_t passWidth = (ImageWidth - c0 + dc - 1) / dc;
    const std::uint32_t passBytes = std::uint32_t((std::uint64_t(passWidth) * bitsPerPixel + 7) / 8);
    // Each pass is filtered as a picture of its own, so its first row must see zeros as the row
    // above.
    std::fill(Row_Buffer[0].begin(), Row_Buffer[0].end(), 0);
    std::fill(Row_Buffer[1].begin(), Row_Buffer[1].end(), 0);
    for (std::uint32_t y = r0; y < ImageHeight; y += dr) {
      std::uint8_t* cur = Row_Buffer[RowUsed].data();
      const std::uint8_t* prev = Row_Buffer[1 - RowUsed].data() + 1;
      if (!inflateInto(cur, passBytes + 1)) {
        complete = false;
        break;
      }
      // The row must be unfiltered before it is stored, and stays in its buffer because it becomes
      // prev for the next one when RowUsed flips.
      Unfilter(cur[0], cur + 1, prev, passBytes, Offset);
      StoreRow(cur + 1, passWidth, y, c0, dc);
      RowUsed = 1 - RowUsed;
    }
  }
  // Rows stored before the failure stay in the header's buffers, so a cut-off file still shows
  // what was decoded.
  if (!complete || failed) return false;
  // The rest of the last chunk (normally the zlib checksum) belongs to it; its CRC ends the chunk.
  while (remaining > 0) {
    std::int32_t got = stream.Read(input.data(), std::int32_t(std::min<std::uint32_t>(remaining, PieceSize)));
    if (got <= 0) return false;
    crc = ChunkCrc(crc, input.data(), std::uint32_t(got));
    remaining -= std::uint32_t(got);
  }
  std::uint32_t stored;
  return ReadBigEndian32(stream, stored) && stored == crc;
}

// ---- TFastPNG ----

TChunkIHDR* TFastPNG::Header() const { return dynamic_cast<TChunkIHDR*>(FChunkList.GetItem(0)); }

void TFastPNG::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(stream);
}

void TFastPNG::LoadFromStream(TStream& stream) {
  FChunkList.Clear();
  FIDATDecoded = false;
  FInterlaceMethod = imNone;
  // Identity tables again, so that the gamma of an earlier picture does not carry over into this
  // one.
  for (int i = 0; i < 256; ++i) GammaTable[i] = InverseGamma[i] = std::uint8_t(i);

  std::uint8_t signature[8];
  // A wrong signature is no error here: the list stays empty and TFastDIB::LoadFromStream can pass
  // the data to Qt.
  if (stream.Read(signature, 8) != 8 || std::memcmp(signature, PngSignature, 8) != 0) return;

  bool idatMet = false, unknownCritical = false;
  for (;;) {
    std::uint32_t length;
    char name[4];
    if (!ReadBigEndian32(stream, length)) break;
    if (stream.Read(name, 4) != 4) break;
    const bool first = FChunkList.Count() == 0;
    if (first && std::memcmp(name, "IHDR", 4) != 0) return;
    if (length > MaxChunkLength) break;
    const bool isIDAT = std::memcmp(name, "IDAT", 4) == 0;
    if ((isIDAT && FIDATDecoded) || std::memcmp(name, "cHRM", 4) == 0) {
      // Jumps over the data and its 4-byte CRC unchecked. This covers IDAT chunks left after
      // decoding, for example one holding just the tail of the zlib stream.
      stream.Seek(std::int64_t(length) + 4, soCurrent);
      continue;
    }
    idatMet = idatMet || isIDAT;
    std::unique_ptr<TChunk> chunk;
    for (const auto& reg : RegisteredChunks)
      if (std::memcmp(reg.name, name, 4) == 0) chunk = reg.create(this);
    if (!chunk) {
      if (IsUpper(name[0])) {
        unknownCritical = true;
        break;
      }
      chunk = std::make_unique<TChunk>(this);
    }
    TChunk* current = chunk.get();
    std::memcpy(current->fName, name, 4);
    // Listed before it loads, so a chunk that fails stays in the list with whatever it had read;
    // current remains usable because the list now owns the object.
    FChunkList.Add(std::move(chunk));
    if (!current->LoadFromStream(stream, name, length)) break;
    // Anything after IEND is left unread.
    if (std::memcmp(name, "IEND", 4) == 0) break;
  }
  // An unknown critical chunk is a quiet end: the header stands, the picture stays blank.
  if (!idatMet && !unknownCritical) RaisePNGInvalid();
}
