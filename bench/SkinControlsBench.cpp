// The skin's sound display and the small windows:
//  1. the display's timer step (the 512 frames that play now analysed, an 80 x 60 display drawn)
//     beside ffmpeg's showfreqs=s=80x60 over the same sound (frames per second; target >= 1x);
//  2. a 1000 x 600 panel with 30 controls and a live display composed whole (target >= 60 fps);
//  3. each tool window from its creation to its first painted frame (target < 100 ms).
//   build/bin/zuv_bench_skin_controls [minutes]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include "ChildRun.h"
#include "controls/SkinAudioVisual.h"
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/PlayPosition.h"
#include "controls/dialogs/RepeatMag.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"

namespace {

// Shows the window and waits for its first paint.
double firstPaintMs(QWidget* window) {
  struct TPaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted = true;
      return false;
    }
  } watch;
  QElapsedTimer t;
  t.start();
  window->installEventFilter(&watch);
  window->show();
  while (!watch.painted && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double ms = t.nsecsElapsed() / 1e6;
  window->removeEventFilter(&watch);
  window->hide();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 2;
  QTemporaryDir dir;
  qputenv("ZUV_CONFIG_HOME", dir.path().toUtf8());
  QApplication app(argc, argv);
  CreateSettingsStore();
  InitializeOptionVariables();

  // 1. The display's step over pink noise, in the audio transform's blocks of 4096 frames.
  const std::string raw = dir.filePath(QStringLiteral("noise.raw")).toStdString();
  const std::string source = "anoisesrc=c=pink:a=0.3:r=44100:d=" + std::to_string(minutes * 60);
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-f", "s16le", raw}, true).ok) {
    std::fprintf(stderr, "ffmpeg could not make the sound\n");
    return 1;
  }
  QFile f(QString::fromStdString(raw));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray pcm = f.readAll();
  TSkinPanel panel;
  panel.SetBounds(0, 0, 1000, 600);
  auto* visual = new TSkinAudioVisual(&panel);
  visual->SetBounds(10, 10, 80, 60);
  visual->SetActive(true);
  visual->TimerStep(TSkinAudioVisual::Now());
  TFastDIB dib;
  dib.SetSize(1000, 600);
  constexpr int kBlock = 4096 * 4;
  long long frames = 0;
  const std::clock_t c0 = std::clock();
  for (qsizetype at = 0; at + kBlock <= pcm.size(); at += kBlock) {
    visual->UpdateSoundData(pcm.constData() + at, kBlock, 16, 2, 44100, false);
    // Eight steps a block: each analyses the next 512 frames of it.
    for (int step = 0; step < 8; ++step, ++frames) {
      visual->TimerStep(TSkinAudioVisual::Now() + 11 * step);
      visual->DrawTo(dib);
    }
  }
  const double ours = double(std::clock() - c0) / CLOCKS_PER_SEC;
  const auto ffmpeg = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw, "-lavfi",
                                              "showfreqs=s=80x60:win_size=512:overlap=0", "-f", "null", "-"},
                                             true);
  if (!ffmpeg.ok) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  const double ffmpegFrames = double(pcm.size() / 4) / 512.0;
  const double oursFps = frames / std::max(ours, 1e-9), theirFps = ffmpegFrames / std::max(ffmpeg.cpu, 1e-9);
  std::printf("display step (512 frames, 80x60): %lld steps, cpu %.2f s, %.0f fps; ffmpeg showfreqs=s=80x60 %.0f fps; ratio %.2f "
              "(target >= 1)\n",
              frames, ours, oursFps, theirFps, oursFps / theirFps);

  // 2. The panel with 30 buttons and the display, composed whole.
  TFastDIB glyph;
  glyph.SetSize(4 * 40, 30);
  for (int i = 0; i < 4; ++i) glyph.FillRect(i * 40, 0, 40, 30, 0xFF203040u + std::uint32_t(i) * 0x101010u);
  for (int i = 0; i < 30; ++i) {
    auto* b = new TSkinButton(&panel);
    b->SetBounds(100 + (i % 10) * 80, 100 + (i / 10) * 120, 40, 30);
    glyph.Clone(b->Glyph());
  }
  panel.WorkBmp().SetSize(1000, 600);
  QElapsedTimer wall;
  wall.start();
  int composed = 0;
  for (qsizetype at = 0; wall.elapsed() < 3000; at = (at + kBlock) % (pcm.size() - kBlock), ++composed) {
    visual->UpdateSoundData(pcm.constData() + at, kBlock, 16, 2, 44100, false);
    visual->TimerStep(TSkinAudioVisual::Now());
    panel.PaintSkinControls(MakeRect(0, 0, 1000, 600), panel.WorkBmp());
  }
  const double fps = composed / (wall.nsecsElapsed() / 1e9);
  std::printf("1000x600 panel, 30 controls and a live display: %.0f compositions/s (target >= 60)\n", fps);

  // 3. The tool windows, from creation to their first painted frame.
  const std::pair<const char*, std::function<QWidget*()>> windows[] = {
      {"position", [] { return new TPlayPositionForm(nullptr); }},
      {"A-B repeat", [] { return new TRepeatMagForm(nullptr); }},
      {"skip settings", [] { return new TAutoSkipForm(nullptr); }},
      {"A/V sync", [] { return new TAVResyncForm(nullptr, [] { return 0; }, [](int) {}); }},
      {"equaliser preset", [] { return new TEqulizerPresetForm(nullptr, 0); }},
      {"bookmark editor", [] { return new TBookmarkEditForm(nullptr); }},
  };
  for (const auto& [name, make] : windows) {
    QElapsedTimer t;
    t.start();
    QWidget* w = make();
    const double created = t.nsecsElapsed() / 1e6;
    const double painted = firstPaintMs(w);
    std::printf("%-17s created %.1f ms, first paint after %.1f ms in all (target < 100)\n", name, created, created + painted);
    delete w;
  }
  return 0;
}
