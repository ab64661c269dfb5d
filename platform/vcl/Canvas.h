#pragma once
// A VCL canvas on a 32-bit bitmap in memory: a font, brush and pen as properties, and the DC
// they are selected into when Handle is asked for (a clear brush draws text transparently, a
// solid one fills the text cells with its colour, as VCL's TextOut does).
#include <QString>
#include <cstdint>
#include "platform/gfx/Gdi.h"
#include "platform/vcl/FontStyles.h"

enum class TBrushStyle { bsSolid, bsClear };

class TCanvasFont {
 public:
  QString Name = QStringLiteral("tahoma");
  int Height = -11;
  COLORREF Color = 0;
  TFontStyles Style = 0;
  BYTE Charset = 1;
  // Points at 96 DPI; a positive height (a cell height) gives a negative size, as in VCL.
  int Size() const;
  void SetSize(int points);
};

struct TCanvasBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  COLORREF Color = 0xFFFFFF;
};

struct TCanvasPen {
  COLORREF Color = 0;
  int Width = 1;
};

class TCanvas {
 public:
  TCanvas(void* bits, int width, int height, int stride);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TCanvasFont Font;
  TCanvasBrush Brush;
  TCanvasPen Pen;

  // The DC with the font, brush and pen of now.
  HDC Handle();
  RECT ClipRect() const { return RECT{0, 0, FWidth, FHeight}; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void TextOut(int x, int y, const QString& text);
  SIZE TextExtent(const QString& text);
  // Fills with the brush's colour.
  void FillRect(const RECT& rect);

 private:
  HDC FDC = nullptr;
  int FWidth = 0, FHeight = 0;
};
