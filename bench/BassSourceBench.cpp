// Ten minutes of stereo FLAC through the audio library's source into a null renderer beside
// ffmpeg decoding the same file to nothing, in the same run (CPU time; target at most 1.1 times).
//   build/bin/zuv_bench_bass_source [minutes]
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include "ChildRun.h"

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  QTemporaryDir dir;
  const std::string flac = dir.filePath("long.flac").toStdString();
  const std::string source = "anoisesrc=c=pink:a=0.3:r=44100:d=" + std::to_string(minutes * 60);
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-c:a",
                               "flac", flac},
                              true)
           .ok) {
    std::fprintf(stderr, "ffmpeg could not make the file\n");
    return 1;
  }
  const std::string graphplay = std::string(ZUV_BINARY_DIR) + "/bin/graphplay";
  const auto ours = benchchild::runProcess({graphplay, flac, "--policy", "--fast", "--null"}, true);
  const auto ffmpeg = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-i", flac, "-f", "null", "-"}, true);
  if (!ours.ok || !ffmpeg.ok) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("%d min FLAC: graphplay (BASS source) cpu %.2f s, ffmpeg cpu %.2f s, ratio %.2f (target <= 1.1)\n", minutes,
              ours.cpu, ffmpeg.cpu, ours.cpu / ffmpeg.cpu);
  return 0;
}
