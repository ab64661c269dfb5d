/*
 * Measures, breaks, outlines and rasterizes caption text on a canvas, and shrinks bitmaps by
 * averaging blocks. Outlines come either from copies of the text at table offsets or, for small
 * fonts, from a stroked GDI path; the body is drawn over them afterwards. RasterizerTextOut hands
 * a GDI path to the outside rasterizer and uses the outline route when that context is missing.
 * The functions change the canvas's brush, pen or font colour as they go, so callers set what they
 * need before drawing on.
 */
#include "video/text/TextDrawing.h"

#include <algorithm>
#include <atomic>
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "video/text/DirectWrite.h"

// The table lengths are repeated as the counts 24 and 12 in DrawOutlineText and must change with
// them.
const POINT ThickOutlineOffsets[24] = {{0, -3}, {-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1},
                                       {2, -1}, {-3, 0},  {-2, 0}, {-1, 0}, {1, 0},   {2, 0},   {3, 0},   {-2, 1},
                                       {-1, 1}, {0, 1},   {1, 1},  {2, 1},  {-1, 2},  {0, 2},   {1, 2},   {0, 3}};
const POINT ThinOutlineOffsets[12] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0},
                                      {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};

void GetCharTextExtent(TCanvas& canvas, QChar c, SIZE& size) {
  const char16_t ch = c.unicode();
  // Cleared first, so a failed measurement leaves zero rather than old values.
  size = SIZE{0, 0};
  GetTextExtentPoint32W(canvas.Handle(), &ch, 1, &size);
}

// Adds up the widths of the single characters; the height is that of the last one. Empty text
// gives 0 by 0.
void GetCharsTextExtent(TCanvas& canvas, const QString& text, SIZE& size) {
  size = SIZE{0, 0};
  for (QChar c : text) {
    SIZE one;
    GetCharTextExtent(canvas, c, one);
    size.cx += one.cx;
    size.cy = one.cy;
  }
}

// The forward search takes the first break from the middle on, not the last that fits. For "ab cd
// efgh" and n = 8 it starts at 4 and returns 6, the second blank. Empty text returns 0, so callers
// that must advance need their own minimum.
int FindBreakPos(const QString& text, int n) {
  n = std::min<int>(n, int(text.size()));
  auto breaks = [&](int i) { return i >= 1 && i <= n && (text[i - 1] == u' ' || text[i - 1] == u','); };
  for (int i = n / 2; i <= n; ++i)
    if (breaks(i)) return i;
  for (int i = n / 2 - 1; i >= n / 4 + 1; --i)
    if (breaks(i)) return i;
  return n;
}

COLORREF CaptionKeyColor(int style) {
  style = std::clamp(style, 0, 3);
  const std::uint32_t shadow = std::uint32_t(CaptionShadowColor[style]), outline = std::uint32_t(CaptionOutlineColor[style]);
  COLORREF key = 0;
  for (int shift : {0, 8, 16}) {
    // Works on each channel alone: 32 and 48 give 90, while 200 and 100 pass 255 and wrap to 290 -
    // 256 = 34.
    const int sum = int((shadow >> shift) & 0xFF) + int((outline >> shift) & 0xFF);
    const int c = sum + 10 > 255 ? (sum - 10) & 0xFF : sum + 10;
    key |= COLORREF(c) << shift;
  }
  return key;
}

namespace {
// Expects four bytes per pixel. Rows and columns that do not fill a block are dropped, so 100 x 50
// by 3 gives 33 x 16. A larger target keeps its size and its remaining pixels.
void downsample(const TFastDIB& source, TFastDIB& target, int n) {
  const int w = source.Width() / n, h = source.Height() / n;
  if (target.Width() < w || target.Height() < h) target.SetSize(w, h);
  if (w <= 0 || h <= 0 || !target.PBits()) return;
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<std::uint8_t*>(target.GetScanLine(y));
    for (int x = 0; x < w; ++x)
      for (int byte = 0; byte < 4; ++byte) {
        int sum = 0;
        for (int dy = 0; dy < n; ++dy) {
          const auto* in = reinterpret_cast<const std::uint8_t*>(source.GetScanLineReadOnly(y * n + dy));
          for (int dx = 0; dx < n; ++dx) sum += in[(x * n + dx) * 4 + byte];
        }
        out[x * 4 + byte] = std::uint8_t(sum / (n * n));
      }
  }
}

bool vistaOrLater(bool useDirectWrite) { return useDirectWrite; }  // always Vista or later here

void drawText(TCanvas& canvas, int x, int y, const QString& text, bool useDirectWrite) {
  if (vistaOrLater(useDirectWrite)) DirectWriteTextOut(canvas, x, y, text, int(text.size()));
  else canvas.TextOut(x, y, text);
}
}  // namespace

void Downsample3x3(const TFastDIB& source, TFastDIB& target) { downsample(source, target, 3); }
void Downsample2x2(const TFastDIB& source, TFastDIB& target) { downsample(source, target, 2); }

