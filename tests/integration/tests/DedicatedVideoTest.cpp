// The dedicated video libraries through the whole road (splitter, decoder filter, renderer):
// the decoder's info names the library, and every picture is ffmpeg's own decode, bit for bit
// (the FFmpeg stand-ins) or within 45 dB per picture (libmpeg2, xvidcore, libtheora); interlaced
// MPEG-2 as ffmpeg's deinterlacing filters give it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

struct TCase {
  const char* fixture;
  const char* option;   // the switches (";" between) that send the stream to the library, or nullptr (default)
  const char* library;  // what the decoder's info names
  bool bitExact;
};

// ffmpeg's pictures of the file as raw 4:2:0, through a filter first when one is given.
QByteArray ffmpegRaw(const QString& path, const QString& filter = {}) {
  QStringList args{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-fps_mode"), QStringLiteral("passthrough")};
  if (!filter.isEmpty()) args << QStringLiteral("-vf") << filter;
  args << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
       << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), args);
  p.waitForFinished(120000);
  return p.readAllStandardOutput();
}

// Every picture's PSNR over all three planes; 99 for identical pictures.
std::vector<double> psnrPerPicture(const QByteArray& a, const QByteArray& b, int w, int h) {
  const qsizetype size = qsizetype(w) * h * 3 / 2;
  std::vector<double> out;
  for (qsizetype at = 0; at + size <= a.size() && at + size <= b.size(); at += size) {
    double sum = 0;
    for (qsizetype i = 0; i < size; ++i) {
      const double d = double(std::uint8_t(a[at + i])) - std::uint8_t(b[at + i]);
      sum += d * d;
    }
    out.push_back(sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(size))));
  }
  return out;
}

class DedicatedVideo : public ::testing::TestWithParam<TCase> {};

TEST_P(DedicatedVideo, PicturesAreFfmpegsThroughTheNamedLibrary) {
  const TCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_NE(video, nullptr);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("ours.yuv"));
  QStringList args{QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"),
                   QStringLiteral("--json"),   QStringLiteral("--rawvideo"), raw, path};
  if (c.option)
    for (const QString& o : QString::fromLatin1(c.option).split(u';')) args << QStringLiteral("--option") << o;
  QByteArray json, errors;
  ASSERT_EQ(RunGraphplay(args, &json, &errors), 0) << errors.constData();
  QString info;
  for (const QJsonValue& f : QJsonDocument::fromJson(json).object().value(QLatin1String("filters")).toArray())
    if (f.toObject().value(QLatin1String("name")).toString() == QLatin1String("Zuv Video Codec"))
      info = f.toObject().value(QLatin1String("info")).toString();
  EXPECT_TRUE(info.contains(QLatin1String(c.library))) << info.toStdString();

  const QByteArray ours = FileBytes(raw), theirs = ffmpegRaw(path);
  ASSERT_FALSE(theirs.isEmpty());
  ASSERT_EQ(ours.size(), theirs.size()) << "picture count differs";
  if (c.bitExact) {
    EXPECT_TRUE(ours == theirs);
    return;
  }
  const std::vector<double> psnr = psnrPerPicture(ours, theirs, video->width, video->height);
  ASSERT_FALSE(psnr.empty());
  for (std::size_t i = 0; i < psnr.size(); ++i) EXPECT_GE(psnr[i], 45.0) << "picture " << i;
}

// After a seek into the middle of a group of pictures, the MPEG-2 library starts again from a
// sequence header and every picture from there to the end is ffmpeg's.
TEST(DedicatedVideoSeek, AfterASeekIntoAGroupTheMpeg2LibrarysPicturesAreFfmpegsToTheEnd) {
  INTEGRATION_FIXTURE("mpeg2-mp2.mpg", path, probe);
  const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_NE(video, nullptr);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("ours.yuv"));
  QByteArray json, errors;
  ASSERT_EQ(RunGraphplay({"--policy", "--null", "--fast", "--option", "CodecMPEG1DLL=1", "--seek", "1.3", "--rawvideo", raw,
                          path},
                         &json, &errors),
            0)
      << errors.constData();
  const QByteArray ours = FileBytes(raw), theirs = ffmpegRaw(path);
  const qsizetype picture = qsizetype(video->width) * video->height * 3 / 2;
  ASSERT_GT(ours.size(), 0);
  ASSERT_LT(ours.size(), theirs.size()) << "the seek moved nothing";
  // Ours are the last pictures of ffmpeg's whole decode.
  const std::vector<double> psnr = psnrPerPicture(ours, theirs.right(ours.size()), video->width, video->height);
  ASSERT_EQ(qsizetype(psnr.size()), ours.size() / picture);
  for (std::size_t i = 0; i < psnr.size(); ++i) EXPECT_GE(psnr[i], 45.0) << "picture " << i;
}

