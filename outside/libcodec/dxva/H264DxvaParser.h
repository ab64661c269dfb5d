#pragma once
// The H.264 side of hardware decoding in the codec library: parses each access unit, keeps the
// reference pictures and the output order, and fills the accelerator's picture, scaling-list and
// slice records for the picture decoder.
#include <cstdint>
#include <memory>
#include <vector>
#include "codecs/video/CodecDecodeParam.h"
#include "outside/libcodec/dxva/H264Dpb.h"
#include "outside/libcodec/dxva/NalUnits.h"
#include "platform/gfx/Dxva2.h"

class TH264DxvaParser {
 public:
  // The stream's configuration: an avcC record or parameter sets behind start codes (or none).
  TH264DxvaParser(const std::uint8_t* extradata, std::size_t size);
  ~TH264DxvaParser();

  // -1 when the data holds no picture; else the picture's order count (framePoc) and, when one
  // is due for output, its order count and start time.
  int DecodeBuffer(const TCodecDecodeParam& p, int* framePoc, int* outPoc, std::int64_t* outStart);
  HRESULT BuildPicParams(DXVA_PicParams_H264* pp, DXVA_Qmatrix_H264* qm, int* fieldType, int* sliceType) const;
  void SetCurrentPicture(int surface, DXVA_PicParams_H264* pp);
  void UpdateRefFramesList(DXVA_PicParams_H264* pp);
  bool IsRefFrameInUse(int surface) const { return FDpb.SurfaceReferenced(surface); }
  void UpdateRefFrameSliceLong(DXVA_PicParams_H264* pp, DXVA_Slice_H264_Long* slice) const;
  int NalLength() const { return FNalLength; }
  void Flush();

 private:
  struct TPending {
    int epoch, poc;
    std::int64_t start;  // the picture's own input time
  };
  void ReadNal(const TNalUnit& nal);
  void FillRefFrames(DXVA_PicParams_H264* pp) const;
  const TH264Sps* Sps() const;
  const TH264Pps* Pps() const;

  std::unique_ptr<TH264Sps> FSps[32];
  std::unique_ptr<TH264Pps> FPps[256];
  int FNalLength = 0;
  TH264Dpb FDpb;
  std::vector<TH264SliceHeader> FSlices;  // of the current picture
  int FCurPoc[2] = {0, 0};
  int FCurSurface = -1;
  bool FCurrentSet = true;  // the last parsed picture reached the accelerator
  bool FCurSecondField = false;
  std::vector<TPending> FPending;   // decoded, not yet due for output
  std::vector<std::int64_t> FTimes;  // input start times not yet given to an output, ascending
  int FEpoch = 0;
};
