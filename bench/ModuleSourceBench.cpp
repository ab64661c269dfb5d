// A ten-minute tracker module through the module source into a null renderer beside ffmpeg's
// libopenmpt demuxer rendering the same module to nothing (CPU time; target at most 1.1 times).
// The module is an XM written here: a looped sine, a new note on every row.
//   build/bin/zuv_bench_module_source [minutes]
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include "ChildRun.h"
#include "tests/support/ModuleBuilder.h"

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  QTemporaryDir dir;
  const QString file = dir.filePath("long.xm");
  // 4 s a pattern at speed 3 and 120 BPM; one note a row keeps the mixer busy.
  std::vector<TModulePattern> patterns(8);
  for (int p = 0; p < 8; ++p)
    for (int row = 0; row < 64; ++row) patterns[std::size_t(p)].push_back({row, 25 + (row * 7 + p * 5) % 60});
  std::vector<int> orders;
  for (int i = 0; i < minutes * 15; ++i) orders.push_back(i % 8);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(XmModule(3, 120, patterns, orders)) <= 0) return 1;
  out.close();
  const std::string path = file.toStdString();
  const std::string graphplay = std::string(ZUV_BINARY_DIR) + "/bin/graphplay";
  const auto ours = benchchild::runProcess({graphplay, path, "--policy", "--fast", "--null"}, true);
  const auto ffmpeg = benchchild::runProcess(
      {"ffmpeg", "-loglevel", "error", "-f", "libopenmpt", "-sample_rate", "44100", "-i", path, "-f", "null", "-"}, true);
  if (!ours.ok || !ffmpeg.ok) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("%d min module: graphplay (module source) cpu %.2f s, ffmpeg cpu %.2f s, ratio %.2f (target <= 1.1)\n", minutes,
              ours.cpu, ffmpeg.cpu, ours.cpu / ffmpeg.cpu);
  return 0;
}
