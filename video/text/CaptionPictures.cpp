/*
 * Turns picture subtitles into a caption picture of the job's area, or straight into the caller's
 * direct target. One path decodes each line through the model, scales it from the subtitle's frame
 * to the target rectangle and blits it; the other passes the caption options to an outside stream
 * and lets it render for a media time. Both start from a cleared background and finish by rotating
 * and keying, which the stream path leaves out for a direct target. Both swallow exceptions and
 * return 1, so the result does not tell whether anything was drawn.
 */
#include "video/text/CaptionPictures.h"

#include <QRegularExpression>
#include <algorithm>
#include "foundation/options/OptionVariables.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"
#include "video/picture/DIBCopy.h"
#include "video/picture/DIBPicture.h"
#include "video/text/CaptionImages.h"
#include "video/text/TextDrawing.h"

namespace {

constexpr int kMaxSide = 8192;
constexpr std::uint32_t kClear = 0xFF000000u;  // transparent black

bool coloured(const TCaptionPictureJob& job) { return job.Colour != 0x1FFFFFFF; }
// The top byte counts transparency, so a key colour with a zero there is opaque. A red COLORREF
// 0x0000FF becomes 0xFF0000 in the pixel's order.
std::uint32_t background(const TCaptionPictureJob& job) {
  return coloured(job) ? SwapRedBlue(COLORREF(job.Colour)) & 0xFFFFFF : kClear;
}

// Transparent pixels take the given colour, so that keyed targets see the key there.
void keyTransparent(TFastDIB& dib, const TCaptionPictureJob& job) {
  if (!coloured(job) || !dib.PBits()) return;
  const std::uint32_t key = SwapRedBlue(COLORREF(job.Colour)) & 0xFFFFFF;
  std::uint32_t* p = dib.PBits();
  // Only fully transparent pixels change; soft edges with a top byte below 255 keep their own
  // colour and transparency.
  for (std::size_t i = 0, n = std::size_t(dib.Width()) * std::size_t(dib.Height()); i < n; ++i)
    if ((p[i] >> 24) == 255) p[i] = key;
}

// Multiplying before dividing keeps the fraction: a picture 360 wide in a frame of 720 on a target
// of 1920 gives 1920 * 360 / 720 = 960. The reference must not be zero, which the caller checks
// first.
std::int64_t scaled(std::int64_t v, std::int64_t area, std::int64_t reference) { return area * v / reference; }

}  // namespace

