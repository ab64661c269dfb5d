#pragma once
// Caption text layout: a measuring pass that breaks a subtitle text (with its per-character style
// runs) into lines or columns and gives the size its picture needs, and a drawing pass that draws
// every line with its runs, ruby, shadow, outline and background through GDI, Direct2D or the
// rasterizer. Style sets 0 to 2 serve the subtitle languages, 3 the on-screen messages.
#include <QString>
#include <cstdint>
#include <vector>
#include "foundation/graphics/FastDIB.h"
#include "foundation/misc/ZuvMisc.h"
#include "platform/vcl/Canvas.h"

struct TCaptionCalRec {
  QString Caption;          // the trimmed line
  TCaptionStyleList Style;  // the runs of its characters
  std::int32_t Width = 0;   // pixels
  std::int32_t IsRubyLine = 0;
  std::int32_t mislen = 0;  // indent of a dialogue turn's continuation lines
};
using TCaptionCalList = std::vector<TCaptionCalRec>;

struct TCaptionLayoutInput {
  int StyleIndex = 0;
  TFastDIB* Dib = nullptr;   // the target picture (none while only measuring without one)
  TCanvas* Canvas = nullptr;  // draws on Dib, holds the font
  int Width = 0, Height = 0;  // the picture area
  int WrapWidth = 0;          // 0 or above Width: Width
  COLORREF FallbackColor = 0xFFFFFF;
  bool Measuring = true;
  QString Text;
  const TCaptionStyleList* Styles = nullptr;
  std::uint8_t* DirectBits = nullptr;  // the rasterizer's target instead of Dib's bits
  int DirectPitch = 0;
  bool Effect = false;    // transparencies and blur apply
  bool PathFlag = false;  // the caller records a GDI path: GDI mode
  bool NoEffect = false;  // on-screen messages: no box, no alternative colour, plain text
  double FontRatioX = 1, FontRatioY = 1;
  bool NoBrush = false;    // the picture has no background brush
  double AreaRatio = 1;    // width / height of the area (vertical text)
  bool OnStockEVR = false;  // the Enhanced Video Renderer with its own presenter is chosen
};

// The measuring pass gives the height (vertical: width) needed, even; the drawing pass half a
// line height. lines is filled by the measuring pass and read by the drawing pass.
int LayoutCaptionText(const TCaptionLayoutInput& in, TCaptionCalList& lines);
int LayoutVerticalCaptionText(const TCaptionLayoutInput& in, TCaptionCalList& lines);

// Captions are drawn by the rasterizer: "CaptionRenderMode" 1 and its caption context exists.
bool CaptionRasterizerReady();
// The base colour of the loaded subtitle file ("CaptionUseAltColor"); 0 for none.
void SetCaptionAlternativeColor(TColor colour);
TColor CaptionAlternativeColor();
// The line being drawn, shared with the Direct2D caption path: -1 while the box is drawn.
int CaptionLineCounter();
// The column length of a text: a cell per character, a third of one for a space.
int SumVerticalAdvance(const QString& text, int cell);
// The Windows character set of a "CaptionCharset" index (19 entries).
BYTE CaptionCharsetCode(int index);