void DrawOutlineText(int style, TCanvas& canvas, int x, int y, const QString& text, bool useDirectWrite,
                     bool advOutline, bool thick) {
  style = std::clamp(style, 0, 3);
  const COLORREF outline = COLORREF(CaptionOutlineColor[style]) & 0xFFFFFF;
  // A clear brush keeps each copy from erasing its neighbours and leaves the inside of the stroked
  // path unfilled.
  canvas.Brush.Style = TBrushStyle::bsClear;
  if (canvas.Font.Size() < 16 && advOutline) {
    SIZE w{};
    GetCharTextExtent(canvas, u'W', w);
    // The pen is a share of the width of "W", made odd and at least 3: a width of 16 gives 4, then
    // 5 when thick, and 2, then 3 when thin.
    int pen = int(w.cx) * (thick ? 25 : 15) / 100;
    if (pen % 2 == 0) ++pen;
    pen = std::max(pen, 3);
    HDC dc = canvas.Handle();
    BeginPath(dc);
    // Text drawn through Direct2D would leave the GDI path empty, and the outline unseen.
    TextOutW(dc, x, y, text);
    CloseFigure(dc);
    EndPath(dc);
    canvas.Pen.Color = outline;
    canvas.Pen.Width = pen;
    StrokeAndFillPath(canvas.Handle());
    return;
  }
  // The font keeps the outline colour afterwards, so the caller has to set the body colour before
  // drawing the text itself.
  canvas.Font.Color = outline;
  const POINT* table = thick ? ThickOutlineOffsets : ThinOutlineOffsets;
  const int count = thick ? 24 : 12;
  if (vistaOrLater(useDirectWrite)) {
    DirectWriteTextOutOffsets(canvas, table, count, x, y, text, int(text.size()));
    return;
  }
  for (int i = 0; i < count; ++i) canvas.TextOut(x + table[i].x, y + table[i].y, text);
}

std::uint32_t RasterizerOpacity(int alpha) {
  alpha = std::clamp(alpha, 0, 255);
  // MulDiv rounds half away from zero.
  const int mul = ((255 - alpha) * alpha * 2 + 255) / (2 * 255);
  return std::uint32_t(255 - ((255 - alpha) + mul));
}

void RasterizerTextOut(int context, TFastDIB& dib, TCanvas& canvas, int x, int y, const QString& text,
                       COLORREF colour, int alpha, bool useDirectWrite) {
  const TPProcBindings& b = PProcBindings();
  void* ras = context >= 0 && context < 4 ? b.Rasterizer[context] : nullptr;
  if (!ras || !b.Ras_BeginPath || !b.Ras_Draw) {
    // Loading is tried once per process, whichever thread comes first. This call still draws
    // through GDI; later calls use the rasterizer if its bindings have been filled in.
    static std::atomic<bool> loaded{false};
    if (!loaded.exchange(true)) LoadPProcDLL();
    DrawOutlineText(0, canvas, x, y, text, useDirectWrite, CaptionAdvOutline[0], true);
    canvas.Font.Color = colour;
    drawText(canvas, x, y, text, useDirectWrite);
    return;
  }
  const int size = canvas.Font.Size();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.SetSize(size * 64);
  // Puts the font size back on every way out, exceptions included. The brush stays clear.
  struct TRestore {
    TCanvas& c;
    int s;
    ~TRestore() { c.Font.SetSize(s); }
  } restore{canvas, size};
  HDC dc = canvas.Handle();
  // The steps build on each other: record the path, convert it, widen it for the border, then
  // rasterize. The text is recorded at the origin, and its position enters only in Ras_Rasterize
  // and Ras_Draw.
  b.Ras_BeginPath(ras, dc);
  TextOutW(dc, 0, 0, text);
  b.Ras_EndPath(ras, dc);
  b.Ras_ScanConvert(ras);
  // The widening follows the font size up to 20, so size 12 passes 12 and size 40 passes 20.
  b.Ras_CreateWidenedRegion(ras, std::min(size, 20));
  b.Ras_Rasterize(ras, x & 7, y & 7, 0, b.UtilsLibraryPresent ? 2.0 : 0.0);
  TRasSurface surface;
  surface.Width = dib.Width();
  surface.Height = dib.Height();
  surface.Bpp = dib.BitCount() > 0 ? dib.BitCount() : 32;
  surface.Pitch = dib.Width() * surface.Bpp / 8;
  surface.Bits = dib.PBits();
  const RECT clip{0, 0, dib.Width(), dib.Height() - 1};
  RECT bounds{};
  const bool sse2 = CPUFeatures().HasSSE2;
  const DWORD border[2] = {0xC7000000, 0xFFFFFFFF};
  b.Ras_Draw(&surface, sse2, ras, &bounds, &clip, nullptr, x * 8, y * 8, border, FALSE, TRUE);
  // A COLORREF holds red in its low byte, so red and blue are swapped and the opacity goes into
  // the top byte: pure red at alpha 128 becomes 0x40FF0000. The body is drawn second, over the
  // border.
  const DWORD body[2] = {(SwapRedBlue(colour) & 0xFFFFFF) | (RasterizerOpacity(alpha) << 24), 0xFFFFFFFF};
  b.Ras_Draw(&surface, sse2, ras, &bounds, &clip, nullptr, x * 8, y * 8, body, TRUE, FALSE);
}
