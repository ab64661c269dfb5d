// Every picture the video renderer receives, decoded by the program's video decoder, equals
// ffmpeg's own decoding of the same file (framemd5), the last pictures included.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

struct TCase {
  const char* fixture;
  const char* pixelFormat;  // what ffmpeg is asked to hash
  // Full-range pictures leave the decoder in studio range, rounded otherwise than ffmpeg's
  // converter rounds (checked in the library's own tests): count and times only.
  bool rangeConverted = false;
  // Times from the first picture: MPEG streams start at their first stamp, or where a reader
  // of raw video puts it.
  bool timesFromFirst = false;
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class VideoDecode : public ::testing::TestWithParam<TCase> {};

TEST_P(VideoDecode, EveryPictureEqualsFfmpegs) {
  const TCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  QByteArray ours, errors;
  // MPEG through the general library too: its pictures are ffmpeg's bit for bit.
  ASSERT_EQ(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--option"),
                          QStringLiteral("CodecMPEG1DLL=0"), QStringLiteral("--framemd5"), QStringLiteral("-"), path},
                         &ours, &errors),
            0)
      << errors.constData();
  const QByteArray reference = FfmpegFrameMd5(path, c.pixelFormat);
  const std::vector<TFrameLine> got = FrameMd5Lines(ours), want = FrameMd5Lines(reference);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  const long long ours0 = c.timesFromFirst ? got.front().pts : 0, theirs0 = c.timesFromFirst ? want.front().pts : 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (!c.rangeConverted) EXPECT_EQ(got[i].md5, want[i].md5) << "picture " << i;
    // ffmpeg's time base is 1/25
    EXPECT_EQ(got[i].pts - ours0, (want[i].pts - theirs0) * 400000) << "picture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoDecode,
                         ::testing::Values(TCase{"h264-bf3.mp4", "yuv420p"}, TCase{"mpeg4-bf2.mp4", "yuv420p"},
                                           TCase{"mjpeg.mov", "yuvj420p", true}, TCase{"mpeg2-bf2.mp4", "yuv420p"},
                                           TCase{"size-change.mp4", "yuv420p"}, TCase{"h264-bf3.avi", "yuv420p"},
                                           TCase{"mpeg4-bf2.avi", "yuv420p"}, TCase{"xvid-bf2.avi", "yuv420p"},
                                           TCase{"h264-bf3.flv", "yuv420p"}, TCase{"h264-bf3.asf", "yuv420p"},
                                           TCase{"h264-bf3.mkv", "yuv420p"}, TCase{"h264-bf3.ts", "yuv420p"},
                                           TCase{"av1.mkv", "yuv420p"}, TCase{"av1.mp4", "yuv420p"},
                                           TCase{"vp9.mp4", "yuv420p"}, TCase{"hevc.ts", "yuv420p"},
                                           TCase{"intra-only.mpg", "yuv420p", false, true}, TCase{"one-gop.m2v", "yuv420p", false, true}),
                         [](const auto& info) {
                           QString n = QString::fromLatin1(info.param.fixture);
                           n.replace(u'.', u'_').replace(u'-', u'_');
                           return n.toStdString();
                         });

// The system's video transform in front of the renderer passes every picture through unchanged
// when nothing is switched on (at sizes it keeps: widths a multiple of four), a size change too.
// The fixtures are small enough for the automatic resize stage, which is switched off.
class VideoTransformPassThrough : public ::testing::TestWithParam<TCase> {};

TEST_P(VideoTransformPassThrough, EveryPictureEqualsFfmpegs) {
  const TCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  QByteArray ours, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--transform"),
                          QStringLiteral("--option"), QStringLiteral("DoubleSampling=2"), QStringLiteral("--framemd5"),
                          QStringLiteral("-"), path},
                         &ours, &errors),
            0)
      << errors.constData();
  const std::vector<TFrameLine> got = FrameMd5Lines(ours), want = FrameMd5Lines(FfmpegFrameMd5(path, c.pixelFormat));
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].md5, want[i].md5) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoTransformPassThrough,
                         ::testing::Values(TCase{"h264-aac.mp4", "yuv420p"}, TCase{"mpeg4-mp3.mov", "yuv420p"},
                                           TCase{"size-change.mp4", "yuv420p"}),
                         [](const auto& info) {
                           QString n = QString::fromLatin1(info.param.fixture);
                           n.replace(u'.', u'_').replace(u'-', u'_');
                           return n.toStdString();
                         });

