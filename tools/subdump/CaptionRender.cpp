/*
 * Asks the model for the caption at a time, has CaptionMakeThread turn it into a bitmap, and
 * copies that bitmap pixel by pixel into a transparent image at its placed position. The text and
 * rectangle go to stdout only after the PNG is saved. The result is an exit code: 2 for a bad
 * size, 1 for a failed write, 0 otherwise.
 */
#include "tools/subdump/CaptionRender.h"

#include <QImage>
#include <cstdio>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "outside/pproc/PProcModules.h"
#include "platform/gfx/Direct2D.h"
#include "subtitles/SmiAnalysis.h"
#include "tools/common/JsonText.h"
#include "video/text/CaptionMakeThread.h"
#include "video/transform/VideoTransform.h"

int RenderCaptionPng(TSmiAnalysis& model, std::int64_t ms, int width, int height, const QString& png) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "subdump: --size must be between 1x1 and 8192x8192\n");
    return 2;
  }
  RegisterDirect2DModule();
  RegisterPProcModules();
  LoadPProcDLL();
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  // Times are passed in units of 100 ns, so 1500 ms becomes 15,000,000.
  model.GetCurrentInfo(ms * 10000, CaptionPutAllLang, text, styles, normal, force, img);
  TCaptionJob job;
  job.text = text;
  job.styles = styles;
  job.wid = width;
  job.hei = height;
  // Picture and outside-library subtitles draw through the model itself.
  job.img = img;
  job.crt = ms * 10000;
  job.videoWidth = width;
  job.videoHeight = height;
  TCaptionJobResult made = CaptionMakeThread().Make(job);
  const int result = made.result;
  const std::unique_ptr<TFastDIB> dib = std::move(made.picture);
  QImage out(width, height, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  TPictureRect r{0, 0, 0, 0};
  // With no caption at this time the image stays transparent and the rectangle stays all zeros,
  // yet both are still written.
  if (dib && !dib->Empty() && (!text.isEmpty() || img)) {
    r = PlaceCaptionRect(0, dib->Width(), dib->Height(), width, height, model.FCaptionMode);
    // Bitmaps without transparency of their own use the colour of their top left pixel as the
    // background to leave out.
    const std::uint32_t key = dib->GetPixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < dib->Height(); ++y)
      for (int x = 0; x < dib->Width(); ++x) {
        const int ox = r.left + x, oy = r.top + y;
        // The placed bitmap may reach past the area, and those pixels are cut off.
        if (ox < 0 || oy < 0 || ox >= width || oy >= height) continue;
        const std::uint32_t p = dib->GetPixel(x, y);
        if (result == 1) {
          // Premultiplied, the fourth byte the transparency.
          const int a = 255 - int(p >> 24);
          // A fully transparent pixel has nothing to draw, and going on would divide by zero in
          // un.
          if (a == 0) continue;
          auto un = [&](int c) { return std::min(255, c * 255 / a); };
          out.setPixel(ox, oy, qRgba(un(int((p >> 16) & 255)), un(int((p >> 8) & 255)), un(int(p & 255)), a));
        } else if ((p & 0xFFFFFF) != key) {
          out.setPixel(ox, oy, p | 0xFF000000u);
        }
      }
  }
  EndCaptionMakeThread();
  if (!out.save(png, "PNG")) {
    std::fprintf(stderr, "subdump: cannot write %s\n", qPrintable(png));
    return 1;
  }
  QString json = QStringLiteral("{\"text\":");
  AppendJsonString(json, text);
  json += QStringLiteral(",\"rect\":[%1,%2,%3,%4]}\n").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
  const QByteArray bytes = json.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
  std::fflush(stdout);
  return 0;
}
