// Pictures of odd sizes through the whole road: graphplay's --rawvideo gives what
// `ffmpeg -f rawvideo -pix_fmt yuv420p` gives (chroma planes of (w + 1) / 2 x (h + 1) / 2), byte
// for byte where nothing converts, within a rounding step where the decoder brings 10 bits to 8
// or the system's colour conversion brings packed 4:2:2 or RGB to 4:2:0.
#include <QTemporaryDir>
#include "IntegrationSupport.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

struct TRawCase {
  const char* fixture;
  int tolerance;  // the largest difference of a byte
};
void PrintTo(const TRawCase& c, std::ostream* os) { *os << c.fixture; }

class OddPictureSize : public ::testing::TestWithParam<TRawCase> {};

TEST_P(OddPictureSize, RawVideoIsFfmpegsYuv420p) {
  const TRawCase c = GetParam();
  INTEGRATION_FIXTURE(c.fixture, path, probe);
  const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
  ASSERT_NE(video, nullptr);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("ours.yuv"));
  QByteArray out, errors;
  ASSERT_EQ(RunGraphplay({QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--rawvideo"), raw, path},
                         &out, &errors),
            0)
      << errors.constData();
  QByteArray theirs;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                            QStringLiteral("yuv420p"), QStringLiteral("-")},
                           &theirs, 60000, nullptr),
            0);
  const QByteArray ours = FileBytes(raw);
  const int w = video->width, h = video->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  const qsizetype picture = qsizetype(w) * h + 2 * qsizetype(cw) * ch;
  ASSERT_EQ(theirs.size(), 3 * picture);
  ASSERT_EQ(ours.size(), theirs.size());
  int worst = 0;
  qsizetype at = 0;
  for (qsizetype i = 0; i < ours.size(); ++i) {
    const int d = std::abs(int(std::uint8_t(ours[i])) - int(std::uint8_t(theirs[i])));
    if (d > worst) worst = d, at = i;
  }
  const qsizetype inPicture = at % picture;
  const char* plane = inPicture < qsizetype(w) * h ? "Y" : inPicture < qsizetype(w) * h + qsizetype(cw) * ch ? "U" : "V";
  EXPECT_LE(worst, c.tolerance) << "picture " << at / picture << ", " << plane << " plane, byte " << inPicture;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OddPictureSize,
                         ::testing::Values(TRawCase{"odd-65x48.mkv", 0}, TRawCase{"odd-5x3.mkv", 0},
                                           TRawCase{"odd-1x1.mkv", 0}, TRawCase{"odd-5x3-10bit.mkv", 1},
                                           TRawCase{"odd-65x48-yuy2.avi", 1}, TRawCase{"odd-6x3-rgb24.avi", 1}),
                         [](const auto& info) { return TestCaseName(info.param.fixture); });

}  // namespace
#endif
