// RealAudio format blocks on damaged bytes: the wave format, the ".ra" header behind it and
// the super-block layouts its values ask for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "codecs/audio/RealAudioCodec.h"
#include "demux/common/FourCC.h"
#include "demux/common/RealAudioHeader.h"
#include "platform/dshow/MediaGuids.h"

// Wraps the input as a COOK format block, and only if that parses with a header present uses the
// frame size and height read from it to size and run both reorder routines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = FourCCGuid("COOK");
  mt.formattype = FORMAT_WaveFormatEx;
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.data();
  TRealAudioFormat format;
  if (!ReadRealAudioFormat(&mt, format) || !format.header) return 0;
  const std::size_t c = format.rai.coded_frame_size, h = format.rai.sub_packet_h;
  // Zero sizes would leave nothing to reorder, and the cap keeps the buffer below at 5 MiB or
  // less.
  if (!c || !h || c * h > (1u << 20)) return 0;
  // Five equal blocks: with c = 100 and h = 4, 2000 bytes, of which the length passed below covers
  // the last 1600.
  std::vector<std::uint8_t> super(c * h * 5, 0x5A);
  RealDeinterleaveCopy(super.data(), super.data() + c * h, super.size() - c * h, std::uint32_t(c), std::uint32_t(h),
                       format.rai.sub_packet_size, format.interleaver == FourCCOf("Int4"));
  RealSiprReorder(super.data(), std::int64_t(h), std::int64_t(c));
  return 0;
}
