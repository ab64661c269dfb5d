// The sound capture window opened and filled (its encoder plug-ins, the compressor's types, the
// compression manager's drivers and formats) until it is on screen (wall time; target: under
// 150 ms).
//   build/bin/zuv_bench_capture_window
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include "audio/capture/AudioCodecForm.h"
#include "outside/acm/AcmApi.h"
#include "outside/lame/LameEncApi.h"
#include "platform/win32/Program.h"

namespace {
struct THost : TCaptureHost {
  QString CaptureFileName(const QString& ext, int) override { return QStringLiteral("/tmp/capture.") + ext; }
  QString WinampIniFile() override { return {}; }
  void LoadLanguage(QObject*) override {}
};
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  qputenv("ZUV_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/"));
  RegisterAcmModule();
  RegisterLameEncModule();
  THost host;
  double worst = 0;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    auto* form = new TAudioCodecForm(&host);
    form->show();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    worst = std::max(worst, ms);
    std::printf("run %d: opened and filled in %.1f ms\n", run + 1, ms);
    form->close();
    QApplication::processEvents();
  }
  std::printf("slowest %.1f ms (target < 150)\n", worst);
  return 0;
}
