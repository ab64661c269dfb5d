/*
 * Draws text through one shared Direct2D target and falls back to GDI when the library, the DC or
 * the binding is not available. Each drawing call first asks for availability, then takes the
 * state's lock, and prepare binds the target and supplies the brush, format and layout. Caption
 * text then takes one of several routes: background box, plain body, or glyph outlines stroked and
 * filled as geometry. The state outlives the calls, so whatever changes its target must keep the
 * bound DC and the cached keys in step.
 */
#include "video/text/DirectWrite.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include "platform/gfx/Direct2D.h"
#include "platform/win32/Library.h"
#include "video/text/TextDrawing.h"

namespace {

// Caches one brush with the colour and transparency it was made for. For returns a reference into
// the cache, which a later call with other values or a reset replaces; code that needs the brush
// for longer copies it.
struct TKeptBrush {
  std::optional<TD2DBrush> brush;
  COLORREF colour = 0;
  int trans = -1;
  // The brush of the colour and transparency, made again only when either changed.
  const TD2DBrush& For(COLORREF c, int t) {
    if (!brush || c != colour || t != trans) {
      // Transparency runs opposite to opacity: 0 gives 1.0, 51 gives 0.8 and 255 gives 0.
      brush = TD2DBrush{c & 0xFFFFFF, TransparencyToOpacity(t)};
      colour = c, trans = t;
    }
    return *brush;
  }
};

// Everything the calls share. Each function that touches it holds lock, and prepare relies on its
// caller for that.
struct TState {
  std::mutex lock;
  std::unique_ptr<TD2DDCRenderTarget> target;
  HDC boundDC = nullptr;
  TKeptBrush text, outline, shadow, background;
  std::optional<TDWriteTextFormat> format;
  // The font the format was made for.
  QString keyName;
  COLORREF keyColour = 0;
  std::uint8_t keyStyle = 0;
  int keyHeight = 0;
  int available = -1;  // unknown, 0 no, 1 yes
};

TState& state() {
  static TState s;
  return s;
}

QString userLocale() {
  const QString name = GetUserDefaultLocaleName();
  return name.isEmpty() ? QStringLiteral("en-us") : name;
}

// The common first steps: the render target bound to the canvas's DC, the text brush (with a
// transparency for caption text, else opaque), the text format and a layout of the text.
std::optional<TDWriteTextLayout> prepare(TState& s, TCanvas& canvas, const QString& text, int primTrans) {
  // A new target has no binding, so it forces a bind, a new text brush and a new format. When
  // DirectWriteCaptionTextOut has already made the target, made is false here, and the empty
  // boundDC and format trigger the same work.
  const bool made = !s.target;
  if (made) s.target = std::make_unique<TD2DDCRenderTarget>();
  HDC dc = canvas.Handle();
  if (!dc) return std::nullopt;
  if (made || dc != s.boundDC) {
    if (s.target->BindDC(dc, canvas.ClipRect()) != S_OK) return std::nullopt;
    s.boundDC = dc;
  }
  if (made) s.text = TKeptBrush{};
  s.text.For(canvas.Font.Color, primTrans);
  const TCanvasFont& f = canvas.Font;
  if (made || !s.format || f.Color != s.keyColour || f.Style != s.keyStyle || f.Height != s.keyHeight || f.Name != s.keyName) {
    TDWriteTextFormat format;
    format.Family = InstalledFamilyFor(f.Name);
    format.Weight = (f.Style & fsBold) ? 700 : 400;
    format.Italic = f.Style & fsItalic;
    // A GDI font height may be negative, meaning character height without internal leading; the
    // format needs the positive size.
    format.Size = float(std::abs(f.Height));
    format.Locale = userLocale();
    s.format = format;
  }
  // The layout depends on the text and is built on each call. Underline and strikeout are set on
  // it because a text format cannot carry them.
  TDWriteTextLayout layout(text, *s.format);
  layout.SetUnderline(f.Style & fsUnderline);
  layout.SetStrikethrough(f.Style & fsStrikeOut);
  s.keyName = f.Name, s.keyColour = f.Color, s.keyStyle = f.Style, s.keyHeight = f.Height;
  return layout;
}

// A negative length, or one beyond the end, means the whole text.
QString leftOf(const QString& text, int length) { return length >= 0 && length < text.size() ? text.left(length) : text; }

}  // namespace

