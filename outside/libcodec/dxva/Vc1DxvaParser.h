#pragma once
// The VC-1 side of hardware decoding in the codec library: the sequence layer (simple and main
// profile's four-byte record, the advanced profile's sequence header and entry point) and the
// picture headers, as far as the accelerator's picture parameters carry them.
#include <cstddef>
#include <cstdint>
#include "platform/gfx/Dxva2.h"

class TRbspReader;

class TVc1DxvaParser {
 public:
  // advanced: the stream carries start codes (WVC1); else simple or main profile (WMV3).
  TVc1DxvaParser(bool advanced, const std::uint8_t* extradata, std::size_t size, int width, int height);

  // Fills the picture-level members of pp for the frame in data (its first field) or, with
  // secondField, for the second field of the frame parsed last. firstFieldSize: bytes of the
  // first field when the frame is coded as two, else 0.
  HRESULT UpdatePictureParam(DXVA_PictureParameters* pp, int* fieldType, int* sliceType, const std::uint8_t* data,
                             std::size_t size, int* firstFieldSize, bool secondField, bool* repeat);
  bool IsSkipped() const { return FSkipped; }

 private:
  enum TPicType { kP, kB, kI, kBI };
  void ReadSequenceAdvanced(TRbspReader& r);
  void ReadEntryPoint(TRbspReader& r);
  void ReadSimpleSequence(const std::uint8_t* data, std::size_t size);
  // The picture header from r; false when it is malformed.
  bool ReadFrameHeader(TRbspReader& r);
  bool ReadSimpleFrameHeader(TRbspReader& r);
  void ReadQuantAndMotion(TRbspReader& r);
  void Fill(DXVA_PictureParameters* pp, bool secondField) const;

  bool FAdvanced;
  int FWidth, FHeight;
  // Sequence and entry point.
  bool FLoopFilter = false, FMultires = false, FFastUvmc = false, FExtendedMv = false, FVsTransform = false,
       FOverlap = false, FSyncMarker = false, FRangeRed = false, FFinterp = false, FPostProcFlag = false,
       FPulldown = false, FInterlace = false, FTfcntr = false, FPsf = false, FBrokenLink = false,
       FClosedEntry = false, FPanScan = false, FRefDist = false, FExtendedDmv = false, FRangeMapYFlag = false,
       FRangeMapUvFlag = false;
  int FDquant = 0, FQuantizer = 0, FMaxBFrames = 0, FRangeMapY = 0, FRangeMapUv = 0;
  // Picture.
  int FFcm = 0;  // 0 progressive, 1 frame interlace, 2 field interlace
  TPicType FType = kI, FSecondType = kI;
  bool FSkipped = false, FRangeRedFrm = false, FRnd = false, FTff = true, FRepeat = false;
  int FPq = 0, FMvMode = 0, FLumScale = 0, FLumShift = 0;
};
