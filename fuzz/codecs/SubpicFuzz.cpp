// DVD sub-picture units on damaged bytes: the first byte says whether the next 24 are a
// highlight; the rest is the unit, parsed and drawn onto a small picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "codecs/dvd/Subpicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TSubpicture sp;
  const bool highlight = data[0] & 1;
  ++data, --size;
  if (highlight && size >= sizeof(TSpHli)) {
    sp.hli.assign(data, data + sizeof(TSpHli));
    data += sizeof(TSpHli), size -= sizeof(TSpHli);
  }
  sp.data.assign(data, data + size);
  TSubpicPalette palette;
  std::memset(palette, 0x80, sizeof palette);
  constexpr int w = 48, h = 20;
  std::vector<std::uint8_t> y(w * h), u(w * h / 4), v(w * h / 4);
  DrawSubpicture(sp, palette, y.data(), u.data(), v.data(), w, h);
  return 0;
}
