// An MP3 capture's encoding: a minute of stereo 44.1 kHz sound through the compressor in the
// capture window's 4096-byte calls, beside ffmpeg's libmp3lame on the same sound at the same
// bit rate (CPU time; target: at most 1.1 times ffmpeg's).
//   build/bin/zuv_bench_compressor [seconds]
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>
#include "ChildRun.h"
#include "audio/capture/AudioCompressor.h"
#include "outside/acm/AcmApi.h"
#include "outside/lame/LameEncApi.h"
#include "platform/win32/Program.h"

// Makes pink noise with ffmpeg, encodes it to MP3 in this process, then has ffmpeg encode the same
// raw file and prints both CPU times with their ratio. The sound is read into memory before the
// clock starts, so making and loading it are not counted. The ACM and LAME modules are registered
// before the compressor is made and its types are searched. The ratio is only printed and does not
// change the exit code.
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  QTemporaryDir dir;
  const std::string raw = dir.filePath("music.raw").toStdString();
  const std::string source = "anoisesrc=c=pink:a=0.3:r=44100:d=" + std::to_string(seconds);
  if (!benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-f", "s16le", raw}, true).ok)
    return 1;
  QFile f(QString::fromStdString(raw));
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray pcm = f.readAll();
  SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/"));
  RegisterAcmModule();
  RegisterLameEncModule();
  TAudioCompressor compressor;
  for (int i = 0; i < compressor.TypeCount(); ++i) {
    compressor.SelectType(i);
    if (compressor.BuiltInType() == batMP3) break;
  }
  // When no type matched, the loop leaves the last one selected, so the selection is tested again.
  if (compressor.BuiltInType() != batMP3) return 1;
  compressor.SelectFormat(0, 44100, 16, 2, false);
  std::vector<std::uint8_t> out(1 << 20);
  long long bytes = 0;
  bool pack = false;
  const std::clock_t c0 = std::clock();
  // Advances by what Compress took, not by what it was offered. A minute is 60 * 44100 * 4 =
  // 10584000 bytes: 2583 full blocks and a last one of 4032 when each is taken whole.
  for (qsizetype at = 0; at < pcm.size();) {
    int used = 0;
    bytes += compressor.Compress(44100, 16, 2, int(std::min<qsizetype>(4096, pcm.size() - at)), used, pcm.constData() + at, int(out.size()),
                                 out.data(), pack);
    at += used;
  }
  // Output still held back after the last input is collected until a call returns nothing, and
  // counts in both the size and the time.
  for (int w; (w = compressor.Drain(int(out.size()), out.data(), pack)) > 0;) bytes += w;
  const double ours = double(std::clock() - c0) / CLOCKS_PER_SEC;
  const auto ffmpeg = benchchild::runProcess({"ffmpeg", "-loglevel", "error", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", raw, "-c:a",
                                              "libmp3lame", "-b:a", "128k", "-f", "null", "-"},
                                             true);
  if (!ffmpeg.ok) return 1;
  std::printf("%d s of MP3 at 128 kbit/s: %lld bytes, cpu %.2f s; ffmpeg libmp3lame cpu %.2f s; ratio %.2f (target <= 1.1)\n", seconds,
              bytes, ours, ffmpeg.cpu, ours / ffmpeg.cpu);
  return 0;
}
