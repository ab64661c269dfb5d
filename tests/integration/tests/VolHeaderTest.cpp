// The layer header of MPEG-4 part 2 streams made by two encoders gives ffprobe's picture size,
// pixel aspect and frame rate.
#include <QFile>
#include <cmath>
#include "IntegrationSupport.h"
#include "codecs/bitstream/Mpeg4VolHeader.h"

namespace {

struct TCase {
  const char* fixture;
  bool fixedRate;  // ffmpeg's own encoder writes no fixed VOP rate: the header holds no frame rate
};

class VolHeader : public ::testing::TestWithParam<TCase> {};

TEST_P(VolHeader, MatchesFfprobe) {
  INTEGRATION_FIXTURE(GetParam().fixture, path, probe);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  int at = -1;
  for (int i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && (quint8(bytes[i + 3]) & 0xF0) == 0x20) {
      at = i + 4;
      break;
    }
  ASSERT_GE(at, 0) << "no video object layer start code";
  TMpeg4VolInfo info{};
  info.fps = -1;
  ASSERT_TRUE(ParseMPEG4VOLHeader(info, reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at,
                                  std::int32_t(bytes.size() - at)));
  const TProbeStream* s = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(info.width, s->width);
  EXPECT_EQ(info.height, s->height);
  const QStringList sar = s->sampleAspect.split(QLatin1Char(':'));
  ASSERT_EQ(sar.size(), 2);
  // The display size is the pixel aspect times the picture size.
  EXPECT_EQ(std::int64_t(info.disp_w) * info.height * sar[1].toInt(),
            std::int64_t(info.disp_h) * info.width * sar[0].toInt())
      << "display " << info.disp_w << "x" << info.disp_h << ", ffprobe's SAR " << s->sampleAspect.toStdString();
  EXPECT_GT(info.disp_w, 0);
  const QStringList rate = s->frameRate.split(QLatin1Char('/'));
  ASSERT_EQ(rate.size(), 2);
  if (GetParam().fixedRate)
    EXPECT_NEAR(info.fps, rate[0].toDouble() * 10000 / rate[1].toDouble(), 1e-6);
  else
    EXPECT_EQ(info.fps, -1);
}

INSTANTIATE_TEST_SUITE_P(Encoders, VolHeader, 
                         ::testing::Values(TCase{"mpeg4-ntsc.m4v", false}, TCase{"xvid-ntsc.m4v", true}),
                         [](const auto& info) { return std::string(info.param.fixture[0] == 'm' ? "mpeg4" : "xvid"); });

}  // namespace