// Probes for the library once and keeps the answer until ReleaseDirectWrite. It takes the lock
// itself and the mutex is not recursive, so it must be called before a caller locks the state, as
// the drawing functions do.
bool IsDirect2DAvailable() {
  TState& s = state();
  std::lock_guard<std::mutex> l(s.lock);
  if (s.available < 0) {
    HMODULE d2d = LoadLibraryW(QStringLiteral("d2d1.dll"));
    s.available = d2d && GetProcAddress(d2d, "D2D1CreateFactory") ? 1 : 0;
    if (d2d) FreeLibrary(d2d);
  }
  return s.available == 1;
}

int DirectWriteTextOut(TCanvas& canvas, int x, int y, const QString& text, int length) {
  const QString s = leftOf(text, length);
  if (IsDirect2DAvailable()) {
    TState& st = state();
    std::lock_guard<std::mutex> l(st.lock);
    if (const auto layout = prepare(st, canvas, s, 0)) {
      st.target->BeginDraw();
      st.target->DrawTextLayout(float(x), float(y), *layout, *st.text.brush);
      st.target->EndDraw();
      return -1;
    }
  }
  return TextOutW(canvas.Handle(), x, y, s);
}

int DirectWriteTextOutOffsets(TCanvas& canvas, const POINT* offsets, int count, int x, int y, const QString& text,
                              int length) {
  const QString s = leftOf(text, length);
  if (IsDirect2DAvailable()) {
    TState& st = state();
    std::lock_guard<std::mutex> l(st.lock);
    if (const auto layout = prepare(st, canvas, s, 0)) {
      st.target->BeginDraw();
      // One layout and one BeginDraw/EndDraw pair serve all the copies, so only the position
      // changes between them.
      for (int i = 0; i < count; ++i)
        st.target->DrawTextLayout(float(x + offsets[i].x), float(y + offsets[i].y), *layout, *st.text.brush);
      st.target->EndDraw();
      return -1;
    }
  }
  BOOL drawn = TRUE;
  // TextOutW stands before drawn in the condition, so a failed copy does not keep the later ones
  // from being tried. The result is false if any copy failed.
  for (int i = 0; i < count; ++i) drawn = TextOutW(canvas.Handle(), x + offsets[i].x, y + offsets[i].y, s) && drawn;
  return drawn;
}

