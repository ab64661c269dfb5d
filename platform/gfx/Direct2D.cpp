/*
 * Turns text layouts, rectangles and geometries into painter paths, and the paths into coverage
 * masks that are mixed into a GDI DC with a brush's colour and opacity. A render target needs a DC
 * from BindDC and must be between BeginDraw and EndDraw, otherwise its drawing methods do nothing.
 * Layout metrics and outlines take their font from the same helper, so measured and drawn text
 * agree.
 */
#include "platform/gfx/Direct2D.h"

#include <QFontMetricsF>
#include <QLocale>
#include <cmath>
#include <QPainterPathStroker>
#include "platform/gfx/GdiDC.h"
#include "platform/gfx/MaskOps.h"
#include "platform/gfx/TextOutlines.h"
#include "platform/win32/Library.h"

namespace {
HRESULT D2D1CreateFactoryStandIn(int, const void*, const void*, void** factory) {
  if (factory) *factory = nullptr;
  return E_NOTIMPL;  // the drawing is reached through TD2DDCRenderTarget, not through a factory
}

QFont layoutFont(const TDWriteTextFormat& format, bool underline, bool strikethrough) {
  TGdiFont gdi;
  gdi.Face = format.Family;
  // A negative height means the em height in GDI, not the cell height. Sizes become whole pixels,
  // at least 1: 12.4 gives 12, 12.5 gives 13, 0.2 gives 1.
  gdi.Height = -std::max(1, int(std::lround(format.Size)));
  gdi.Weight = format.Weight;
  gdi.Italic = format.Italic;
  QFont f = QtFontFor(gdi);
  f.setPixelSize(std::max(1, int(std::lround(format.Size))));
  f.setUnderline(underline);
  f.setStrikeOut(strikethrough);
  return f;
}
}  // namespace

void RegisterDirect2DModule() {
  RegisterVirtualModule(QStringLiteral("d2d1.dll"), {{"D2D1CreateFactory", ExportAddress(&D2D1CreateFactoryStandIn)}});
}

TDWriteTextLayout::TDWriteTextLayout(const QString& text, const TDWriteTextFormat& format) : FText(text), FFormat(format) {}

TDWriteTextMetrics TDWriteTextLayout::GetMetrics() const {
  const QFontMetricsF m(layoutFont(FFormat, false, false));
  // Only plain spaces are trimmed, so text made of nothing but spaces has Width 0 and keeps its
  // advance in the second width.
  QString trimmed = FText;
  while (trimmed.endsWith(u' ')) trimmed.chop(1);
  TDWriteTextMetrics t;
  t.Width = float(m.horizontalAdvance(trimmed));
  t.WidthIncludingTrailingWhitespace = float(m.horizontalAdvance(FText));
  // Each part is rounded up on its own, to match the whole-pixel ascent in Outline: 9.2 and 2.3
  // give 10 + 3 = 13, not 12.
  t.Height = float(std::ceil(m.ascent()) + std::ceil(m.descent()));
  return t;
}

QPainterPath TDWriteTextLayout::Outline(float x, float y) const {
  const QFont f = layoutFont(FFormat, FUnderline, FStrikethrough);
  QPainterPath path;
  // The baseline where GDI's TextOutW puts it: whole pixels of ascent below the top.
  AddTextOutline(path, x, y + std::ceil(QFontMetricsF(f).ascent()), f, FText);
  // Overlapping contours, such as an underline crossing a descender, stay solid; the odd-even rule
  // would cut holes there.
  path.setFillRule(Qt::WindingFill);
  return path;
}

QPainterPath GetGlyphRunOutline(HDC dc, const QString& text, float emSize) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  if (!dc || text.isEmpty()) return path;
  QFont f = dc->QtFont();
  f.setPixelSize(std::max(1, int(std::lround(emSize))));
  f.setUnderline(false);
  f.setStrikeOut(false);
  AddTextOutline(path, 0, 0, f, text);
  path.setFillRule(Qt::WindingFill);
  return path;
}

QPainterPath EllipseGeometry(float cx, float cy, float rx, float ry) {
  QPainterPath path;
  // The flat line has no area, so it shows when stroked but not when filled. A negative ry is
  // treated the same way.
  if (ry <= 0) {
    path.moveTo(cx - rx, cy);
    path.lineTo(cx + rx, cy);
  } else {
    path.addEllipse(QPointF(cx, cy), rx, ry);
  }
  return path;
}

HRESULT TD2DDCRenderTarget::BindDC(HDC dc, const RECT& rect) {
  // A null DC is refused and the earlier binding stays.
  if (!dc) return E_INVALIDARG;
  FDC = dc;
  FRect = rect;
  return S_OK;
}

void TD2DDCRenderTarget::BeginDraw() { FDrawing = true; }

// Ends the drawing state even when it fails, so a second EndDraw without a BeginDraw gives E_FAIL.
HRESULT TD2DDCRenderTarget::EndDraw() {
  const bool was = FDrawing;
  FDrawing = false;
  return was && FDC ? S_OK : E_FAIL;
}

void TD2DDCRenderTarget::FillRectangle(float left, float top, float right, float bottom, const TD2DBrush& brush) {
  if (!drawing()) return;
  QPainterPath path;
  path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
  MixCoverage(*FDC, PathCoverage(*FDC, path, true), brush.Colour, brush.Opacity);
}

void TD2DDCRenderTarget::DrawTextLayout(float x, float y, const TDWriteTextLayout& layout, const TD2DBrush& brush) {
  if (!drawing()) return;
  MixCoverage(*FDC, PathCoverage(*FDC, layout.Outline(x, y), true), brush.Colour, brush.Opacity);
}

void TD2DDCRenderTarget::DrawGeometry(const QPainterPath& geometry, const TD2DBrush& brush, float strokeWidth) {
  if (!drawing() || strokeWidth <= 0) return;
  QPainterPathStroker stroker;
  stroker.setWidth(strokeWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setMiterLimit(10);
  QPainterPath outline = stroker.createStroke(geometry);
  // A stroke's outline can cross itself at joins and tight curves, and these overlaps must stay
  // filled.
  outline.setFillRule(Qt::WindingFill);
  MixCoverage(*FDC, PathCoverage(*FDC, outline, true), brush.Colour, brush.Opacity);
}

void TD2DDCRenderTarget::FillGeometry(const QPainterPath& geometry, const TD2DBrush& brush) {
  if (!drawing()) return;
  MixCoverage(*FDC, PathCoverage(*FDC, geometry, true), brush.Colour, brush.Opacity);
}

void TD2DDCRenderTarget::DrawOutlinedGeometry(const QPainterPath& geometry, const TD2DBrush& stroke, float strokeWidth,
                                              const TD2DBrush& fill) {
  if (!drawing()) return;
  const double half = std::max(0.0f, strokeWidth) / 2;
  // The widened mask is placed at the same body.At, so the mask needs room for the stroke from the
  // start: width 3 gives half 1.5 and a margin of 1 + 2 = 3.
  const TCoverage body = PathCoverage(*FDC, geometry, true, 1 + int(std::ceil(half)));
  if (half > 0 && !body.Mask.isNull()) MixCoverage(*FDC, TCoverage{DilateAlpha8(body.Mask, half), body.At}, stroke.Colour, stroke.Opacity);
  // The fill goes on last and covers the stroke beneath it; with a fill opacity below 1 the stroke
  // colour shows through.
  MixCoverage(*FDC, body, fill.Colour, fill.Opacity);
}

// The BCP 47 form separates its parts with hyphens, where QLocale::name() would use an underscore.
QString GetUserDefaultLocaleName() { return QLocale::system().bcp47Name(); }
