// The sequence-header and frame-header parsers on any bytes: they read only what they are given.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/VideoSequenceHeaders.h"
#include "foundation/baseutils/AC3DTSHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so reads past it are caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint8_t* p = bytes.data();
  const auto n = std::int32_t(size);
  TVideoSequenceInfo info{};
  ParseMpegSequenceHeader(info, p, n);
  ParseMpegExtension(info, p, n);
  ParseH264Sps(info, p, n);
  ParseVC1SequenceHeader(info, p, n);
  std::int32_t rate = 0, bitRate = 0, channels = 0;
  if (size >= 7) ParseAC3Header(p, rate, bitRate, channels);
  if (size >= 10) ParseDTSHeader(p, rate, bitRate, channels);
  if (size >= 7) ParseADTSHeader(p, nullptr, nullptr);
  TMpaFrameHeader h;
  if (size >= 4) ParseMpegAudioHeader(p, n, &h);
  return 0;
}
