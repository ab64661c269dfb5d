/*
 * Supplies the MP4 tests with generated media files, reference packet lists and opened demuxers. A
 * script fills one temporary folder on first use, and the file names built on it go both to
 * ffprobe and to the demuxer. ffprobe's JSON becomes lists of packets with times in 100 ns units,
 * while the demuxer's own packets are drained into plain copies for comparison. Tests that need
 * the folder must first check that FixtureDir() is not empty, which covers both a missing ffmpeg
 * and a failed script.
 */
#include "MovTestSupport.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/vcl/MemoryStream.h"
#include "tests/support/TestChildProcess.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

namespace {
QTemporaryDir* fixtureDir() {
  // Initialised once, also when the result is null, so a failed script run is not repeated by each
  // test.
  static QTemporaryDir* dir = [] {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) return static_cast<QTemporaryDir*>(nullptr);
    auto* d = new QTemporaryDir();
    if (RunTestProgram(QStringLiteral("bash"),
                       {QStringLiteral(ZUV_SOURCE_DIR "/demux/mp4/tests/fixtures/make-fixtures.sh"), d->path()},
                       nullptr, 120000) != 0) {
      delete d;
      return static_cast<QTemporaryDir*>(nullptr);
    }
    return d;
  }();
  return dir;
}

std::int64_t rationalTo100ns(std::int64_t value, const QString& timeBase) {
  const QStringList parts = timeBase.split(QLatin1Char('/'));
  const double num = parts.value(0).toDouble(), den = parts.value(1).toDouble();
  // With a time base of 1/12800 a value of 512 is 0.04 s, or 400000 units.
  return std::llround(double(value) * num / den * 1e7);
}
}  // namespace

QString FixtureDir() { return fixtureDir() ? fixtureDir()->path() : QString(); }
QString Fixture(const char* name) { return FixtureDir() + QLatin1Char('/') + QString::fromUtf8(name); }

std::map<int, TProbeStream> ProbePackets(const QString& path) {
  // The exit code is not looked at: output that is no JSON object leaves the map empty, and a
  // test's at() then throws.
  QByteArray json;
  RunTestProgram(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                  QStringLiteral("-show_packets"), QStringLiteral("-of"), QStringLiteral("json"), path},
                 &json, 60000);
  const QJsonObject root = QJsonDocument::fromJson(json).object();
  std::map<int, TProbeStream> out;
  std::map<int, QString> timeBase;
  // Streams go first, because the packets are converted with the time bases collected here.
  for (const auto& v : root.value(QStringLiteral("streams")).toArray()) {
    const QJsonObject s = v.toObject();
    const int index = s.value(QStringLiteral("index")).toInt();
    out[index].codecType = s.value(QStringLiteral("codec_type")).toString();
    timeBase[index] = s.value(QStringLiteral("time_base")).toString();
  }
  for (const auto& v : root.value(QStringLiteral("packets")).toArray()) {
    const QJsonObject p = v.toObject();
    const int index = p.value(QStringLiteral("stream_index")).toInt();
    const auto pts = std::int64_t(p.value(QStringLiteral("pts")).toDouble());
    // The size arrives as a JSON string while pts is a number. Key frames have flags that begin
    // with 'K'.
    out[index].packets.push_back({rationalTo100ns(pts, timeBase[index]),
                                  p.value(QStringLiteral("size")).toString().toInt(),
                                  p.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K'))});
  }
  return out;
}

namespace {
TDemuxerPtr openOver(TStream* stream, bool* opened, HWND mainwnd) {
  // The reader wraps the stream and the demuxer wraps the reader; on failure, dropping d frees the
  // demuxer.
  TDemuxerPtr d(NewDemuxer(new TBufferedStreamReader(stream, 0x10000), 0, -1, -1, -1));
  d->mainwnd = mainwnd;
  const bool ok = OpenMovDemuxer(d.get());
  // Set before the header is read, so true together with a null result means that mov_read_header
  // failed.
  if (opened) *opened = ok;
  if (!ok || mov_read_header(d.get()) != 1) return nullptr;
  return d;
}
}  // namespace

TDemuxerPtr OpenMovFile(const QString& path, bool* opened, HWND mainwnd) {
  return openOver(new TMyWideFileStream(path, 64), opened, mainwnd);
}

TDemuxerPtr OpenMovBytes(const QByteArray& bytes, bool* opened) { return openOver(new TBytesStream(bytes), opened, nullptr); }

std::vector<TDemuxedPacket> DrainStream(Tdemux_stream* ds, std::size_t limit) {
  std::vector<TDemuxedPacket> out;
  // The limit is tested first, so no packet is taken from the stream and then dropped.
  while (out.size() < limit && FillStreamBuffer(ds)) {
    const Tdemux_packet* p = ds->current;
    // Packet bytes are copied, since current changes with the next fill. A packet without a buffer
    // keeps its len but gives empty data.
    out.push_back({p->pts, p->len, p->flags,
                   QByteArray(reinterpret_cast<const char*>(p->buffer), p->buffer ? p->len : 0)});
  }
  return out;
}

QByteArray ReadWholeFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qsizetype FindAtom(const QByteArray& bytes, const char* type) {
  // The name is searched as plain bytes. An atom begins 4 bytes earlier, at its size, so a hit
  // below offset 4 gives -1.
  const qsizetype at = bytes.indexOf(type);
  return at >= 4 ? at - 4 : -1;
}