int MakeCaptionPictureImage(const TCaptionPictureJob& job, TSmiAnalysis& model, std::unique_ptr<TFastDIB>& result,
                            std::unique_ptr<TFastDIB>& work, bool& stacked) {
  const int row = std::clamp(job.Row, 0, 3);
  const int W = std::clamp(job.Width, 0, kMaxSide), H = std::clamp(job.Height, 0, kMaxSide);
  const QStringList lines = job.Text.split(QRegularExpression(QStringLiteral("[\\r\\n]")), Qt::SkipEmptyParts);
  // Decided from the text before anything is decoded, so a line that is skipped later still counts
  // towards a stack.
  stacked = lines.size() > 1 && (job.Text.contains(u'\r') || job.Text.contains(u'\n'));
  try {
    SizeDIB(result, std::max(W, 2), std::max(H, 2));
    if (!job.Direct) FillDIB(*result, background(job));
    std::uint32_t* bits = job.Direct ? reinterpret_cast<std::uint32_t*>(job.Direct) : result->PBits();
    const int pitch = job.Direct ? job.Pitch : result->Width() * 4;
    // The subtitle's frame is laid onto the picture: the video rectangle when one is given, else
    // the whole area.
    const RECT& v = job.VideoRect;
    const bool hasVideo = v.right > v.left && v.bottom > v.top;
    const RECT target = hasVideo ? v : RECT{0, 0, W, H};
    const std::int64_t tw = target.right - target.left, th = target.bottom - target.top;
    // XSUB pictures are placed in the video's own pixels: the video is their frame.
    const bool videoFrame = model.FIsXSub && job.VideoWidth > 0 && job.VideoHeight > 0;
    int running = 0;
    for (const QString& line : lines) {
      if (W <= 0 || H <= 0) break;
      if (line == QLatin1String("ffffffff") || !model.DecodeSub(line)) continue;
      // The frame must be a real size.
      const std::int64_t refW = videoFrame ? job.VideoWidth : model.FSizeWidth;
      const std::int64_t refH = videoFrame ? job.VideoHeight : model.FSizeHeight;
      // The size comes from FImfRect and the place from FOrgRect, both read only after DecodeSub
      // has accepted the line.
      const std::int64_t w0 = model.FImfRect.right - model.FImfRect.left, h0 = model.FImfRect.bottom - model.FImfRect.top;
      if (refW <= 0 || refH <= 0 || w0 <= 0 || h0 <= 0) continue;
      // At least one pixel and at most the area, which keeps W - w and H - h from going negative
      // as upper bounds for the position.
      int w = int(std::clamp<std::int64_t>(scaled(w0, tw, refW), 1, W));
      int h = int(std::clamp<std::int64_t>(scaled(h0, th, refH), 1, H));
      // A picture reaching over the edge is moved inside, not cut: with W = 1920 and w = 400, an x
      // of 1700 becomes 1520.
      int x = int(std::clamp<std::int64_t>(target.left + scaled(model.FOrgRect.left, tw, refW), 0, W - w));
      int y = int(std::clamp<std::int64_t>(target.top + scaled(model.FOrgRect.top, th, refH), 0, H - h));
      if (stacked) {
        // In a stack the subtitle's own place is dropped: lines follow each other from the top,
        // and alignment 0 is left, 2 right and anything else centred. A width of 1920 with 5
        // percent and 10 pixels gives a margin of 106.
        h = std::min(RoundUpEven(h), H);
        const int margin = W * CaptionLRPercent[row] / 100 + CaptionLRPixel[row];
        const int align = CaptionAlign[row];
        x = std::clamp(align == 0 ? margin : align == 2 ? W - w - margin : (W - w) / 2, 0, W - w);
        y = running;
        // The first line that no longer fits ends the stack; later ones are not tried, even if
        // they are smaller.
        if (y + h > H) break;
      }
      model.BltSub(bits, W, RECT{x, y, x + w, y + h}, pitch, H);
      running += h + CaptionChHeight[row];
    }
    // A stack keeps only the rows it filled.
    if (stacked && running > 0 && !job.Direct) {
      const int rows = RoundUpEven(std::min(running, H));
      SizeDIB(work, result->Width(), rows);
      for (int y = 0; y < rows && y < result->Height(); ++y)
        std::copy_n(result->GetScanLine(y), result->Width(), work->GetScanLine(y));
      // The swap leaves the full-size picture in work, where the caller still owns it.
      std::swap(result, work);
    }
    if (result->Width() < 2 || result->Height() < 2) {
      SizeDIB(result, std::max(W, 2), 2);
      FillDIB(*result, background(job));
    }
    RotateCaption(*result, CaptionRotate[row]);
    keyTransparent(*result, job);
  } catch (...) {
  }
  return 1;
}

