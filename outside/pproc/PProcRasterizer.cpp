// The text rasterizer of the post-processing library (see Rasterizer.h): outlines from a DC's
// path, covered with antialiasing at an eighth-pixel offset, widened into a border as a round pen
// would, blurred, and mixed into premultiplied pixels.
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>
#include "outside/pproc/PProcModules.h"
#include "foundation/pproc/Rasterizer.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/MaskOps.h"
#include "outside/pproc/GlyphGroups.h"
#include "outside/pproc/MaskBlur.h"
#include "outside/pproc/RasterizedRuns.h"

namespace {

// The state behind one rasterizer handle. Recording fills recorded, Ras_ScanConvert copies it to
// outline, Ras_Rasterize turns outline into the two masks, and Ras_Draw only reads masks and
// origin.
struct TRasterizer {
  QPainterPath recorded;  // pixels, from path units of 1/64 pixel
  QPainterPath outline;   // pixels
  double widening = 0;    // the border's reach beyond the body, pixels
  bool hasBorder = false;
  QImage body, border;  // Format_Alpha8, same size
  QPoint origin;  // the masks' top-left, in pixels from the drawing position
  TRasterizedRuns runs;  // kept across paths
  // The glyphs' masks, kept across paths: the few hundred a film's captions use, at their offsets.
  TRasterizedRuns glyphs{8u << 20, 4096};
};

constexpr double kUnit = 1.0 / 64;  // a path unit in pixels: exact, so equal glyphs keep equal points

// Path points and types as GDI gives them, as a path moved by (dx, dy), in pixels.
QPainterPath pathFromDC(HDC dc, LONG dx, LONG dy) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  // Asked with a size of 0, GetPath returns the number of points; an error or an empty path leaves
  // the result empty.
  const int count = GetPath(dc, nullptr, nullptr, 0);
  if (count <= 0) return path;
  path.reserve(count);
  std::vector<POINT> points(static_cast<size_t>(count));
  std::vector<BYTE> types(static_cast<size_t>(count));
  if (GetPath(dc, points.data(), types.data(), count) != count) return path;
  auto at = [&](int i) {
    // The shift is in path units as well: x = 96 with dx = 32 gives 128 / 64 = 2 pixels.
    return QPointF(double(points[size_t(i)].x + dx) * kUnit, double(points[size_t(i)].y + dy) * kUnit);
  };
  for (int i = 0; i < count; ++i) {
    // The close flag is combined with the point type, so it is masked off here and tested
    // separately below.
    const BYTE type = types[size_t(i)] & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO) {
      path.moveTo(at(i));
    } else if (type == PT_LINETO) {
      path.lineTo(at(i));
    } else if (type == PT_BEZIERTO && i + 2 < count) {
      path.cubicTo(at(i), at(i + 1), at(i + 2));
      // A curve uses three points; the loop's own step takes the third. The close test below then
      // reads the flag of the curve's last point, where GDI sets it.
      i += 2;
    }
    if (types[size_t(i)] & PT_CLOSEFIGURE) path.closeSubpath();
  }
  return path;
}

void* CreateRasterizer() { return new TRasterizer; }
void FreeRasterizer(void* context) { delete static_cast<TRasterizer*>(context); }

BOOL Ras_BeginPath(void* context, HDC dc) {
  if (!context) return FALSE;
  // Cleared before BeginPath, so a failed start does not leave the previous text behind.
  static_cast<TRasterizer*>(context)->recorded = QPainterPath();
  return BeginPath(dc);
}

BOOL Ras_EndPath(void* context, HDC dc) {
  if (!context || !EndPath(dc)) return FALSE;
  static_cast<TRasterizer*>(context)->recorded = pathFromDC(dc, 0, 0);
  return TRUE;
}

// With clearPath false, the next Ras_PartialEndPath adds to what is already recorded, which lets a
// line be built from several pieces of text.
BOOL Ras_PartialBeginPath(void* context, HDC dc, BOOL clearPath) {
  if (!context) return FALSE;
  if (clearPath) static_cast<TRasterizer*>(context)->recorded = QPainterPath();
  return BeginPath(dc);
}

// Appends the DC's path, moved by dx and dy in path units: 64 is one pixel.
BOOL Ras_PartialEndPath(void* context, HDC dc, LONG dx, LONG dy) {
  if (!context || !EndPath(dc)) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  r->recorded.addPath(pathFromDC(dc, dx, dy));
  // A new QPainterPath starts with the odd-even rule, under which overlapping strokes would cut
  // holes in each other.
  r->recorded.setFillRule(Qt::WindingFill);
  return TRUE;
}

