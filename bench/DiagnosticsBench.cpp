// The problem-report windows against the tools they stand beside, on a 60-s 1080p MP4 the ffmpeg
// tool makes here: the file information window filled beside the mediainfo command, and
// graphplay --report beside ffprobe -show_streams, each run in the same way; then the system
// filter manager filled from 200 registrations. Targets: at most the tools' times; the filter
// manager under 150 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include "bench/ChildRun.h"
#include "bench/FakeFilterRegistrations.h"
#include "pipeline/diagnostics/FileInfoForm.h"
#include "pipeline/diagnostics/FilterMag.h"
#include "platform/dshow/system/DirectShowPlatform.h"

namespace {

double bestOf(int runs, const std::function<double()>& once) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, once());
  return best;
}

double childSeconds(const std::vector<std::string>& argv) {
  const benchchild::TChildRun r = benchchild::runProcess(argv, true);
  return r.ok ? r.wall : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dir;
  setenv("ZUV_CONFIG_HOME", dir.path().toUtf8().constData(), 1);
  QApplication app(argc, argv);
  const std::string clip = dir.filePath(QStringLiteral("clip.mp4")).toStdString();
  if (!benchchild::runProcess({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=60",
                               "-f", "lavfi", "-i", "sine=duration=60", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                               "aac", clip},
                              true)
           .ok) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  const QString graphplay = QCoreApplication::applicationDirPath() + QStringLiteral("/graphplay");

  const double window = bestOf(5, [&] {
    QElapsedTimer t;
    t.start();
    TFileInfoForm form(nullptr);
    form.Fill(1, {QString::fromStdString(clip)}, QString());
    return t.nsecsElapsed() / 1e9;
  });
  const double mediainfo = bestOf(5, [&] { return childSeconds({"mediainfo", clip}); });
  const double report = bestOf(5, [&] { return childSeconds({graphplay.toStdString(), clip, "--report"}); });
  const double ffprobe = bestOf(5, [&] { return childSeconds({"ffprobe", "-v", "error", "-show_streams", clip}); });
  std::printf("file information window  %8.1f ms   mediainfo         %8.1f ms   ratio %.2f\n", window * 1e3, mediainfo * 1e3,
              mediainfo > 0 ? window / mediainfo : 0.0);
  std::printf("graphplay --report       %8.1f ms   ffprobe -show_... %8.1f ms   ratio %.2f\n", report * 1e3, ffprobe * 1e3,
              ffprobe > 0 ? report / ffprobe : 0.0);

  RegisterDirectShowPlatform();
  if (!registerFakes(200)) {
    std::fprintf(stderr, "the registrations failed\n");
    return 1;
  }
  const double manager = bestOf(5, [&] {
    TFilterMagForm form(nullptr);
    QElapsedTimer t;
    t.start();
    form.FillFilterTree();
    return t.nsecsElapsed() / 1e9;
  });
  std::printf("filter manager, 200 registrations filled  %8.1f ms   (target 150 ms)\n", manager * 1e3);
  return 0;
}