int MakeStreamCaptionImage(const TCaptionPictureJob& job, TSmiAnalysis& model, std::unique_ptr<TFastDIB>& result) {
  const int row = std::clamp(job.Row, 0, 3);
  const int W = std::clamp(job.Width, 0, kMaxSide), H = std::clamp(job.Height, 0, kMaxSide);
  ISubRenderCaption* render = nullptr;
  // Without a stream that offers this interface the caption is a cleared picture, still of the
  // area's size.
  if (!model.FSubStream ||
      FAILED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))) || !render) {
    SizeDIB(result, std::max(W, 2), std::max(H, 2));
    FillDIB(*result, background(job));
    return 1;
  }
  try {
    const double fps = job.FrameRate > 0 ? job.FrameRate : SubtitleFrameRate;
    int index = render->GetSubIndexAt(job.Time, fps);
    const bool animated = index >= 1 && render->IsAnimated(index);
    RECT video = job.VideoRect;
    const bool noVideo = video.right <= video.left || video.bottom <= video.top;
    SIZE size{0, 0};
    int w = W, h = H;
    // A nonzero return keeps the area's size. Otherwise the stream's own size is taken, limited to
    // kMaxSide, and a job without a video rectangle uses the main video's size in its place.
    if (render->GetPictureSize(&size)) {
      if (noVideo) video = RECT{0, 0, W, H};
    } else {
      w = int(std::clamp<LONG>(size.cx, 0, kMaxSide));
      h = int(std::clamp<LONG>(size.cy, 0, kMaxSide));
      if (noVideo) video = RECT{0, 0, job.VideoWidth, job.VideoHeight};
    }
    w = std::max(w, 2);
    h = std::max(h, 2);
    TExternalCaptionStyle style;
    // Margins are percentages of the size settled above: a height of 1080 with 5 percent gives 54
    // pixels at the top and at the bottom.
    style.margin = RECT{w * CaptionLRPercent[row] / 100, h * CaptionPercent[row] / 100, w * CaptionLRPercent[row] / 100,
                        h * CaptionPercent[row] / 100};
    style.font = CaptionFontNameMain[row];
    style.vertical = CaptionVert[row];
    style.effect = job.Effect;
    style.underline = CaptionUnderline[row];
    style.italic = CaptionItalian[row];
    style.bold = CaptionBold[row];
    style.widest = MBCSWidestString;
    style.spacing = CaptionChWidth[row];
    style.scaleX = int(std::lround(CaptionScaleX[row] * job.FontRatioX));
    style.scaleY = int(std::lround(CaptionScaleY[row] * job.FontRatioY));
    style.videoWidth = job.VideoWidth;
    style.lineCount = CaptionLineNum[row];
    style.codePage = CaptionCharset[row];
    // A switched-off shadow or outline is passed on as depth 0.
    style.shadowDepth = CaptionShadow[row] ? CaptionShadowDepth[row] : 0;
    style.outlineDepth = CaptionOutline[row] ? CaptionOutlineDepth[row] : 0;
    style.primaryTrans = CaptionPrimTrans[row];
    style.outlineTrans = CaptionOutlineTrans[row];
    style.shadowTrans = CaptionShadowTrans[row];
    style.primaryColour = CaptionPrimColor[row];
    style.outlineColour = CaptionOutlineColor[row];
    style.shadowColour = CaptionShadowColor[row];
    style.align = CaptionAlign[row];
    style.position = CaptionPos[row];
    model.SetExternalStyle(style);
    std::uint32_t* bits = nullptr;
    int pitch = 0;
    if (job.Direct) {
      bits = reinterpret_cast<std::uint32_t*>(job.Direct);
      pitch = job.Pitch;
      // The direct target holds only W x H, so a larger stream picture is cut before the fill and
      // the rendering write to it.
      w = std::min(w, W);
      h = std::min(h, H);
      for (int y = 0; y < h; ++y) std::fill_n(bits + std::size_t(y) * std::size_t(pitch / 4), w, background(job));
      // The result holds no pixels here but tells the picture's size: the presenter takes the
      // direct target's source rectangle from it, and an empty result would clear the slot.
      SizeDIB(result, w, h);
    } else {
      SizeDIB(result, w, h);
      FillDIB(*result, background(job));
      bits = result->PBits();
      pitch = w * 4;
    }
    std::int64_t at = job.Time;
    // A still subtitle is rendered at the middle of its span, so every time inside the span asks
    // for the same moment: one from 10 s to 14 s is drawn for 12 s. Animated ones, and all with
    // CaptionExternalRTRender, use the job's time.
    if (!CaptionExternalRTRender && !animated) {
      index = render->GetSubIndexAt(job.Time, fps);
      if (index > 0) {
        std::int64_t start = 0, stop = 0;
        if (SUCCEEDED(render->GetSubTimes(index, &start, &stop))) {
          stop = std::max(stop, start);
          // Outside the subtitle's span the cleared picture is the result. This early return has
          // to release the interface itself, since it bypasses the release at the end.
          if (start < stop && (job.Time < start || job.Time > stop)) {
            render->Release();
            return 1;
          }
          at = start + (stop - start) / 2;
        }
      }
    }
    render->Render(bits, w, h, pitch, video, RECT{0, 0, 0, 0}, at, fps);
    if (!job.Direct) {
      RotateCaption(*result, CaptionRotate[row]);
      keyTransparent(*result, job);
    }
  } catch (...) {
  }
  // Balances the QueryInterface above, after an exception as well.
  render->Release();
  return 1;
}
