/*
 * Draws one picture subtitle into a 32-bit layer whose top byte holds transparency, then turns the
 * layer into a straight-alpha PNG. In caption mode 2 the subtitle stream's own renderer fills the
 * layer; otherwise the model decodes and copies each picture named by the current text. The final
 * pass also gathers the box of visible pixels for the printed line.
 */
#include "tools/subdump/PictureRender.h"

#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "foundation/options/OptionVariables.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"

namespace {
constexpr std::uint32_t kTransparent = 0xFF000000u;  // the caption layer's transparent black

// In mode 2 the size comes from the renderer only if both sides are positive, else 720x480. In
// other modes each side falls back alone, so 0x576 gives 720x576.
SIZE frameOf(TSmiAnalysis& model) {
  if (model.FCaptionMode == 2) {
    ISubRenderCaption* r = nullptr;
    SIZE size{720, 480};
    if (model.FSubStream && SUCCEEDED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&r))) && r) {
      SIZE own{0, 0};
      r->GetPictureSize(&own);
      if (own.cx > 0 && own.cy > 0) size = own;
      // QueryInterface handed out a reference, which is given back here.
      r->Release();
    }
    return size;
  }
  return SIZE{model.FSizeWidth > 0 ? model.FSizeWidth : 720, model.FSizeHeight > 0 ? model.FSizeHeight : 480};
}
}  // namespace

int RenderPicturePng(TSmiAnalysis& model, std::int64_t ms, const QString& png) {
  const SIZE frame = frameOf(model);
  const int W = std::clamp<int>(frame.cx, 1, 8192), H = std::clamp<int>(frame.cy, 1, 8192);
  std::vector<std::uint32_t> layer(std::size_t(W) * std::size_t(H), kTransparent);
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  model.GetCurrentInfo(ms * 10000, false, text, styles, normal, force, img);
  if (model.FCaptionMode == 2) {
    ISubRenderCaption* r = nullptr;
    if (model.FSubStream && SUCCEEDED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&r))) && r) {
      r->Render(layer.data(), W, H, W * 4, RECT{0, 0, W, H}, RECT{0, 0, 0, 0}, ms * 10000, SubtitleFrameRate);
      r->Release();
    }
  } else if (img) {
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]")), Qt::SkipEmptyParts)) {
      if (!model.DecodeSub(line)) continue;
      // FImfRect supplies the extent and FOrgRect the position: left 100 with an extent of 200
      // spans 100 to 300.
      const RECT at{model.FOrgRect.left, model.FOrgRect.top, model.FOrgRect.left + model.FImfRect.right,
                    model.FOrgRect.top + model.FImfRect.bottom};
      model.BltSub(layer.data(), W, at, W * 4, H);
    }
  }
  QImage out(W, H, QImage::Format_ARGB32);
  // The box starts inside out so that the first visible pixel sets all four sides. Right and
  // bottom are exclusive: a single pixel at (5,7) gives 5,7,6,8.
  int left = W, top = H, right = 0, bottom = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint32_t p = layer[std::size_t(y) * std::size_t(W) + std::size_t(x)];
      const int a = 255 - int(p >> 24);
      // Undoes the premultiplication: top byte 192 leaves alpha 63, and a channel of 63 becomes
      // 255. Alpha 0 gives 0 instead of dividing by zero.
      auto un = [&](int c) { return a ? std::min(255, c * 255 / a) : 0; };
      out.setPixel(x, y, qRgba(un(int((p >> 16) & 255)), un(int((p >> 8) & 255)), un(int(p & 255)), a));
      if (a > 0) left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
  if (!out.save(png, "PNG")) {
    std::fprintf(stderr, "subdump: cannot write %s\n", qPrintable(png));
    return 1;
  }
  // Any visible pixel makes right at least 1, so 0 means an empty layer, whose box is printed as
  // all zeros.
  if (right == 0) left = top = 0;
  std::printf("{\"mode\":%d,\"size\":[%d,%d],\"box\":[%d,%d,%d,%d]}\n", int(model.FCaptionMode), W, H, left, top, right,
              bottom);
  std::fflush(stdout);
  return 0;
}
