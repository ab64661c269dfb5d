// Caption pictures per cue: 200 two-line Korean cues made into caption pictures for a 1920x1080
// area on the caption make thread, in rasterizer mode and in GDI (Direct2D) mode, beside libass
// rendering the same cues (ass_render_frame) in the same run. Each side first draws 200 other cues
// (fonts and glyph caches warm, as after the first minutes of a film); the first lines repeat
// every eight cues, the second lines never. The floor line is what filling the area-wide caption
// picture alone takes, the first step of every text caption.
//
//   zuv_bench_caption [--cues N]
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>
extern "C" {
#include <ass/ass.h>
}
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "outside/pproc/PProcModules.h"
#include "platform/gfx/Direct2D.h"
#include "video/picture/DIBCopy.h"
#include "video/text/CaptionMakeThread.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The second lines end in i + first.
std::vector<QString> cues(int n, int first) {
  static const char16_t* words[] = {u"안녕하세요", u"자막", u"오늘은", u"날씨가", u"좋습니다", u"그리고", u"내일도", u"만나요"};
  std::vector<QString> out;
  for (int i = 0; i < n; ++i) {
    QString a, b;
    for (int k = 0; k < 4; ++k) a += QString::fromUtf16(words[(i + k) % 8]) + u' ';
    for (int k = 0; k < 3; ++k) b += QString::fromUtf16(words[(i * 3 + k) % 8]) + u' ';
    out.push_back(a.trimmed() + QChar(13) + b.trimmed() + QString::number(i + first));
  }
  return out;
}

double ourMs(const std::vector<QString>& texts, int renderMode) {
  CaptionRenderMode = renderMode;
  TCaptionMakeThread& t = CaptionMakeThread();
  TCaptionJob job;
  job.wid = kWidth;
  job.hei = kHeight;
  const auto start = std::chrono::steady_clock::now();
  for (const QString& text : texts) {
    job.text = text;
    benchmark::DoNotOptimize(t.Make(job).picture.get());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Filling a picture of the size the rasterizer made for the cue, as many times.
double fillMs(const std::vector<QString>& texts) {
  CaptionRenderMode = 1;
  TCaptionJob job;
  job.wid = kWidth;
  job.hei = kHeight;
  job.text = texts.front();
  std::unique_ptr<TFastDIB> picture = CaptionMakeThread().Make(job).picture;
  if (!picture) return 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    FillDIB(*picture, 0xFF000000u);
    benchmark::DoNotOptimize(picture->PBits());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

ASS_Track* libassTrack(ASS_Library* lib, const std::vector<QString>& texts) {
  QByteArray script =
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
      "MarginR, MarginV, Encoding\n"
      "Style: Default,NanumGothic,56,&H00FFFFFF,&H00FFFFFF,&H00000000,&H64000000,-1,0,0,0,100,100,0,0,1,2,2,2,20,20,"
      "20,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    QString line = texts[i];
    line.replace(QChar(13), QStringLiteral("\\N"));
    script += QStringLiteral("Dialogue: 0,0:%1:%2.00,0:%1:%2.90,Default,,0,0,0,,%3\n")
                  .arg(i / 60, 2, 10, QLatin1Char('0'))
                  .arg(i % 60, 2, 10, QLatin1Char('0'))
                  .arg(line)
                  .toUtf8();
  }
  return ass_read_memory(lib, script.data(), std::size_t(script.size()), nullptr);
}

// One renderer draws the warm cues, then the measured ones.
double libassMs(const std::vector<QString>& warm, const std::vector<QString>& texts) {
  ASS_Library* lib = ass_library_init();
  ASS_Renderer* renderer = ass_renderer_init(lib);
  ass_set_frame_size(renderer, kWidth, kHeight);
  ass_set_fonts(renderer, nullptr, "NanumGothic", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  double ms = 0;
  for (const auto* list : {&warm, &texts}) {
    ASS_Track* track = libassTrack(lib, *list);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < list->size(); ++i) {
      int changed = 0;
      ASS_Image* img = ass_render_frame(renderer, track, long(i) * 1000 + 500, &changed);
      benchmark::DoNotOptimize(img);
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ass_free_track(track);
  }
  ass_renderer_done(renderer);
  ass_library_done(lib);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  int n = 200;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--cues") n = std::max(1, std::atoi(argv[i + 1]));
  InitializeOptionVariables();
  RegisterDirect2DModule();
  RegisterPProcModules();
  LoadPProcDLL();
  const std::vector<QString> warm = cues(n, n), texts = cues(n, 0);
  ourMs(warm, 1);
  const double raster = ourMs(texts, 1);
  ourMs(warm, 0);
  const double gdi = ourMs(texts, 0), ass = libassMs(warm, texts), fill = fillMs(texts);
  std::printf("%d two-line cues at %dx%d, ms per cue:\n", n, kWidth, kHeight);
  std::printf("  program, rasterizer mode   %8.3f  (%.2fx libass)\n", raster / n, raster / ass);
  std::printf("  program, GDI/Direct2D mode %8.3f  (%.2fx libass)\n", gdi / n, gdi / ass);
  std::printf("  libass ass_render_frame    %8.3f\n", ass / n);
  std::printf("  floor: the picture's fill  %8.3f  (%.2fx libass)\n", fill / n, fill / ass);
  std::printf("target: at most 1.5x libass\n");
  EndCaptionMakeThread();
  return 0;
}