// The decoder renegotiates its output when the picture grows: the graph hears of it once, with
// the new size, and no picture is lost (the test above compares every picture).
TEST(VideoDecodeSizeChange, OneSizeChangedEvent) {
  INTEGRATION_FIXTURE("size-change.mp4", path, probe);
  QTemporaryDir dir;
  QByteArray json, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"),
                          QStringLiteral("--framemd5"), dir.filePath(QStringLiteral("md5")), path},
                         &json, &errors),
            0)
      << errors.constData();
  const QJsonArray events = QJsonDocument::fromJson(json).object().value(QLatin1String("events")).toArray();
  std::vector<qint64> sizes;
  for (const QJsonValue& e : events)
    if (e.toObject().value(QLatin1String("code")).toInt() == 10)  // EC_VIDEO_SIZE_CHANGED
      sizes.push_back(e.toObject().value(QLatin1String("param1")).toInteger());
  EXPECT_EQ(sizes, std::vector<qint64>{(480 << 16) | 640}) << json.constData();
}

// Damaged files end cleanly; a damaged picture does not stop the ones after it, which are
// decoded as ffmpeg decodes them.
TEST(VideoDecodeDamaged, FlippedPayloadBytesAreDecodedAsFfmpegDoes) {
  INTEGRATION_FIXTURE("h264-bf3.mp4", path, probe);
  QByteArray bytes = readAll(path);
  ASSERT_GT(bytes.size(), 4000);
  for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 300; i += 3) bytes[i] = char(bytes[i] ^ 0x5A);
  QTemporaryDir dir;
  const QString damaged = dir.filePath(QStringLiteral("flipped.mp4"));
  ASSERT_TRUE(writeAll(damaged, bytes));
  QByteArray ours, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--framemd5"),
                          QStringLiteral("-"), damaged},
                         &ours, &errors),
            0)
      << errors.constData();
  const std::vector<TFrameLine> got = FrameMd5Lines(ours), want = FrameMd5Lines(FfmpegFrameMd5(damaged, "yuv420p")),
                                clean = FrameMd5Lines(FfmpegFrameMd5(path, "yuv420p"));
  ASSERT_EQ(got.size(), want.size());
  ASSERT_EQ(want.size(), clean.size());
  int damagedPictures = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].md5, want[i].md5) << "picture " << i;
    damagedPictures += want[i].md5 != clean[i].md5;
  }
  EXPECT_GT(damagedPictures, 0) << "the flipped bytes changed no picture";
}

TEST(VideoDecodeDamaged, TruncatedAndRandomFilesEndCleanly) {
  INTEGRATION_FIXTURE("h264-faststart.mp4", path, probe);
  const QByteArray whole = readAll(path);
  QTemporaryDir dir;
  const QString cut = dir.filePath(QStringLiteral("cut.mp4")), noise = dir.filePath(QStringLiteral("noise.mp4"));
  ASSERT_TRUE(writeAll(cut, whole.left(whole.size() * 6 / 10)));
  QByteArray random(100000, 0);
  QRandomGenerator gen(7);
  for (char& b : random) b = char(gen.bounded(256));
  ASSERT_TRUE(writeAll(noise, random));
  QByteArray ours, errors;
  // The pictures before the cut play; the run ends by itself.
  EXPECT_GE(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--framemd5"),
                          QStringLiteral("-"), cut},
                         &ours, &errors),
            0)
      << errors.constData();
  EXPECT_GT(FrameMd5Lines(ours).size(), 5u);
  // Random bytes: a clear failure, no crash and no hang.
  ours.clear();
  errors.clear();
  const int code = RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), noise}, &ours, &errors);
  EXPECT_GT(code, 0) << errors.constData();
  EXPECT_FALSE(errors.isEmpty());
}

}  // namespace
#endif
