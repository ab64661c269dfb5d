// The FFT equalizer beside ffmpeg's firequalizer and superequalizer with the same ten band gains
// on the same WAV (10 minutes of 48 kHz stereo; 1 minute with --quick), each timed in this run,
// as x real time on one core, with the ratios.
//
//   zuv_bench_equalizer [--quick] [--runs N]
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "audio/effects/AudioFilter.h"
#include "bench/ChildRun.h"

using namespace benchchild;

namespace {

// Times the equalizer in this process on generated noise, then times two ffmpeg filters as child
// processes on a noise WAV of the same length and format, and prints each median with its ratio to
// ours. Both tables are read by the same index, so they must stay in step; the frequencies go only
// to firequalizer, while the gains are converted into the units of all three.
constexpr double kBandHz[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
constexpr int kBandDb[10] = {6, 4, 2, 0, -2, -4, -2, 0, 3, 6};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 600, runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) seconds = 60;
    // At least one run is kept, even for 0 or text that is not a number, because the medians need
    // a sample. A final --runs with no value is ignored.
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  std::vector<std::int16_t> signal(std::size_t(seconds) * 48000 * 2);
  std::mt19937 random(5);
  for (auto& s : signal) s = std::int16_t(int(random() % 20000) - 10000);
  // Band volumes in 0.01 decades of amplitude (0.2 dB): 5 per decibel.
  float bands[10];
  // 6 dB becomes 30, that is 0.30 decades, or a factor of about 2.
  for (int i = 0; i < 10; ++i) bands[i] = float(kBandDb[i] * 5);
  std::vector<double> ours;
  std::vector<std::uint8_t> piece(4096);
  for (int r = 0; r < runs; ++r) {
    TAudioFilter filter;
    // Starts true for every run's new filter and is passed by address, so any work the first call
    // does for the new bands falls inside the timing.
    bool update = true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(signal.data());
    const auto t0 = std::chrono::steady_clock::now();
    // The 600 s signal is exactly 28125 pieces; with --quick the last half piece is left out.
    for (std::size_t at = 0; at + 4096 <= signal.size() * 2; at += 4096) {
      std::memcpy(piece.data(), bytes + at, 4096);
      filter.dsp_Equalizer(piece.data(), 4096, 2, 16, bands, &update, false, false);
    }
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("%d s of 48 kHz stereo, ten bands\n", seconds);
  std::printf("%-40s %8.3f s  %8.0f x real time\n", "FFT equalizer (4096-byte pieces)", median(ours), seconds / median(ours));

  QTemporaryDir dir;
  const std::string wav = dir.filePath(QStringLiteral("noise.wav")).toStdString();
  // The peers read ffmpeg's own white noise, not the samples used above; only the length, rate,
  // channels and sample format match.
  const TChildRun made = runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "anoisesrc=c=white:r=48000:a=0.3:d=" + std::to_string(seconds), "-ac", "2", "-c:a",
                                     "pcm_s16le", wav},
                                    true);
  if (!made.ok) {
    std::fprintf(stderr, "no ffmpeg: peers skipped\n");
    // Our own figure is already printed by now, so a missing WAV ends the program with success.
    return 0;
  }
  std::string entries, supergains;
  // Builds "entry(80,6);entry(170,4);..." in whole Hz and dB. The quotes put round it below are
  // for ffmpeg's filter parser, which would otherwise split at the commas and semicolons.
  for (int i = 0; i < 10; ++i) entries += (i ? ";" : "") + std::string("entry(") + std::to_string(int(kBandHz[i])) + "," + std::to_string(kBandDb[i]) + ")";
  // superequalizer has 18 bands and takes linear factors, so each gain serves two neighbouring
  // bands: 6 dB then 4 dB gives "1b=1.995262:2b=1.995262:3b=1.584893".
  for (int i = 0; i < 18; ++i) supergains += (i ? ":" : "") + std::string("") + std::to_string(i + 1) + "b=" + std::to_string(std::pow(10.0, kBandDb[std::min(9, i / 2)] / 20.0));
  // Being local, this type hides any TPeer the using directive brings in.
  struct TPeer {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> wall;
  };
  std::vector<TPeer> peers{
      {"ffmpeg firequalizer", {"ffmpeg", "-v", "error", "-threads", "1", "-i", wav, "-af", "firequalizer=gain_entry='" + entries + "'", "-f", "null", "-"}, {}},
      {"ffmpeg superequalizer", {"ffmpeg", "-v", "error", "-threads", "1", "-i", wav, "-af", "superequalizer=" + supergains, "-f", "null", "-"}, {}}};
  for (TPeer& p : peers) {
    for (int r = 0; r < runs; ++r) {
      // A peer's wall time covers its whole process, including start-up and reading the WAV.
      const TChildRun run = runProcess(p.argv, true);
      if (run.ok) p.wall.push_back(run.wall);
    }
    // Failed runs add no time, so a peer that never succeeded must be skipped before its median is
    // taken.
    if (p.wall.empty()) {
      std::printf("%-40s failed\n", p.name);
      continue;
    }
    // The ratio is the peer's time over ours: 6 s against 3 s prints 2.00, and above 1 means ours
    // is faster.
    std::printf("%-40s %8.3f s  %8.0f x real time   ratio %s / ours %.2f\n", p.name, median(p.wall), seconds / median(p.wall),
                p.name, median(p.wall) / median(ours));
  }
  // The target is only printed; the exit code stays 0 whatever the ratio.
  std::printf("target: at least as fast as firequalizer (ratio 1 or above)\n");
  return 0;
}
