/*
 * Turns what ffprobe and ffmpeg say about a media file into values the tests can compare, and
 * starts the demuxers and programs under test. Expected packets are built from a probe result and
 * go, with a sink's recorded samples, to CompareStream, which appends text and leaves the verdict
 * to the caller. Failures to read, write, open a demuxer or start graphplay come back as empty,
 * null or -1 results, so callers have to check them.
 */
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"
#include <QFile>
#include <cctype>
#include "foundation/streams/BufferedStreamReader.h"
#include "platform/vcl/HandleStream.h"

namespace {
// Registered during static initialisation, so the variables set in SetUp are in place before the
// tests run. GoogleTest takes ownership of the object.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TIntegrationEnvironment);
}

namespace {
std::vector<TExpectedPacket> expectedOfType(const TProbeResult& probe, const char* type) {
  std::vector<TExpectedPacket> out;
  const TProbeStream* s = probe.FirstOfType(QLatin1String(type));
  if (!s) return out;
  // A packet without a presentation time falls back to its decode time, then to 0.
  for (const TProbePacket& p : probe.PacketsOf(s->index))
    out.push_back({p.size, p.key, ProbeTicksToHns(p.pts.value_or(p.dts.value_or(0)), *s)});
  return out;
}
}  // namespace

std::vector<TExpectedPacket> ExpectedVideo(const TProbeResult& probe) { return expectedOfType(probe, "video"); }
std::vector<TExpectedPacket> ExpectedAudio(const TProbeResult& probe) { return expectedOfType(probe, "audio"); }

void CompareStream(const char* stream, const std::vector<TRecordedSample>& got,
                   const std::vector<TExpectedPacket>& expected, std::vector<std::string>& out) {
  const std::string name(stream);
  // A wrong count does not stop the comparison: the leading packets both sides have are still
  // checked, and this line does not use up one of the eight.
  if (got.size() != expected.size())
    out.push_back(name + ": " + std::to_string(got.size()) + " packets, ffprobe " + std::to_string(expected.size()));
  const std::size_t n = std::min(got.size(), expected.size());
  int reported = 0;
  for (std::size_t i = 0; i < n && reported < 8; ++i) {
    const TRecordedSample& g = got[i];
    const TExpectedPacket& e = expected[i];
    // A sample without a time counts as a difference even when size and sync agree. A time of
    // 333334 against 333333 passes.
    const bool timeOk = g.timed && std::llabs(AbsoluteTime(g) - e.time) <= 1;
    if (g.size == e.size && g.sync == e.key && timeOk) continue;
    ++reported;
    out.push_back(name + " packet " + std::to_string(i) + ": size " + std::to_string(g.size) + " (ffprobe " +
                  std::to_string(e.size) + "), sync " + std::to_string(g.sync) + " (" + std::to_string(e.key) +
                  "), time " + (g.timed ? std::to_string(AbsoluteTime(g)) : std::string("none")) + " (" +
                  std::to_string(e.time) + ")");
  }
}

QByteArray LengthPrefixedUnits(const QByteArray& annexB) {
  std::vector<std::pair<qsizetype, qsizetype>> units;  // start, end
  const auto* p = reinterpret_cast<const std::uint8_t*>(annexB.constData());
  const qsizetype n = annexB.size();
  qsizetype start = -1;
  for (qsizetype i = 0; i + 3 <= n; ++i) {
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
      // A zero just before 00 00 01 is taken as part of a four-byte start code, not of the unit
      // before it. For 00 00 00 01 67 AA 00 00 01 68 the units are bytes 4 to 6 and 9 to 10, ends
      // excluded, giving 00 00 00 02 67 AA 00 00 00 01 68.
      const qsizetype end = i > 0 && p[i - 1] == 0 ? i - 1 : i;
      if (start >= 0) units.emplace_back(start, end);
      start = i + 3;
      i += 2;
    }
  }
  // The last unit runs to the end of the data; without a start code the result is empty.
  if (start >= 0) units.emplace_back(start, n);
  QByteArray out;
  for (auto [from, to] : units) {
    const quint32 len = quint32(to - from);
    const char prefix[4] = {char(len >> 24), char(len >> 16), char(len >> 8), char(len)};
    out += QByteArray(prefix, 4) + annexB.mid(from, to - from);
  }
  return out;
}

std::vector<QByteArray> CutIntoPackets(const QByteArray& copy, const std::vector<TProbePacket>& packets) {
  std::vector<QByteArray> out;
  qsizetype at = 0;
  for (const TProbePacket& p : packets) {
    out.push_back(copy.mid(at, p.size));
    at += p.size;
  }
  return out;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string TestCaseName(std::string name) {
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

TDemuxerPtr OpenDemuxer(const QString& path, bool (*open)(Tdemuxer*), HWND window) {
  TDemuxerPtr d(NewDemuxer(new TBufferedStreamReader(new TFileStream(path, fmOpenRead | fmShareDenyWrite), 65536), 0,
                           -1, -1, -1));
  // Set before open runs, so that open and read_header both find the window in place. On failure
  // the deleter of d frees the demuxer.
  d->mainwnd = window;
  if (!open(d.get()) || d->read_header(d.get()) != 1) return nullptr;
  return d;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return f.fileName();
}

std::vector<TFrameLine> FrameMd5Lines(const QByteArray& text) {
  std::vector<TFrameLine> out;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    // The framemd5 columns are stream, dts, pts, duration, size and hash, hence indexes 2 and 5.
    const QList<QByteArray> f = line.split(',');
    if (f.size() < 6) continue;
    out.push_back({f[2].trimmed().toLongLong(), QString::fromLatin1(f[5].trimmed())});
  }
  return out;
}

QByteArray FfmpegFrameMd5(const QString& path, const char* pixelFormat, bool exactTimes) {
  QByteArray reference;
  // passthrough keeps ffmpeg from repeating or dropping pictures to even out the rate, and
  // autoscale 0 keeps it from scaling pictures whose size changes mid-stream.
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                   QStringLiteral("0:v"), QStringLiteral("-autoscale"), QStringLiteral("0"), QStringLiteral("-fps_mode"),
                   QStringLiteral("passthrough")};
  if (exactTimes) args << QStringLiteral("-enc_time_base") << QStringLiteral("-1");
  args << QStringLiteral("-f") << QStringLiteral("framemd5") << QStringLiteral("-pix_fmt") << QLatin1String(pixelFormat)
       << QStringLiteral("-");
  RunTestProgram(QStringLiteral("ffmpeg"), args, &reference, 60000, nullptr);
  return reference;
}

int RunGraphplay(const QStringList& args, QByteArray* out, QByteArray* errors) {
#ifdef GRAPHPLAY
  // Declared before the child object, so the folder is removed only after that object is
  // destroyed.
  QTemporaryDir config;
  TestChildProcess p;
  if (!p.Start(QStringLiteral(GRAPHPLAY), args,
               {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true))
    return -1;
  return p.Wait(60000, out, errors);
#else
  (void)args, (void)out, (void)errors;
  return -1;
#endif
}
