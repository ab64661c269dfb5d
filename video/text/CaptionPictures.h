#pragma once
// Caption pictures of picture subtitles: the lines the subtitle model decodes, scaled from their
// reference frame to the area and stacked or kept at their place; and the outside library's
// subtitle stream drawn for the media time. Both pictures carry transparency in their fourth
// byte (0xFF000000 is transparent black).
#include <QString>
#include <cstdint>
#include <memory>
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"

class TSmiAnalysis;

struct TCaptionPictureJob {
  int Row = 0;  // style set
  QString Text;  // the model's sync lines, one per line ("ffffffff": none)
  TColor Colour = 0x1FFFFFFF;  // none
  int Pitch = 0;
  std::uint8_t* Direct = nullptr;  // the direct target of Width x Height, or none
  RECT VideoRect{0, 0, 0, 0};
  int Height = 0, Width = 0;  // the area
  double FontRatioY = 1, FontRatioX = 1;
  bool Effect = true;
  std::int64_t Time = 0;  // the media time, 100-ns units
  int VideoWidth = 0, VideoHeight = 0;  // the main window's video size
  double FrameRate = 0;  // the medium's, 0 unknown
};

// The model's picture lines into result; stacked is set when several lines were stacked. 1.
int MakeCaptionPictureImage(const TCaptionPictureJob& job, TSmiAnalysis& model, std::unique_ptr<TFastDIB>& result,
                            std::unique_ptr<TFastDIB>& work, bool& stacked);
// The model's outside subtitle stream (caption mode 2) into result. 1.
int MakeStreamCaptionImage(const TCaptionPictureJob& job, TSmiAnalysis& model, std::unique_ptr<TFastDIB>& result);
