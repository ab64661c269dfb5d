#pragma once
// What the integration tests share: a registry of their own, fixtures made on demand, and the
// rule that turns ffprobe's packet times into the times the splitter stamps.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "demux/common/Demuxer.h"
#include "tests/integration/FfprobePackets.h"
#include "tests/integration/MediaFixtures.h"
#include "tests/integration/RecordingRenderer.h"

// The mapper writes its registrations to the registry: keep it in a temporary folder.
class TIntegrationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1);
    setenv("ZUV_AUDIO_SINK", "null", 1);
  }

 private:
  QTemporaryDir FDir;
};

// Makes the fixture and probes it; skips the test when the tools are missing.
#define INTEGRATION_FIXTURE(name, path, probe)                                             \
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed"; \
  QString path, fixtureError_;                                                             \
  path = FixturePath(QString::fromLatin1(name), &fixtureError_);                             \
  ASSERT_FALSE(path.isEmpty()) << fixtureError_.toStdString();                             \
  const std::optional<TProbeResult> probe = ProbeFile(path, &fixtureError_);               \
  ASSERT_TRUE(probe.has_value()) << fixtureError_.toStdString()

// The MP4 parser's time of each packet, in 100 ns units, is ffprobe's presentation time: edit
// lists applied, empty edits as a delay, audio priming samples before 0.
struct TExpectedPacket {
  int size;
  bool key;
  std::int64_t time;
};
std::vector<TExpectedPacket> ExpectedVideo(const TProbeResult& probe);
std::vector<TExpectedPacket> ExpectedAudio(const TProbeResult& probe);

// Appends a line for each difference between what a sink recorded and what ffprobe read (sizes,
// sync points, times within 1 unit of rounding, and the count); at most 8 per stream.
void CompareStream(const char* stream, const std::vector<TRecordedSample>& got,
                   const std::vector<TExpectedPacket>& expected, std::vector<std::string>& out);

// The absolute time of a recorded sample: its segment's start plus its stamp (rate 1).
inline std::int64_t AbsoluteTime(const TRecordedSample& s) { return s.segmentStart + s.start; }

// H.264 Annex B bytes with each start code (3 or 4 bytes) replaced by the unit's 32-bit
// big-endian length, as the splitter hands out AVC1 pictures.
QByteArray LengthPrefixedUnits(const QByteArray& annexB);
// A stream copy cut into ffprobe's packets (their sizes in order).
std::vector<QByteArray> CutIntoPackets(const QByteArray& copy, const std::vector<TProbePacket>& packets);

// The whole file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);
// Writes the bytes as the named file in the folder: its path, or empty when that failed.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
// A test case's name for gtest: letters and digits, the rest as underscores.
std::string TestCaseName(std::string name);

// The picture lines of a framemd5 listing: each presentation time (in the listing's time base)
// and checksum.
struct TFrameLine {
  long long pts;
  QString md5;
};
std::vector<TFrameLine> FrameMd5Lines(const QByteArray& text);
// ffmpeg's own framemd5 of the file's video, every picture as decoded, hashed as pixelFormat;
// with exactTimes the times are in the stream's own time base, not rounded to frames.
QByteArray FfmpegFrameMd5(const QString& path, const char* pixelFormat, bool exactTimes = false);
// graphplay with a settings folder of its own: its exit code (-1 when it could not start).
int RunGraphplay(const QStringList& args, QByteArray* out, QByteArray* errors);

struct TDemuxerDeleter {
  void operator()(Tdemuxer* d) const { FreeDemuxer(d); }
};
using TDemuxerPtr = std::unique_ptr<Tdemuxer, TDemuxerDeleter>;
// A demuxer over the file (through the buffered reader) opened by the routine and its header
// read, posting to window; null when either fails.
TDemuxerPtr OpenDemuxer(const QString& path, bool (*open)(Tdemuxer*), HWND window = nullptr);
