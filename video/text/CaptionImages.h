#pragma once
// Caption pictures of text subtitles: the caption laid out at two or three times the size (the
// blur modes) or at its own size (rasterizer, paths), on the key colour or transparent black,
// reduced, and turned by "CaptionRotate".
#include <QString>
#include <cstdint>
#include <memory>
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"

struct TCaptionTextJob {
  int Row = 0;  // style set
  QString Text;
  const TCaptionStyleList* Styles = nullptr;
  double FontRatioY = 1, FontRatioX = 1;
  bool NoEffect = false;
  bool Blur = true;  // the effect flag
  TColor Colour = 0x1FFFFFFF;  // none
  int Pitch = 0;
  std::uint8_t* Direct = nullptr;
  RECT VideoRect{0, 0, 0, 0};
  int Height = 0, Width = 0;  // the area
  bool OnStockEVR = false;
};

// The caption into result (the finished picture) through work (the layout's picture); both are
// made when missing. 2, or 1 when the rasterizer drew (its fourth bytes are transparency).
int MakeCaptionTextImage(const TCaptionTextJob& job, std::unique_ptr<TFastDIB>& result, std::unique_ptr<TFastDIB>& work);
// "CaptionRotate" 1 or 3 mirrors the rows, 2 or 3 reverses their order.
void RotateCaption(TFastDIB& dib, int rotate);
