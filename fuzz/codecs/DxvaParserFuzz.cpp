// The codec library's hardware-decoding parsers on damaged streams: the first byte picks H.264
// (with or without length prefixes) or VC-1 (simple or advanced), the next two split extradata
// from payloads, the rest is cut into access units at 0xFF 0xFE markers; every entry point the
// picture decoders call runs on each unit.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "outside/libcodec/dxva/H264DxvaParser.h"
#include "outside/libcodec/dxva/Vc1DxvaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int mode = data[0] % 3;
  const std::size_t extra = std::size_t(data[1]) << 8 | data[2];
  data += 3, size -= 3;
  const std::size_t headerSize = extra < size ? extra : size;
  const std::uint8_t* header = data;
  data += headerSize, size -= headerSize;
  std::vector<std::pair<const std::uint8_t*, std::size_t>> units;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < size; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xFE) {
      units.push_back({data + start, i - start});
      start = i + 2;
    }
  units.push_back({data + start, size - start});
  if (mode == 0) {
    TH264DxvaParser p(header, headerSize);
    DXVA_PicParams_H264 pp{};
    DXVA_Qmatrix_H264 qm{};
    int surface = 0;
    for (const auto& [unit, len] : units) {
      TCodecDecodeParam param{};
      param.nSize = sizeof param;
      param.pSource = unit;
      param.cSource = std::uint32_t(len);
      param.rtStart = std::int64_t(len) * 1000;
      int framePoc = 0, outPoc = 0;
      std::int64_t outStart = 0;
      if (p.DecodeBuffer(param, &framePoc, &outPoc, &outStart) < 0) continue;
      for (std::uint16_t i = 0; i < 20; ++i) {
        DXVA_Slice_H264_Long slice{};
        slice.slice_id = i;
        p.UpdateRefFrameSliceLong(&pp, &slice);
      }
      int fieldType = 0, sliceType = 0;
      if (p.BuildPicParams(&pp, &qm, &fieldType, &sliceType) != S_OK) continue;
      p.SetCurrentPicture(surface, &pp);
      p.UpdateRefFramesList(&pp);
      for (int s = 0; s < 22; ++s) p.IsRefFrameInUse(s);
      surface = (surface + 1) % 22;
    }
  } else {
    TVc1DxvaParser p(mode == 2, header, headerSize, 720, 576);
    for (const auto& [unit, len] : units) {
      DXVA_PictureParameters pp{};
      int fieldType = 0, sliceType = 0, firstField = 0;
      bool repeat = false;
      if (p.UpdatePictureParam(&pp, &fieldType, &sliceType, unit, len, &firstField, false, &repeat) != S_OK) continue;
      if (firstField > 0) p.UpdatePictureParam(&pp, nullptr, nullptr, unit, len, nullptr, true, &repeat);
      p.IsSkipped();
    }
  }
  return 0;
}
