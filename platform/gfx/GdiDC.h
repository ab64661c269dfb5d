#pragma once
// Inside the GDI layer: the device context behind an HDC, and the step every drawing call ends
// in, mixing a colour into the bitmap through a coverage mask.
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <memory>
#include "platform/gfx/Gdi.h"

struct HDC__ {
  std::uint8_t* Bits = nullptr;
  int Width = 0, Height = 0, Stride = 0;
  TGdiFont Font;
  std::shared_ptr<ITextMeasurer> Measurer;
  COLORREF TextColour = 0, BkColour = 0xFFFFFF;
  int BkMode = OPAQUE;
  bool BrushSolid = true, PenSolid = true;
  COLORREF BrushColour = 0xFFFFFF, PenColour = 0;
  int PenWidth = 1;
  int CharExtra = 0;
  int StretchMode = BLACKONWHITE;
  bool InPath = false;
  QPainterPath Path;

  // The Qt font of Font, made again when Font changes, and its raw font (glyph indices).
  const QFont& QtFont();
  const QRawFont& RawFont();
  ITextMeasurer& TextMeasurer();

 private:
  TGdiFont FMadeFor;
  bool FMade = false;
  QFont FQtFont;
  QRawFont FRaw;
  TGdiFont FRawFor;
  bool FRawMade = false;
};

// The Qt font for a GDI font: the installed family, the pixel size of the character height.
QFont QtFontFor(const TGdiFont& font);

// An 8-bit coverage picture and where its top-left lands on the bitmap.
struct TCoverage {
  QImage Mask;  // Format_Alpha8
  QPoint At;
};
// A coverage picture of the path (filled with the rule it holds), antialiased or not, clipped
// to the DC's bitmap.
TCoverage PathCoverage(const HDC__& dc, const QPainterPath& path, bool antialiased, int margin = 1);
// Mixes colour (0x00BBGGRR) into the bitmap by coverage x opacity; pixels touched get byte 4 = 0.
void MixCoverage(HDC__& dc, const TCoverage& coverage, COLORREF colour, double opacity = 1.0);
// The outline of text with its cell's top-left at (x, y), as TextOutW draws it.
QPainterPath TextPath(HDC__& dc, double x, double y, const QString& text);