// Interlaced MPEG-2 leaves either road as the deinterlacing choice says: blended by default
// (ffmpeg's linear blend), woven when chosen or when the transform deinterlaces (ffmpeg's own
// decode), bob as ffmpeg's linear interpolation of the second field's lines.
TEST(DedicatedVideoFields, InterlacedMpeg2IsShownAsTheDeinterlacingChoiceSays) {
  const struct {
    const char* fixture;
    const char* options;  // ";" between
    const char* filter;   // "" for ffmpeg's pictures as decoded
  } cases[] = {
      {"interlaced-bars.mpg", "", "pp=lb"},
      {"interlaced-bars.mpg", "CodecMPEG1DLL=1", "pp=lb"},
      {"interlaced-bars.mpg", "lm2Deinterlace=1", ""},
      {"interlaced-bars.mpg", "DeInterlace=6", ""},
      {"interlaced-bars.mpg", "lm2Deinterlace=2", "pp=lb"},
      {"interlaced-bars.mpg", "lm2Deinterlace=3", "pp=li"},
      {"interlaced-422.vob", "", "pp=lb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.options);
    INTEGRATION_FIXTURE(c.fixture, path, probe);
    const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
    ASSERT_NE(video, nullptr);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("ours.yuv"));
    QStringList args{QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--rawvideo"), raw,
                     path};
    for (const QString& o : QString::fromLatin1(c.options).split(u';', Qt::SkipEmptyParts)) args << QStringLiteral("--option") << o;
    QByteArray json, errors;
    ASSERT_EQ(RunGraphplay(args, &json, &errors), 0) << errors.constData();
    const QByteArray ours = FileBytes(raw), theirs = ffmpegRaw(path, QString::fromLatin1(c.filter));
    ASSERT_FALSE(theirs.isEmpty());
    ASSERT_EQ(ours.size(), theirs.size()) << "picture count differs";
    const std::vector<double> psnr = psnrPerPicture(ours, theirs, video->width, video->height);
    for (std::size_t i = 0; i < psnr.size(); ++i) EXPECT_GE(psnr[i], *c.filter ? 45.0 : 99.0) << "picture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, DedicatedVideo,
    ::testing::Values(TCase{"mpeg1.mpg", "CodecMPEG1DLL=1", "libmpeg2.dll", false},
                      TCase{"mpeg2-mp2.mpg", "CodecMPEG1DLL=1", "libmpeg2.dll", false},
                      TCase{"bframes-75.m2v", "CodecMPEG1DLL=1", "libmpeg2.dll", false},
                      TCase{"ac3.vob", "CodecMPEG1DLL=1", "libmpeg2.dll", false},
                      // With nothing chosen on the codec page MPEG-2 goes to the general library.
                      TCase{"ac3.vob", nullptr, "libcodec.dll", true},
                      // Weave: the fields as they were coded.
                      TCase{"interlaced-bars.mpg", "CodecMPEG1DLL=1;lm2Deinterlace=1", "libmpeg2.dll", false},
                      TCase{"xvid-mp3.avi", "CodecXVIDDLL=1", "xviddll.dll", false},
                      // B-frames, and the stream header in the format block only.
                      TCase{"mpeg4-bf2.mp4", "CodecXVIDDLL=1", "xviddll.dll", false},
                      // 160 x 120 inside a coded 160 x 128.
                      TCase{"seek-gop.ogv", "CodecTheoraDLL=1", "theora.dll", false},
                      TCase{"h264-bf3.mp4", "CodecExtendH264Intel=1", "LibIntelCodec.dll", true},
                      // Windows Media video through the decoder media object, by default.
                      TCase{"wmv2-wmav2.wmv", nullptr, "wmsdmod.dll", true},
                      TCase{"mpeg2-mp2.mpg", "CodecExtendMPEGIntel=1", "LibIntelCodec.dll", true},
                      // RealVideo through its decoder libraries, by default.
                      TCase{"rv20-ac3.rm", nullptr, "drv2.dll", true},
                      TCase{"rv10-144.rm", nullptr, "drvc.dll", true}),
    [](const ::testing::TestParamInfo<TCase>& i) {
      return TestCaseName(std::string(i.param.fixture) + "_" + i.param.library);
    });

}  // namespace
#endif
