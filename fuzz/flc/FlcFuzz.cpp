// The animation reader over arbitrary bytes: one sub-chunk decoder on a small picture (the first
// byte picks it), then the bytes as a whole file, indexed and every frame decoded.
#include <cstddef>
#include <cstdint>
#include "platform/vcl/MemoryStream.h"
#include "sources/flc/FlcFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::uint16_t types[] = {FlcColor256, FlcColor64, FlcDeltaFlc, FlcDeltaFli, FlcBlack, FlcByteRun, FlcCopy};
  TFlcPicture small;
  small.x = 37, small.y = 23;
  DecodeFlcChunk(types[data[0] % 7], data + 1, size - 1, small);

  TMemoryStream s;
  s.Write(data, std::int32_t(size));
  TFLIC hdr;
  if (!ReadFlcHeader(s, hdr) || std::size_t(hdr.x) * hdr.y > (1u << 22)) return 0;
  TFlcPicture pic;
  pic.x = hdr.x, pic.y = hdr.y;
  pic.pixels.assign(std::size_t(hdr.x) * hdr.y, 0);
  for (const TFLCFrameEntry& f : IndexFlcFrames(s)) DecodeFlcFrame(s, f, pic);
  return 0;
}