// Works on recorded, so it takes effect only if called before Ras_ScanConvert. Scales are
// percentages, the origin is in path units and the last two parameters are ignored.
BOOL Ras_Transform(void* context, LONG orgX, LONG orgY, double sx, double sy, double angleZ, double, double) {
  if (!context) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  QTransform t;
  // Points go through these steps from last to first: origin to zero, scale, rotate, move back.
  // With orgX = 640 (10 pixels) and sx = 200, a point at 12 pixels lands at (12 - 10) * 2 + 10 =
  // 14.
  t.translate(orgX * kUnit, orgY * kUnit);
  t.rotate(-angleZ);
  t.scale(sx / 100.0, sy / 100.0);
  t.translate(-orgX * kUnit, -orgY * kUnit);
  r->recorded = t.map(r->recorded);
  r->recorded.setFillRule(Qt::WindingFill);
  return TRUE;
}

BOOL Ras_ScanConvert(void* context) {
  if (!context) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  r->outline = r->recorded;
  r->outline.setFillRule(Qt::WindingFill);
  // The border is reset here, so Ras_CreateWidenedRegion has to come after this call and before
  // Ras_Rasterize.
  r->widening = 0;
  r->hasBorder = false;
  return TRUE;
}

BOOL Ras_CreateWidenedRegion(void* context, int radius) {
  if (!context) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  r->hasBorder = radius > 0;
  // The radius is in eighths of a pixel: 12 widens by 1.5 pixels. Zero or less means no border.
  r->widening = r->hasBorder ? radius / 8.0 : 0;
  return TRUE;
}

// Clears paths, border and masks; until the next Ras_Rasterize, Ras_Draw succeeds without drawing.
void Ras_DeleteOutlines(void* context) {
  if (!context) return;
  auto* r = static_cast<TRasterizer*>(context);
  // The runs drawn before stay: they are kept across paths.
  TRasterizedRuns runs = std::move(r->runs), glyphs = std::move(r->glyphs);
  *r = TRasterizer{};
  r->runs = std::move(runs);
  r->glyphs = std::move(glyphs);
}

BOOL Ras_Rasterize(void* context, int xsub, int ysub, int boxBlur, double gaussianBlur) {
  if (!context) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  const double sigma = gaussianBlur > 0 ? std::min(gaussianBlur, 100.0) : 0;
  // Offsets wrap to 0..7 eighths and blurs are limited before the key is made, so requests that
  // would give the same picture share one cache entry.
  const TRasterOptions options{xsub & 7, ysub & 7, std::clamp(boxBlur, 0, 16), r->widening, sigma, r->hasBorder};
  TRunKey key = TRasterizedRuns::KeyOf(r->outline, options);
  if (const TRasterizedRun* seen = r->runs.Find(key)) {
    // QImage shares its pixels until one copy is written to, so taking masks from the cache copies
    // no pixels.
    r->body = seen->body;
    r->border = seen->border;
    r->origin = seen->origin;
    return TRUE;
  }
  // Room for the blur to spread: a pixel per box pass and three sigma for the Gaussian. boxBlur 2
  // with sigma 1.5 gives 2 + 5 = 7.
  const int margin = options.boxBlur + (sigma > 0 ? int(std::ceil(sigma * 3)) : 0);
  TComposedRun composed;
  if (!ComposeRunFromGlyphs(r->outline, options, margin, r->glyphs, composed)) {
    // Old masks are dropped, so a later Ras_Draw cannot show the previous text.
    r->body = r->border = QImage();
    return FALSE;
  }
  r->origin = composed.origin;
  r->body = composed.body;
  r->border = r->hasBorder ? composed.border : r->body;
  // An outline that covers nothing, such as a space, is a success with nothing to blur or keep.
  if (r->body.isNull()) return TRUE;
  // A blur softens the border where there is one and the body only where there is none: the
  // letters of outlined text stay sharp inside their soft edge.
  QImage& soft = r->hasBorder ? r->border : r->body;
  for (int i = 0; i < options.boxBlur; ++i) BlurMask(soft, {1 / 3.f, 1 / 3.f, 1 / 3.f});
  if (sigma > 0) BlurMask(soft, GaussianKernel(sigma));
  // Blurring changed body alone; border still shares the sharp mask from before and has to follow.
  if (!r->hasBorder) r->border = r->body;
  r->runs.Add(std::move(key), TRasterizedRun{r->body, r->border, r->origin});
  return TRUE;
}

