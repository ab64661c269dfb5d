#pragma once
// The Direct2D and DirectWrite of this platform: a render target bound to a GDI DC's bitmap,
// solid brushes with opacity, text formats and layouts, and path geometries from glyph outlines,
// drawn by the same engine as the GDI layer (grey-scale antialiasing, alpha mode ignore: pixels
// drawn get a fourth byte of 0). "d2d1.dll" is a module of the process exporting
// D2D1CreateFactory, so availability is looked up as on Windows.
#include <QPainterPath>
#include <QString>
#include "platform/gfx/Gdi.h"

void RegisterDirect2DModule();

struct TD2DBrush {
  COLORREF Colour = 0;  // 0x00BBGGRR
  float Opacity = 1;
};

struct TDWriteTextFormat {
  QString Family;
  int Weight = 400;
  bool Italic = false;
  float Size = 12;  // DIPs (pixels at 96 DPI)
  QString Locale;
};

struct TDWriteTextMetrics {
  float Left = 0, Top = 0, Width = 0, WidthIncludingTrailingWhitespace = 0, Height = 0;
};

// One line of text in a format (no wrapping), with underline and strikethrough over the whole.
class TDWriteTextLayout {
 public:
  TDWriteTextLayout(const QString& text, const TDWriteTextFormat& format);
  void SetUnderline(bool on) { FUnderline = on; }
  void SetStrikethrough(bool on) { FStrikethrough = on; }
  TDWriteTextMetrics GetMetrics() const;
  // The text's outline with the layout's top-left at (x, y).
  QPainterPath Outline(float x, float y) const;

 private:
  QString FText;
  TDWriteTextFormat FFormat;
  bool FUnderline = false, FStrikethrough = false;
};

// The outline of the text's glyphs in the DC's font at emSize DIPs, shaped and in Unicode's visual
// order (letters joined, right-to-left runs turned round, fallback fonts for what the font lacks),
// the pen at the origin on the baseline; no lines under or through it.
QPainterPath GetGlyphRunOutline(HDC dc, const QString& text, float emSize);
// A flat ellipse: the line from (cx - rx, cy) to (cx + rx, cy) when ry is 0.
QPainterPath EllipseGeometry(float cx, float cy, float rx, float ry);

class TD2DDCRenderTarget {
 public:
  HRESULT BindDC(HDC dc, const RECT& rect);
  HDC BoundDC() const { return FDC; }
  void BeginDraw();
  HRESULT EndDraw();
  void FillRectangle(float left, float top, float right, float bottom, const TD2DBrush& brush);
  void DrawTextLayout(float x, float y, const TDWriteTextLayout& layout, const TD2DBrush& brush);
  // Strokes with round caps and joins.
  void DrawGeometry(const QPainterPath& geometry, const TD2DBrush& brush, float strokeWidth);
  void FillGeometry(const QPainterPath& geometry, const TD2DBrush& brush);
  // A closed geometry stroked with round joins and then filled: the stroke's outer half is the
  // fill widened by half the stroke width, the inner half lies under the fill.
  void DrawOutlinedGeometry(const QPainterPath& geometry, const TD2DBrush& stroke, float strokeWidth,
                            const TD2DBrush& fill);

 private:
  bool drawing() const { return FDC && FDrawing; }
  HDC FDC = nullptr;
  RECT FRect{};
  bool FDrawing = false;
};

// The user's locale name ("ko-KR"), or empty when the system gives none.
QString GetUserDefaultLocaleName();
