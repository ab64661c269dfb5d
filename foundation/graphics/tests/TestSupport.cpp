/*
 * Takes PNG files apart and puts them back together at chunk level, and uses libpng to produce and
 * decode whole pictures. Chunk edits run from SplitPng, through changes to the list such as
 * ResplitIdat, to JoinPng, which works out lengths and checksums afresh. WritePng turns a recipe
 * and its seed into a repeatable file, and DecodeWithLibpng gives the pixels to compare a reader
 * with. Both hand libpng callbacks that work on byte vectors, so no disk file is involved.
 */
#include "TestSupport.h"
#include <png.h>
#include <zlib.h>
#include <random>
#include <stdexcept>

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

}  // namespace

std::vector<PngChunk> SplitPng(const std::vector<std::uint8_t>& png) {
  std::vector<PngChunk> chunks;
  // Skips the 8-byte signature without comparing it.
  std::size_t at = 8;
  // Twelve bytes are the smallest chunk: length, name and CRC at four bytes each, with no data.
  // The stored CRC is not kept, because JoinPng calculates a new one.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Be32(&png[at]);
    PngChunk c;
    c.name.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
    c.data.assign(png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length));
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return chunks;
}

std::vector<std::uint8_t> JoinPng(const std::vector<PngChunk>& chunks) {
  std::vector<std::uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
  for (const auto& c : chunks) {
    PutBe32(out, std::uint32_t(c.data.size()));
    // The checksum covers the name and the data but not the length, so the place where the name
    // starts is remembered. Names must be four characters long for the 4 + size count to be right.
    const std::size_t nameAt = out.size();
    out.insert(out.end(), c.name.begin(), c.name.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    std::uint32_t crc = std::uint32_t(crc32(0, &out[nameAt], uInt(4 + c.data.size())));
    // Inverting every bit guarantees a checksum that differs from the correct one.
    PutBe32(out, c.badCrc ? ~crc : crc);
  }
  return out;
}

// Joins the data of all IDAT chunks and puts the re-cut pieces where the first one stood; the
// other chunks keep their order. Ten bytes with sizes {3, 0} become 3 and 7, and with {4} they
// become 4, 4 and 2. The size list needs at least one entry when there is IDAT data.
std::vector<PngChunk> ResplitIdat(const std::vector<PngChunk>& chunks, const std::vector<std::size_t>& sizes) {
  std::vector<std::uint8_t> idat;
  for (const auto& c : chunks)
    if (c.name == "IDAT") idat.insert(idat.end(), c.data.begin(), c.data.end());
  std::vector<PngChunk> out;
  bool placed = false;
  for (const auto& c : chunks) {
    if (c.name != "IDAT") {
      out.push_back(c);
      continue;
    }
    if (placed) continue;
    placed = true;
    std::size_t at = 0, k = 0;
    while (at < idat.size()) {
      std::size_t n = sizes[std::min(k++, sizes.size() - 1)];
      // A zero size takes everything left, which also keeps the loop moving forward, and a piece
      // larger than the remainder is cut to it.
      if (n == 0 || at + n > idat.size()) n = idat.size() - at;
      out.push_back(PngChunk{"IDAT", std::vector<std::uint8_t>(idat.begin() + std::ptrdiff_t(at), idat.begin() + std::ptrdiff_t(at + n))});
      at += n;
    }
  }
  return out;
}

namespace {

// libpng hands back the pointer given to png_set_write_fn, here the output vector.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but a null callback would make libpng use its default one, which
// takes the output pointer for a FILE.
void NoFlush(png_structp) {}

// Read position over bytes it does not own; the vector must live until decoding ends.
struct ReadCursor {
  const std::vector<std::uint8_t>* data;
  std::size_t at;
};
void ReadFromVector(png_structp png, png_bytep out, png_size_t length) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp point in DecodeWithLibpng, so the copy below
  // is not reached with too few bytes.
  if (cursor->at + length > cursor->data->size()) png_error(png, "short");
  std::memcpy(out, cursor->data->data() + cursor->at, length);
  cursor->at += length;
}

// Samples per pixel by PNG colour type: RGB 3, grey with alpha 2, RGBA 4, and one for grey and
// palette.
int Channels(int colorType) { return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1; }

}  // namespace

