// The graph-building policy against the plain graph builder and ffprobe, for one WAV and one MP4
// with 200 fake filters registered: BuildMediaGraph with default settings (candidates, source
// chain, render), the plain TCustomGraphBuilder render of the system's source, and one run of
// `ffprobe -v error -show_streams`. Prints the median times and the ratios; the policy's build
// should take at most twice the plain one, less than ffprobe, and far less than 100 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include "audio/decoder/AudioDecoderRegistration.h"
#include "bench/FakeFilterRegistrations.h"
#include "codecs/video/VideoDecoderRegistration.h"
#include "demux/formats/DemuxFormats.h"
#include "demux/sniffer/ContainerSniffer.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"
#include "pipeline/policy/GraphPolicy.h"
#include "platform/dshow/system/DirectShowPlatform.h"
#include "sources/async/AsyncReaderRegistration.h"
#include "sources/renderers/SpecialRenderers.h"

namespace {

// Returns the middle of the sorted times, for an even count the upper of the two: 4 runs give
// index 2, the third smallest. One failed run drops the whole series and returns -1, so callers
// test for a negative result. runs must be at least 1, or the vector is empty when indexed.
double medianMs(int runs, const std::function<bool()>& once) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!once()) return -1;
    t.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The result code is not looked at: failure shows as a null pointer, which both callers test.
ComPtr<IGraphBuilder> newGraph() {
  ComPtr<IGraphBuilder> g;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                   reinterpret_cast<void**>(g.ReleaseAndGetAddressOf()));
  return g;
}

// Opening the file and detecting its format are part of the time measured here; plainOnce has no
// such step.
bool policyOnce(const QString& file) {
  ComPtr<IGraphBuilder> g = newGraph();
  if (!g) return false;
  int detail = 0;
  try {
    // The reader lives only inside the try block, so it is destroyed before the graph is built;
    // detail is declared outside to outlast it.
    TBufferedStreamReader s(new TMyWideFileStream(file, fmOpenRead | fmShareDenyNone), 0x10000);
    QString fourcc;
    detail = DetectMediaFormat(&s, fourcc);
  } catch (...) {
    return false;
  }
  // Starts as a failure, so a build that leaves hr unwritten is not counted as a success.
  HRESULT hr = E_FAIL;
  // Integer division drops the last digit: a detail of 23 is passed as 2 and 23.
  BuildMediaGraph(false, true, false, g.Get(), detail / 10, detail, file, hr, false);
  return SUCCEEDED(hr);
}

bool plainOnce(const QString& file) {
  ComPtr<IGraphBuilder> g = newGraph();
  ComPtr<IBaseFilter> source;
  if (!g || FAILED(g->AddSourceFilter(reinterpret_cast<LPCWSTR>(file.utf16()), nullptr, source.ReleaseAndGetAddressOf())))
    return false;
  TCustomGraphBuilder builder(g.Get());
  return SUCCEEDED(builder.Render(source.Get(), nullptr));
}

bool ffprobeOnce(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), file});
  // False when ffprobe cannot start, runs past 30 s or exits with an error.
  return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Mono 16-bit PCM, so 2 bytes a frame. 44100 frames give 88200 data bytes after a 44-byte header.
// The integers are appended in memory order, which matches the format on a little-endian host.
QByteArray silentWav(quint32 rate, quint32 frames) {
  QByteArray h("RIFF");
  auto le32 = [&](quint32 v) { h.append(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [&](quint16 v) { h.append(reinterpret_cast<const char*>(&v), 2); };
  // Everything after these first 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
  // then the samples.
  le32(36 + frames * 2);
  h += "WAVEfmt ";
  le32(16);
  le16(1);
  le16(1);
  le32(rate);
  le32(rate * 2);
  le16(2);
  le16(16);
  h += "data";
  le32(frames * 2);
  return h + QByteArray(qsizetype(frames) * 2, '\0');
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  setenv("ZUV_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 1);
  setenv("ZUV_AUDIO_SINK", "null", 1);
  // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
  // it.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InitializeZuvRegistry();
  CreateSettingsStore();
  InitializeOptionVariables();
  if (FAILED(RegisterDirectShowPlatform()) || FAILED(RegisterDemuxFormats()) || FAILED(RegisterVideoDecoder()) ||
      FAILED(RegisterAudioDecoder()) || !registerFakes(200))
    return 1;
  RegisterSpecialRenderers();
  RegisterAsyncReaders();
  const QString wav = dir.filePath(QStringLiteral("tone.wav"));
  QFile f(wav);
  if (!f.open(QIODevice::WriteOnly) || f.write(silentWav(44100, 44100)) <= 0) return 1;
  // Closing flushes the buffered bytes, so that the readers, ffprobe's process among them, find
  // the whole file.
  f.close();
  const QString mp4 = QStringLiteral(ZUV_SOURCE_DIR "/demux/splitter/tests/fixtures/h264-aac.mp4");
  // Text that is not a number becomes 0 and is raised to 1, which keeps medianMs within its
  // precondition.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
  std::printf("%-5s %12s %12s %12s %14s %16s\n", "file", "policy ms", "plain ms", "ffprobe ms", "policy/plain",
              "policy/ffprobe");
  int rc = 0;
  for (const auto& [name, file] : {std::pair{"wav", wav}, std::pair{"mp4", mp4}}) {
    policyOnce(file);  // warm the caches once
    const double policy = medianMs(runs, [&] { return policyOnce(file); });
    const double plain = medianMs(runs, [&] { return plainOnce(file); });
    // A third of the runs but at least 3: the default 15 gives 5.
    const double probe = medianMs(std::max(3, runs / 3), [&] { return ffprobeOnce(file); });
    // A failed ffprobe does not change the exit code; its column shows -1.00 and its ratio 0.
    if (policy < 0 || plain < 0) rc = 1;
    std::printf("%-5s %12.2f %12.2f %12.2f %14.2f %16.2f\n", name, policy, plain, probe, plain > 0 ? policy / plain : 0,
                probe > 0 ? policy / probe : 0);
  }
  FinalizeOptionVariables();
  FinalizeSettingsStore();
  return rc;
}
