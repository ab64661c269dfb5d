// The spectrum analyser at 2048 points over ten minutes of stereo 16-bit sound, in the blocks a
// visualisation is fed (4096 frames), and the rows a two-channel Winamp visualisation module is
// filled with from the same sound in the audio transform's blocks (1024 frames), each beside
// ffmpeg's showfreqs filter analysing the same sound (CPU time; target: at least as fast).
//   build/bin/zuv_bench_spectrum [minutes]
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "ChildRun.h"
#include "audio/dsp/DspComponents.h"
#include "audio/visual/Spectrum.h"
#include "audio/visual/WinampVisFill.h"

// Makes pink noise with ffmpeg, loads it whole and runs two analysers over the same samples, one
// after the other in this process. Each loop is timed with std::clock, which counts CPU time, and
// is then set against the CPU time of an ffmpeg child reading the same raw file. The temporary
// folder has to last until the second ffmpeg run is over. When an ffmpeg run fails, the program
// ends with 1.
int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  QTemporaryDir dir;
  const std::string raw = dir.filePath("noise.raw").toStdString();
  const std::string source = "anoisesrc=c=pink:a=0.3:r=44100:d=" + std::to_string(minutes * 60);
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-f", "s16le", raw}, true).ok) {
    std::fprintf(stderr, "ffmpeg could not make the sound\n");
    return 1;
  }
  QFile f(QString::fromStdString(raw));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  // Read before the clocks start, so the loops don't pay for the disk. Ten minutes take about 106
  // MB.
  const QByteArray pcm = f.readAll();
  TDCSpectrum spectrum;
  spectrum.SetFFTSize(fts2048);
  long long blocks = 0;
  const std::clock_t c0 = std::clock();
  // A frame is 4 bytes, two channels of 16 bits, so a block is 16384 bytes. A shorter rest at the
  // end is left out.
  constexpr int kBlock = 4096 * 4;
  for (qsizetype at = 0; at + kBlock <= pcm.size(); at += kBlock, ++blocks) spectrum.Process(pcm.constData() + at, kBlock, 16, 2, false);
  const double ours = double(std::clock() - c0) / CLOCKS_PER_SEC;
  TWinampVisFill fill;
  TDSStream stream;
  stream.Bits = 16;
  stream.Channels = 2;
  stream.Frequency = 44100;
  TWinampVisRows wave{}, spec{};
  long long fills = 0;
  const std::clock_t w0 = std::clock();
  constexpr int kVisBlock = 1024 * 4;
  // Each fill gets 1152 frames but the loop moves on by 1024, so neighbouring fills share 128
  // frames. The bound tests the 1152, which keeps the last read inside the buffer.
  for (qsizetype at = 0; at + 1152 * 4 <= pcm.size(); at += kVisBlock, ++fills) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(pcm.constData() + at);
    fill.Waveform(p, 1152 * 4, stream, 2, wave);
    fill.Spectrum(p, 1152 * 4, stream, 2, spec);
  }
  const double winamp = double(std::clock() - w0) / CLOCKS_PER_SEC;
  // Raw sound has no header, so format, rate and channels have to come before -i.
  const auto ffmpeg = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw, "-lavfi",
                                              "showfreqs=s=1024x512:win_size=2048:overlap=0", "-f", "null", "-"},
                                             true);
  if (!ffmpeg.ok) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  // Ours over theirs, so lower is better: 3 s against 4 s gives 0.75.
  std::printf("%d min: %lld spectra at 2048 points: cpu %.2f s (%.0f blocks/s); ffmpeg showfreqs cpu %.2f s; ratio %.2f (target <= 1)\n",
              minutes, blocks, ours, blocks / std::max(ours, 1e-9), ffmpeg.cpu, ours / ffmpeg.cpu);
  const auto ffmpegVis = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw,
                                                 "-lavfi", "showfreqs=s=1024x512:win_size=1024:overlap=0", "-f", "null", "-"},
                                                true);
  if (!ffmpegVis.ok) return 1;
  std::printf("%d min: %lld Winamp fills (2 waveform + 2 spectrum rows): cpu %.2f s (%.0f blocks/s); ffmpeg showfreqs at 1024 cpu %.2f s; "
              "ratio %.2f (target <= 1)\n",
              minutes, fills, winamp, fills / std::max(winamp, 1e-9), ffmpegVis.cpu, winamp / ffmpegVis.cpu);
  return 0;
}
