// Colour themes and languages, in process and offscreen. The two recolouring kernels over a
// 5-megapixel picture beside ffmpeg's colorchannelmixer and hue filters on pictures of the same
// size (CPU time of the frames with the filter less without it), in the same run; a theme change
// on a skin of 5 megapixels of pictures; the bars' auto-hide check over a skin of 60 panels, on a
// pointer move with and without a change; and a switch to the shipped English language file.
// Targets: kernels at least 1x ffmpeg, theme change under 100 ms, the check at most 50 us,
// language switch under 50 ms.
//
//   zuv_bench_themes [--frames N]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bench/ChildRun.h"
#include "foundation/language/LocaleLanguage.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/ProgramModules.h"
#include "player/ui/menus/MainMenuTree.h"
#include "playlist/PlayListForm.h"
#include "video/picture/RGB32Adjust.h"

namespace {

constexpr int kWidth = 2560, kHeight = 1952;  // 5 megapixels

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Megapixels per second of one kernel over fresh pixels each round.
template <typename F>
double KernelMpixPerSecond(int rounds, F&& kernel) {
  std::vector<std::uint8_t> bits(std::size_t(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = std::uint8_t(i * 7 + (i >> 12));
  QElapsedTimer t;
  t.start();
  for (int r = 0; r < rounds; ++r) kernel(bits.data());
  return double(kWidth) * kHeight * rounds / 1e6 / (double(t.nsecsElapsed()) / 1e9);
}

double FfmpegMpixPerSecond(int frames, const std::string& filter) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  auto cpu = [&](const std::string& vf) {
    const auto r = benchchild::runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                           "testsrc2=s=" + size + ":r=25,format=bgra", "-vf", vf, "-frames:v",
                                           std::to_string(frames), "-f", "null", "-"},
                                          true);
    return r.ok ? r.cpu : -1.0;
  };
  const double with = cpu(filter), without = cpu("null");
  if (with < 0 || without < 0 || with <= without) return -1;
  return double(kWidth) * kHeight * frames / 1e6 / (with - without);
}

QByteArray Bmp(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(c);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// A folder skin of 60 small edge panels, 15 on each side.
void WritePanelSkin(const QString& folder) {
  QDir().mkpath(folder);
  QByteArray ini = "[Info]\r\nType=INFO\r\nTitle=Panels\r\n";
  const char* const aligns[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
  for (int i = 0; i < 60; ++i)
    ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\nAlign=" + aligns[i % 4] + "\r\nHeight=12\r\nWidth=12\r\n";
  QFile f(folder + QStringLiteral("/Skin.ini"));
  f.open(QIODevice::WriteOnly);
  f.write(ini);
}

// A folder skin of ten 500 x 1000 panel pictures and its theme list.
void WriteBigSkin(const QString& folder) {
  QDir().mkpath(folder);
  QByteArray ini = "[Info]\r\nType=INFO\r\nTitle=Big\r\n[ColorTheme]\r\nWarm=40,0,-20\r\nTurn=90,64\r\n";
  for (int i = 0; i < 10; ++i) {
    const QByteArray name = "p" + QByteArray::number(i) + ".bmp";
    ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=4\r\nImage=" + name + "\r\n";
    QFile f(folder + u'/' + QString::fromLatin1(name));
    f.open(QIODevice::WriteOnly);
    f.write(Bmp(500, 1000, QColor(40 + i * 10, 100, 160)));
  }
  QFile f(folder + QStringLiteral("/Skin.ini"));
  f.open(QIODevice::WriteOnly);
  f.write(ini);
}

void Report(const char* what, double ours, double theirs) {
  if (theirs < 0) std::printf("  %-28s %9.1f MPix/s   ffmpeg did not run\n", what, ours);
  else std::printf("  %-28s %9.1f MPix/s   ffmpeg %9.1f MPix/s   ratio %.2fx (target: at least 1x)\n", what, ours, theirs,
                   ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 60;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ZUV_AUDIO_SINK", "null");
  QTemporaryDir home, program;
  qputenv("ZUV_CONFIG_HOME", home.path().toUtf8());
  QApplication app(argc, argv);

  std::printf("recolouring %dx%d pixels, %d rounds:\n", kWidth, kHeight, frames);
  Report("channel offsets (+40,0,-20)",
         KernelMpixPerSecond(frames, [](std::uint8_t* b) { AdjustRGB32Balance(b, kWidth * kHeight * 4, 40, 0, -20); }),
         FfmpegMpixPerSecond(frames, "colorchannelmixer=rr=0.9:gg=1:bb=1.1"));
  Report("hue 90, saturation 64",
         KernelMpixPerSecond(frames, [](std::uint8_t* b) { AdjustHueSaturationRGB32(b, kWidth, kHeight, 64, 90); }),
         FfmpegMpixPerSecond(frames, "hue=h=90:s=1"));

  const QString folder = program.path() + u'/';
  QDir().mkpath(folder + QStringLiteral("Language"));
  QFile::copy(QStringLiteral(BENCH_BIN_DIR "/Language/English.ini"), folder + QStringLiteral("Language/English.ini"));
  WriteBigSkin(folder + QStringLiteral("Skins/big"));
  SetProgramFolder(folder);
  SetUserLocaleLanguage(LangKorean);
  InitialiseProgramModules();
  MainForm = new TMainForm();
  PlayListForm = new TPlayListForm(MainForm);
  MainForm->show();
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("*big"));
  QCoreApplication::processEvents();
  TMenuItem* themes = MainForm->MenuItem(QStringLiteral("ColorThemeMenu"));
  std::vector<double> change;
  for (int r = 0; r < 20 && themes && themes->Count() > 4; ++r) {
    QElapsedTimer t;
    t.start();
    themes->Items(3 + r % 2)->Click();
    change.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("theme change, skin of %zu pictures: median %.1f ms (target: under 100 ms)\n",
              MainForm->FMainSkinBmpList.size(), Median(change));

  // The auto-hide check in full screen: the pointer over the video (nothing changes) and
  // alternately on the top row (every bar changes).
  WritePanelSkin(folder + QStringLiteral("Skins/panels"));
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("*panels"));
  MainForm->MaxWindow(false);
  QCoreApplication::processEvents();
  QPoint pointer(400, 300);
  MainForm->FCursorPos = [&] { return MainForm->mapToGlobal(pointer); };
  auto timeChecks = [&](bool toggle) {
    std::vector<double> us;
    for (int r = 0; r < 400; ++r) {
      if (toggle) pointer = r % 2 ? QPoint(400, 300) : QPoint(400, 2);
      QElapsedTimer t;
      t.start();
      MainForm->CheckupSkinPanel();
      us.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    return Median(us);
  };
  std::printf("auto-hide check, %zu panels: %.1f us without a change, %.1f us with every bar changing"
              " (target: at most 50 us)\n", MainForm->FSkinPanelList.size(), timeChecks(false), timeChecks(true));
  MainForm->FCursorPos = nullptr;
  MainForm->RestoreWindow(false);

  TMenuItem* languages = MainForm->MenuItem(QStringLiteral("LanguageSelectMenu"));
  std::vector<double> lang;
  for (int r = 0; r < 20 && languages && languages->Count() > 2; ++r) {
    QElapsedTimer t;
    t.start();
    languages->Items(2)->Click();
    lang.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("language switch to English.ini: median %.1f ms (target: under 50 ms)\n", Median(lang));
  delete PlayListForm;
  delete MainForm;
  FinaliseProgramModules();
  return 0;
}
