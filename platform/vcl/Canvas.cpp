/*
 * Drawing goes through Handle, which copies the font, brush and pen fields into the DC just before
 * use, so plain assignments to them need no notification.
 */
#include "platform/vcl/Canvas.h"

#include <cmath>

// Height -11 gives 8.25, so 8 points; SetSize(8) gives 10.67, so -11 again.
int TCanvasFont::Size() const { return -int(std::lround(Height * 72.0 / 96.0)); }

void TCanvasFont::SetSize(int points) { Height = -int(std::lround(points * 96.0 / 72.0)); }

// Without a DC the canvas reports a size of 0 by 0.
TCanvas::TCanvas(void* bits, int width, int height, int stride)
    : FDC(CreateBitmapDC(bits, width, height, stride)), FWidth(FDC ? width : 0), FHeight(FDC ? height : 0) {}

TCanvas::~TCanvas() { DeleteDC(FDC); }

HDC TCanvas::Handle() {
  if (!FDC) return nullptr;
  TGdiFont f;
  f.Face = Font.Name;
  f.Height = Font.Height;
  f.Weight = (Font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  f.Italic = Font.Style & fsItalic;
  f.Underline = Font.Style & fsUnderline;
  f.StrikeOut = Font.Style & fsStrikeOut;
  f.Charset = Font.Charset;
  SetDCFont(FDC, f);
  SetTextColor(FDC, Font.Color);
  const bool solid = Brush.Style == TBrushStyle::bsSolid;
  SetDCBrush(FDC, solid, Brush.Color);
  SetBkColor(FDC, Brush.Color);
  SetBkMode(FDC, solid ? OPAQUE : TRANSPARENT);
  SetDCPen(FDC, true, Pen.Color, Pen.Width);
  return FDC;
}

void TCanvas::TextOut(int x, int y, const QString& text) { TextOutW(Handle(), x, y, text); }

SIZE TCanvas::TextExtent(const QString& text) { return ::TextExtent(Handle(), text); }

// The colour is passed directly, so a clear brush fills too.
void TCanvas::FillRect(const RECT& rect) { FillSolidRect(Handle(), rect, Brush.Color); }
