/*
 * Turns one caption job into a finished picture in two passes over the same text. A measuring pass
 * on a small scratch picture fills the line list and gives the size, then a drawing pass paints
 * those lines on a picture of that size, so the order is fixed. Without the rasterizer the blur
 * options enlarge the work picture two or three times, and it is reduced at the end, before the
 * turning.
 */
#include "video/text/CaptionImages.h"

#include <algorithm>
#include "foundation/options/OptionVariables.h"
#include "video/picture/DIBCopy.h"
#include "video/picture/DIBPicture.h"
#include "video/text/CaptionLayout.h"
#include "video/text/TextDrawing.h"

namespace {

// Caption pictures beyond this are refused, whatever the area says.
constexpr int kMaxSide = 8192;

// The spacing options of a row, multiplied for the job and put back after it.
struct TSpacingScale {
  int row, s, width, height;
  TSpacingScale(int r, int scale) : row(r), s(scale), width(CaptionChWidth[r]), height(CaptionChHeight[r]) {
    CaptionChWidth[r] = width * s;
    CaptionChHeight[r] = height * s;
  }
  // Runs on an exception too, since the object lives inside the try block of MakeCaptionTextImage.
  // Without it the next job would multiply spacing that is already multiplied.
  ~TSpacingScale() {
    CaptionChWidth[row] = width;
    CaptionChHeight[row] = height;
  }
};

}  // namespace

void RotateCaption(TFastDIB& dib, int rotate) {
  if (dib.Empty()) return;
  if (rotate == 1 || rotate == 3)
    for (int y = 0; y < dib.Height(); ++y) std::reverse(dib.GetScanLine(y), dib.GetScanLine(y) + dib.Width());
  // With an odd height the middle row stays where it is. For 3 the rows are already mirrored, so
  // both steps make a half turn.
  if (rotate == 2 || rotate == 3)
    for (int y = 0; y < dib.Height() / 2; ++y)
      std::swap_ranges(dib.GetScanLine(y), dib.GetScanLine(y) + dib.Width(), dib.GetScanLine(dib.Height() - 1 - y));
}

int MakeCaptionTextImage(const TCaptionTextJob& job, std::unique_ptr<TFastDIB>& result, std::unique_ptr<TFastDIB>& work) {
  const int row = std::clamp(job.Row, 0, 3);
  int outcome = 0;
  try {
    const bool vertical = CaptionVert[row];
    const bool hasRect = job.VideoRect.right > job.VideoRect.left && job.VideoRect.bottom > job.VideoRect.top;
    // 1. The layout width (height for vertical text).
    const int layout = vertical ? (hasRect ? int(job.VideoRect.bottom - job.VideoRect.top) : job.Height)
                                : (hasRect ? int(job.VideoRect.right - job.VideoRect.left) : job.Width);
    // 2. The supersampling factor.
    const bool raster = CaptionRasterizerReady();
    const int s = raster || !CaptionBlur ? 1 : CaptionMoreBlur ? 3 : 2;
    TSpacingScale spacing(row, s);
    // 3. The key colour.
    const bool coloured = job.Colour != 0x1FFFFFFF;
    const COLORREF key = coloured ? COLORREF(job.Colour) : CaptionKeyColor(row);
    const int W = std::clamp(job.Width, 0, kMaxSide), H = std::clamp(job.Height, 0, kMaxSide);
    // 4. The measuring pass on the work picture.
    SizeDIB(work, 16, 16);
    TCaptionCalList lines;
    TCaptionLayoutInput in;
    in.StyleIndex = row;
    in.Text = job.Text;
    in.Styles = job.Styles;
    in.FallbackColor = coloured ? COLORREF(job.Colour) : 0xFFFFFF;
    in.Effect = job.Blur;
    in.NoEffect = job.NoEffect;
    in.FontRatioX = job.FontRatioX;
    in.FontRatioY = job.FontRatioY;
    in.NoBrush = !coloured;
    in.OnStockEVR = job.OnStockEVR;
    in.AreaRatio = H > 0 ? double(W) / H : 1.0;
    int w = 8, h = 8;
    {
      TCanvas canvas(work->PBits(), work->Width(), work->Height(), work->Width() * 4);
      in.Dib = work.get();
      in.Canvas = &canvas;
      in.Measuring = true;
      if (vertical) {
        in.Width = W * s;
        in.Height = H * s;
        in.WrapWidth = layout * s;
        w = (W == 0 ? 8 : LayoutVerticalCaptionText(in, lines) - CaptionChWidth[row]);
        h = H * s;
      } else {
        in.Width = W * s;
        in.Height = H * s;
        in.WrapWidth = layout * s;
        // The layout adds the line spacing once per line; taking one off leaves the gaps between
        // lines. Three lines with a spacing of 4 add 12, and 8 remain.
        h = LayoutCaptionText(in, lines) - CaptionChHeight[row];
        w = W * s;
      }
    }
    // No larger than the area: what lies beyond it is never shown.
    w = RoundUp16(std::clamp(w, 8, std::max(8, vertical ? W * s : kMaxSide * 3)));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a horizontal area of height 0 gives the bounds 8 and 8.
    h = RoundUpEven(std::clamp(h, 8, std::max(8, vertical ? kMaxSide * 3 : H * s)));
    // 5. The work picture and its background.
    SizeDIB(work, w, h);
    if (coloured) {
      FillDIB(*work, SwapRedBlue(COLORREF(job.Colour)));
    } else if (raster) {
      // A blank caption, or a box transparency of 255, gets transparent black instead of a box.
      const bool box = CaptionBkgnd[row] && CaptionBakTrans[row] <= 254 && !job.Text.trimmed().isEmpty();
      FillDIB(*work, box ? (std::uint32_t(CaptionBakTrans[row]) << 24) | SwapRedBlue(COLORREF(CaptionBakColor[row]))
                      : 0xFF000000u);
    } else {
      FillDIB(*work, SwapRedBlue(key));
    }
    // 6. The drawing pass.
    {
      TCanvas canvas(work->PBits(), w, h, w * 4);
      in.Dib = work.get();
      in.Canvas = &canvas;
      in.Measuring = false;
      // The measured direction takes its final size and the other keeps the area's, so the lines
      // are placed against the extent they were broken for.
      in.Width = vertical ? w : W * s;
      in.Height = vertical ? H * s : h;
      if (job.Direct && raster) {
        in.DirectBits = job.Direct;
        in.DirectPitch = job.Pitch;
      }
      if (vertical) LayoutVerticalCaptionText(in, lines);
      else LayoutCaptionText(in, lines);
    }
    // Set after the drawing, so an exception in either pass leaves 0.
    outcome = raster ? 1 : 2;
    // 7. Down to the area's size.
    if (s == 1) {
      // The pictures change owners without a copy, and the former result is kept as the work
      // picture.
      std::swap(result, work);
      if (!work) work = std::make_unique<TFastDIB>();
    } else {
      SizeDIB(result, RoundUp16(w / s), RoundUpEven(h / s));
      FillDIB(*result, SwapRedBlue(key));
      if (s == 2) Downsample2x2(*work, *result);
      else Downsample3x3(*work, *result);
    }
    // 8. Turned as asked.
    RotateCaption(*result, CaptionRotate[row]);
  } catch (...) {
  }
  return outcome;
}
