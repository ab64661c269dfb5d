// Picture bytes from the fuzzer: loading must end in a picture or a clean error, and a loaded
// picture must survive the operations skins run on it.
#include "foundation/graphics/FastDIB.h"
#include "foundation/graphics/FastPNG.h"
#include "foundation/graphics/Regions.h"
#include "platform/vcl/MemoryStream.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TPointerStream pngStream(data, std::int64_t(size));
    TFastPNG png;
    png.LoadFromStream(pngStream);
  } catch (const Exception&) {
  }
  TFastDIB dib(false);
  try {
    TPointerStream stream(data, std::int64_t(size));
    dib.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  if (dib.Empty() || std::int64_t(dib.Width()) * dib.Height() > (1 << 20)) return 0;
  FastDIBToRegion(0, 0, 0, 0, dib, 0, 0);
  dib.Blur(2);
  TMemoryStream out;
  dib.SaveToStream(out);
  return 0;
}