int DirectWriteCaptionTextOut(TCanvas& canvas, int x, int y, const TCaptionTextEffects& e, int length,
                              const QString& text) {
  const QString s = leftOf(text, length);
  if (IsDirect2DAvailable()) {
    TState& st = state();
    std::lock_guard<std::mutex> l(st.lock);
    // Made here because the background branch binds and draws before prepare has run.
    if (!st.target) st.target = std::make_unique<TD2DDCRenderTarget>();
    // 1. The background box: one pass per line set, drawn before the text.
    if (e.Bkgnd && e.LineIndex == -1 && !e.NoEffect && (!e.Shadow || e.ShadowPass)) {
      // With Shadow set, only the shadow pass gets here, so a caption drawn in two passes receives
      // its box once. If the binding fails, control goes on to prepare, which tries again before
      // GDI is used.
      HDC dc = canvas.Handle();
      if (dc != st.boundDC && st.target->BindDC(dc, canvas.ClipRect()) == S_OK) st.boundDC = dc;
      if (st.boundDC == dc) {
        st.target->BeginDraw();
        const TD2DBrush& brush = st.background.For(e.BakColor, e.BakTrans);
        const RECT clip = canvas.ClipRect();
        if (e.OnStockEVR && e.DrawMode == 0)
          st.target->FillRectangle(float(clip.left), float(clip.top), float(clip.right), float(clip.bottom), brush);
        else
          st.target->FillRectangle(0, 0, 0.1f, 0.1f, brush);
        st.target->EndDraw();
        return -1;
      }
    }
    const bool brushFilled = canvas.Brush.Style != TBrushStyle::bsClear;
    std::optional<TDWriteTextLayout> layout = prepare(st, canvas, s, e.PrimTrans);
    if (layout) {
      const TDWriteTextMetrics metrics = layout->GetMetrics();
      // Paints the layout's rectangle in the brush colour, trailing blanks included, when the
      // canvas brush is not clear. It has to run after BeginDraw and before the text, which it
      // would otherwise cover.
      auto fillBehind = [&] {
        if (brushFilled)
          st.target->FillRectangle(float(x), float(y), float(x) + metrics.WidthIncludingTrailingWhitespace,
                                   float(y) + metrics.Height, TD2DBrush{canvas.Brush.Color, 1});
      };
      // 3. No effect: the text alone.
      if (e.NoEffect) {
        st.target->BeginDraw();
        fillBehind();
        st.target->DrawTextLayout(float(x), float(y), *layout, *st.text.brush);
        st.target->EndDraw();
        return -1;
      }
      const float fontSize = float(canvas.Font.Size());
      // The stroke is twice OutlineDepth as a percentage of the font size: size 30 and depth 2
      // give 1.2.
      const float strokeWidth = e.Outline ? fontSize * (e.OutlineDepth / 0.5f) / 100.0f : 0.0f;
      if (!e.Outline || e.OutlineDepth <= 0) {
        // 8. The plain body.
        st.target->BeginDraw();
        fillBehind();
        st.target->DrawTextLayout(float(x), float(y), *layout, *st.text.brush);
        st.target->EndDraw();
        return -1;
      }
      // 5.-6. The outline geometry of the glyphs, with round caps and joins.
      const float emSize = PointsToDips(fontSize);
      // The brushes are copied, so they do not depend on the cache while the geometry is drawn.
      const TD2DBrush body = st.text.For(canvas.Font.Color, e.PrimTrans);
      const TD2DBrush outline = st.outline.For(e.OutlineColor, e.OutlineTrans);
      const TD2DBrush shadow = st.shadow.For(e.ShadowColor, e.ShadowTrans);
      // The outlines are made around the origin at the size in DIPs (30 points are 40) and moved
      // to x and the baseline later.
      const QPainterPath glyphRun = GetGlyphRunOutline(canvas.Handle(), s, emSize);
      st.target->BeginDraw();
      const float baseline = float(y + std::abs(canvas.Font.Height));
      // 10. The underline first, as two flat ellipses.
      if (canvas.Font.Style & fsUnderline) {
        // Size 30 gives an underline of 2. The ellipses have no height, so their thickness comes
        // from the stroke: the first carries the outline's width, the second lies over it in the
        // body colour.
        const float underline = fontSize * 6.6666666666666666665f / 100.0f;
        const float half = metrics.WidthIncludingTrailingWhitespace / 2;
        const float offset = PointsToDips(fontSize) / ((canvas.Font.Style & fsBold) ? 0.5f : 0.9f) / 100.0f;
        const QPainterPath first = EllipseGeometry(float(x) + half, baseline + offset, half, 0);
        st.target->DrawGeometry(first, e.ShadowPass ? shadow : outline, strokeWidth);
        st.target->FillGeometry(first, e.ShadowPass ? shadow : outline);
        const QPainterPath second =
            EllipseGeometry(float(x) + half, baseline + offset + (strokeWidth - underline) / 50.0f, half, 0);
        st.target->DrawGeometry(second, e.ShadowPass ? shadow : body, underline);
        st.target->FillGeometry(second, e.ShadowPass ? shadow : body);
      }
      // 9. The outlined body.
      const QPainterPath placed = glyphRun.translated(double(x), double(baseline));
      // In the shadow pass stroke and fill share the shadow brush, which makes the copy a single
      // silhouette.
      st.target->DrawOutlinedGeometry(placed, e.ShadowPass ? shadow : outline, strokeWidth, e.ShadowPass ? shadow : body);
      st.target->EndDraw();
      return -1;
    }
  }
  return TextOutW(canvas.Handle(), x, y, s);
}

// Clearing boundDC and the format along with the target matters: a later call would otherwise take
// the new target for one already bound.
void ReleaseDirectWrite() {
  TState& s = state();
  std::lock_guard<std::mutex> l(s.lock);
  s.target.reset();
  s.boundDC = nullptr;
  s.text = s.outline = s.shadow = s.background = TKeptBrush{};
  s.format.reset();
  s.available = -1;
}