BOOL Ras_Draw(const TRasSurface* surface, BOOL, void* context, RECT* bounds, const RECT* clip, const BYTE* alphaMask,
              int x, int y, const DWORD* colours, BOOL body, BOOL border) {
  // Set first, so each early return reports an empty area.
  if (bounds) *bounds = RECT{0, 0, 0, 0};
  if (!surface || !surface->Bits || !context || !colours || (surface->Bpp != 32 && surface->Bpp != 24)) return FALSE;
  auto* r = static_cast<TRasterizer*>(context);
  if (r->body.isNull() || (!body && !border)) return TRUE;
  // Positions are in eighths: the shift gives whole pixels and the low three bits belong in
  // Ras_Rasterize's offset. It rounds down for negatives too: -3 is pixel -1 with offset 5.
  const int left = (x >> 3) + r->origin.x(), top = (y >> 3) + r->origin.y();
  RECT c{0, 0, surface->Width, surface->Height};
  // The clip can only shrink the surface's rectangle, which keeps rows and alphaMask within their
  // bounds.
  if (clip) c = RECT{std::max(c.left, clip->left), std::max(c.top, clip->top), std::min(c.right, clip->right),
                     std::min(c.bottom, clip->bottom)};
  const int x0 = std::max<int>(c.left, left), y0 = std::max<int>(c.top, top);
  const int x1 = std::min<int>(c.right, left + r->body.width()), y1 = std::min<int>(c.bottom, top + r->body.height());
  if (x1 <= x0 || y1 <= y0) return TRUE;
  // Only the first colour is used, and its top byte is the opacity: 0x80FF0000 is red at 128.
  const DWORD colour = colours[0];
  const int opacity = int(colour >> 24);
  const int red = int((colour >> 16) & 0xFF), green = int((colour >> 8) & 0xFF), blue = int(colour & 0xFF);
  const int bytes = surface->Bpp / 8;
  std::vector<std::uint8_t> alpha(std::size_t(x1 - x0));
  // Asking for body and border in separate calls lets each have its own colour.
  const TCoveragePart part = body && border ? TCoveragePart::Whole : body ? TCoveragePart::Body : TCoveragePart::Ring;
  for (int py = y0; py < y1; ++py) {
    const std::uint8_t* b = r->body.constScanLine(py - top) + (x0 - left);
    const std::uint8_t* e = r->border.constScanLine(py - top) + (x0 - left);
    // The mask holds a byte per surface pixel, with rows of exactly Width bytes, and is indexed by
    // surface position rather than text position.
    const std::uint8_t* m = alphaMask ? alphaMask + std::size_t(py) * std::size_t(surface->Width) + std::size_t(x0) : nullptr;
    CoverageToAlpha(b, e, m, x1 - x0, part, opacity, alpha.data());
    // Signed arithmetic lets a negative Pitch address a bottom-up surface.
    auto* row = static_cast<std::uint8_t*>(surface->Bits) + std::ptrdiff_t(py) * surface->Pitch + std::ptrdiff_t(x0) * bytes;
    MixSolidRow(row, alpha.data(), x1 - x0, bytes, red, green, blue, TMixAlpha::Fade);
  }
  if (bounds) *bounds = RECT{x0, y0, x1, y1};
  return TRUE;
}

// The signatures the library promises.
[[maybe_unused]] constexpr TCreateRasterizer kCreate = &CreateRasterizer;
// These lines compile only while each function matches its declared type. The exports below lose
// the type, so this is where a changed signature shows up.
[[maybe_unused]] constexpr TFreeRasterizer kFree = &FreeRasterizer;
[[maybe_unused]] constexpr TRasBeginPath kBegin = &Ras_BeginPath;
[[maybe_unused]] constexpr TRasEndPath kEnd = &Ras_EndPath;
[[maybe_unused]] constexpr TRasPartialBeginPath kPartialBegin = &Ras_PartialBeginPath;
[[maybe_unused]] constexpr TRasPartialEndPath kPartialEnd = &Ras_PartialEndPath;
[[maybe_unused]] constexpr TRasScanConvert kScan = &Ras_ScanConvert;
[[maybe_unused]] constexpr TRasCreateWidenedRegion kWiden = &Ras_CreateWidenedRegion;
[[maybe_unused]] constexpr TRasDeleteOutlines kDelete = &Ras_DeleteOutlines;
[[maybe_unused]] constexpr TRasRasterize kRasterize = &Ras_Rasterize;
[[maybe_unused]] constexpr TRasDraw kDraw = &Ras_Draw;
[[maybe_unused]] constexpr TRasTransform kTransform = &Ras_Transform;

}  // namespace

void AddPProcRasterizerExports(VirtualModuleExports& exports) {
  exports["CreateRasterizer"] = ExportAddress(&CreateRasterizer);
  exports["FreeRasterizer"] = ExportAddress(&FreeRasterizer);
  exports["Ras_BeginPath"] = ExportAddress(&Ras_BeginPath);
  exports["Ras_EndPath"] = ExportAddress(&Ras_EndPath);
  exports["Ras_PartialBeginPath"] = ExportAddress(&Ras_PartialBeginPath);
  exports["Ras_PartialEndPath"] = ExportAddress(&Ras_PartialEndPath);
  exports["Ras_ScanConvert"] = ExportAddress(&Ras_ScanConvert);
  exports["Ras_CreateWidenedRegion"] = ExportAddress(&Ras_CreateWidenedRegion);
  exports["Ras_DeleteOutlines"] = ExportAddress(&Ras_DeleteOutlines);
  exports["Ras_Rasterize"] = ExportAddress(&Ras_Rasterize);
  exports["Ras_Draw"] = ExportAddress(&Ras_Draw);
  exports["Ras_Transform"] = ExportAddress(&Ras_Transform);
}