std::vector<std::uint8_t> WritePng(const PngRecipe& recipe) {
  // Samples and palette are drawn from this one generator in a fixed order, so changing the order
  // or number of draws changes the picture a seed stands for.
  std::mt19937 rng(recipe.seed);
  const int channels = Channels(recipe.colorType);
  // Rows are rounded up to whole bytes: 13 one-bit pixels need (13 + 7) / 8 = 2 bytes.
  const std::size_t rowBytes = (std::size_t(recipe.width) * std::size_t(channels * recipe.depth) + 7) / 8;
  std::vector<std::vector<std::uint8_t>> rows(std::size_t(recipe.height), std::vector<std::uint8_t>(rowBytes));
  const int paletteSize = recipe.colorType == 3 ? (1 << std::min(recipe.depth, 8)) : 0;
  for (auto& row : rows)
    for (auto& b : row) b = std::uint8_t(recipe.smooth ? 0x40 + rng() % 3 : rng());
  if (recipe.colorType == 3 && recipe.depth == 8)  // keep indices inside a palette smaller than 256
    for (auto& row : rows)
      for (auto& b : row) b = std::uint8_t(b % 200);
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Errors inside libpng jump back to this point and leave the function as an exception.
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng write failed");
  png_set_write_fn(png, &out, WriteToVector, NoFlush);
  png_set_compression_level(png, recipe.compression);
  if (recipe.filter) png_set_filter(png, 0, recipe.filter);
  png_set_IHDR(png, info, png_uint_32(recipe.width), png_uint_32(recipe.height), recipe.depth, recipe.colorType,
               recipe.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (recipe.colorType == 3) {
    // An 8-bit palette gets 200 entries, matching the index limit above. Smaller depths get a
    // colour for every possible index, such as 16 at depth 4.
    const int n = recipe.depth == 8 ? 200 : paletteSize;
    for (int i = 0; i < n; ++i) palette.push_back(png_color{png_byte(rng()), png_byte(rng()), png_byte(rng())});
    png_set_PLTE(png, info, palette.data(), n);
  }
  if (recipe.gamma > 0) png_set_gAMA(png, info, recipe.gamma);
  std::vector<png_byte> alphas;
  png_color_16 trnsColour{};
  if (recipe.trns) {
    if (recipe.colorType == 3) {
      // The first entries get alpha 0, 60, 120, 180 and 240, or fewer when the palette is shorter.
      // Entries beyond the tRNS list count as opaque.
      for (int i = 0; i < int(palette.size()) && i < 5; ++i) alphas.push_back(png_byte(i * 60));
      png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (recipe.colorType == 0 || recipe.colorType == 2) {
      // Grey and RGB pictures name one transparent colour, scaled to the depth: at 8 bits grey is
      // 85 and RGB is 127, 63, 255. Types with their own alpha channel may not carry tRNS, so they
      // are passed over.
      const int max = (1 << recipe.depth) - 1;
      trnsColour.gray = png_uint_16(max / 3);
      trnsColour.red = png_uint_16(max / 2), trnsColour.green = png_uint_16(max / 4), trnsColour.blue = png_uint_16(max);
      png_set_tRNS(png, info, nullptr, 0, &trnsColour);
    }
  }
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Takes one pointer per row and runs all Adam7 passes itself when interlacing is on.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

RgbaPicture DecodeWithLibpng(const std::vector<std::uint8_t>& bytes) {
  RgbaPicture pic;
  ReadCursor cursor{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng read failed");
  png_set_read_fn(png, &cursor, ReadFromVector);
  // The header has to be read before the conversions can be chosen, and they all have to be set
  // before png_read_update_info puts them into effect.
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  pic.hasAlpha = colorType & PNG_COLOR_MASK_ALPHA;
  // A 0xFF byte after each RGB triple makes these pixels four bytes wide too, which the row
  // spacing below relies on.
  if (!pic.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  pic.width = int(png_get_image_width(png, info));
  pic.height = int(png_get_image_height(png, info));
  pic.rgba.assign(std::size_t(pic.width) * std::size_t(pic.height) * 4, 0);
  std::vector<png_bytep> rows;
  // The pointers lead into pic.rgba, so it must have its full size before this and must not be
  // resized until the rows are read.
  for (int y = 0; y < pic.height; ++y) rows.push_back(pic.rgba.data() + std::size_t(y) * std::size_t(pic.width) * 4);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return pic;
}
