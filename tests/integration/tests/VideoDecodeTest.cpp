// Every picture the video renderer receives, decoded by the program's video decoder, equals
// ffmpeg's own decoding of the same file (framemd5), the last pictures included.
#include <QTemporaryDir>
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

struct TFrameLine {
  long long pts;
  QString md5;
};

std::vector<TFrameLine> frameLines(const QByteArray& text) {
  std::vector<TFrameLine> out;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> f = line.split(',');
    if (f.size() < 6) continue;
    out.push_back({f[2].trimmed().toLongLong(), QString::fromLatin1(f[5].trimmed())});
  }
  return out;
}

struct TCase {
  const char* fixture;
  const char* pixelFormat;  // what ffmpeg is asked to hash
};

class VideoDecode : public ::testing::TestWithParam<TCase> {};

TEST_P(VideoDecode, EveryPictureEqualsFfmpegs) {
  const TCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  QTemporaryDir config;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY),
                      {QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--framemd5"),
                       QStringLiteral("-"), path},
                      {"ZUV_CONFIG_HOME=" + config.path().toLocal8Bit(), "QT_QPA_PLATFORM=offscreen"}, true, true));
  QByteArray ours, errors;
  ASSERT_EQ(p.Wait(60000, &ours, &errors), 0) << errors.constData();
  QByteArray reference;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                            QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-autoscale"),
                            QStringLiteral("0"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"),
                            QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-pix_fmt"),
                            QLatin1String(c.pixelFormat), QStringLiteral("-")},
                           &reference, 60000, nullptr),
            0);
  const std::vector<TFrameLine> got = frameLines(ours), want = frameLines(reference);
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].md5, want[i].md5) << "picture " << i;
    EXPECT_EQ(got[i].pts, want[i].pts * 400000) << "picture " << i;  // ffmpeg's time base is 1/25
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoDecode,
                         ::testing::Values(TCase{"h264-bf3.mp4", "yuv420p"}, TCase{"mpeg4-bf2.mp4", "yuv420p"},
                                           TCase{"mjpeg.mov", "yuvj420p"}),
                         [](const auto& info) {
                           QString n = QString::fromLatin1(info.param.fixture);
                           n.replace(u'.', u'_').replace(u'-', u'_');
                           return n.toStdString();
                         });

}  // namespace
#endif
