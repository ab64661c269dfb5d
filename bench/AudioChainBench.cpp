// The audio chain's speed: ProcessAudio over 10 minutes of 48 kHz stereo (1 minute with
// --quick) in 4096-byte pieces with every effect this build has on (gain, per-channel gain,
// widening, polarity, voice band-pass, channel tools, the time equaliser, then the parametric
// equaliser in a second run), as × real time on one core, beside
// `ffmpeg -af volume,extrastereo,aeval,equalizer×10 -f null -` on the same WAV (and sox when
// installed), each timed in the same run.
//
//   zuv_bench_audio_chain [--quick] [--runs N]
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>
#include "audio/transform/AudioTransform.h"
#include "bench/ChildRun.h"
#include "foundation/options/OptionVariables.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

using namespace benchchild;

namespace {

// Times the program's audio transform in process over a synthetic signal, then hands a WAV of the
// same length to outside tools for comparison. main builds the samples once and passes them to
// processAll, which sets the global options, drives a fresh transform piece by piece and returns
// the seconds spent. The program's own figures are printed before the tools start, so they appear
// even when ffmpeg is absent. Medians over the runs feed both the table and the closing ratio.
TBCMediaType stereo48() {
  TBCMediaType mt;
  mt.majortype = MEDIATYPE_Audio;
  mt.subtype = MEDIASUBTYPE_PCM;
  mt.formattype = FORMAT_WaveFormatEx;
  WAVEFORMATEX wf{1, 2, 48000, 192000, 4, 16, 0};
  mt.SetFormat(reinterpret_cast<const BYTE*>(&wf), sizeof wf);
  return mt;
}

// Seconds of processing for the whole signal in 4096-byte pieces.
double processAll(const std::vector<std::int16_t>& signal, bool paramEq) {
  // The options are process-wide variables shared by both kinds of run, so they are set anew here
  // before the transform exists; only EqulizerMode differs between the two.
  InitializeOptionVariables();
  AudioAmp = 1200;
  AudioUsingSepaAmp = true;
  Audio3DEffect = true;
  AduioPhaseInvert = true;
  AudioAmpVoice = false;
  AudioSwapRL = true;
  UseEqulizer = true;
  EqulizerMode = paramEq ? 2 : 1;
  // The bands run from -5 to 4, the same gains as the ffmpeg equalizer chain in main.
  for (int i = 0; i < 10; ++i) EqualizerBands[i] = EqualizerBandsDB[i] = float(i - 5);
  HRESULT hr = S_OK;
  auto* t = new TAudioTransform(nullptr, &hr, false);
  t->NonDelegatingAddRef();
  t->FOutputMT = stereo48();
  t->InitOutputFormat(0);
  std::vector<std::uint8_t> piece(4096);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(signal.data());
  const size_t total = signal.size() * 2;
  const auto t0 = std::chrono::steady_clock::now();
  // Only whole pieces are processed: 600 s is 115,200,000 bytes, exactly 28125 pieces, while 60 s
  // gives 2812 and drops the last 2048 bytes. The copy keeps the shared signal unchanged for later
  // runs, and its cost is part of the measured time.
  for (size_t at = 0; at + 4096 <= total; at += 4096) {
    std::memcpy(piece.data(), bytes + at, 4096);
    t->ProcessAudio(1, false, 48000, 16, 2, piece.data(), 4096, 0, 0, 0);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t->NonDelegatingRelease();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 600, runs = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) seconds = 60;
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  std::vector<std::int16_t> signal(size_t(seconds) * 48000 * 2);
  // Left carries 300 Hz and right 800 Hz, plus a common tone; the peak of 11000 stays within 16
  // bits.
  for (size_t n = 0; n < signal.size() / 2; ++n)
    for (int c = 0; c < 2; ++c)
      signal[n * 2 + size_t(c)] = std::int16_t(9000 * std::sin(2 * std::numbers::pi * (300 + 500 * c) * double(n) / 48000) +
                                               2000 * std::sin(double(n) * 0.37));
  std::vector<double> timeEq, paramEq;
  // The two modes alternate, so a slow drift in machine speed touches both.
  for (int r = 0; r < runs; ++r) {
    timeEq.push_back(processAll(signal, false));
    paramEq.push_back(processAll(signal, true));
  }
  std::printf("%d s of 48 kHz stereo through ProcessAudio\n", seconds);
  std::printf("%-44s %8.3f s  %8.0f x real time\n", "stages + time equaliser", median(timeEq), seconds / median(timeEq));
  std::printf("%-44s %8.3f s  %8.0f x real time\n", "stages + parametric equaliser", median(paramEq),
              seconds / median(paramEq));

  QTemporaryDir dir;
  const std::string wav = dir.filePath(QStringLiteral("chain.wav")).toStdString();
  const TChildRun made = runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=300:sample_rate=48000:duration=" + std::to_string(seconds), "-ac",
                                     "2", wav},
                                    true);
  // A missing peer is not a failure, hence exit code 0.
  if (!made.ok) {
    std::fprintf(stderr, "no ffmpeg: peers skipped\n");
    return 0;
  }
  std::string eq = "volume=1.2,extrastereo,aeval=-val(0)|-val(1)";
  static const int kBands[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
  for (int i = 0; i < 10; ++i) eq += ",equalizer=f=" + std::to_string(kBands[i]) + ":t=o:w=1:g=" + std::to_string(i - 5);
  std::vector<TPeer> peers{{"ffmpeg -af volume,extrastereo,aeval,eq x10", {"ffmpeg", "-v", "error", "-threads", "1", "-i", wav, "-af", eq, "-f", "null", "-"}, {}, {}, {}}};
  // sox is probed first and appended after ffmpeg, which must stay at index 0 for the ratio below.
  if (runProcess({"sox", "--version"}, true).ok)
    peers.push_back({"sox gain, equalizer x10", {"sox", wav, "-n", "gain", "1.6", "equalizer", "1000", "1o", "3"}, {}, {}, {}});
  if (!RunPeers(peers, runs)) return 1;
  std::printf("\nratio ffmpeg / ours (time equaliser): %.2f (above 1: ours is faster)\n",
              median(peers[0].wall) / median(timeEq));
  return 0;
}
