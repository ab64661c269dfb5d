// The picture effects as a user turns them on: deinterlacing takes the combing out of an
// interlaced broadcast, and an enabled DScaler filter plug-in changes what is shown.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include "app/tests/ProgramPictureChecks.h"
#include "app/tests/ProgramTestSupport.h"
#include "platform/vcl/IniFiles.h"
#include "tests/support/TestChildProcess.h"

using namespace startup_test;

namespace {

// Mean |2Y(y) - Y(y-1) - Y(y+1)| / 2: how combed a picture looks.
double comb(const QImage& image) {
  const std::vector<double> y = luma(image);
  const int w = image.width(), h = image.height();
  double sum = 0;
  for (int r = 1; r < h - 1; ++r)
    for (int c = 0; c < w; ++c) sum += std::abs(2 * y[r * w + c] - y[(r - 1) * w + c] - y[(r + 1) * w + c]);
  return sum / (double(w) * (h - 2)) / 2;
}

class ProgramVideoEffectsTest : public ProgramFolderTest {
 protected:
  // Plays the file to its end; the last picture the renderer showed and the frame log.
  QImage PlayLast(const QString& file, TFrameLog* log = nullptr) {
    QDir(Frames()).removeRecursively();
    TestChildProcess p;
    EXPECT_TRUE(p.Start(program_, {file}, Env(), false, true));
    QByteArray errors;
    EXPECT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.right(3000).constData();
    if (log) *log = readFrameLog(Frames() + QStringLiteral("/1.log"));
    return QImage(Frames() + QStringLiteral("/1-last.png"));
  }
};

TEST_F(ProgramVideoEffectsTest, DeinterlacingRemovesTheCombing) {
  const QString file = Copy("interlaced-bars.mpg", QStringLiteral("Bars.mpg"));
  // The decoder weaves the fields as chosen, so the combing is the transform's to remove.
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}, {QStringLiteral("DeInterlace"), QStringLiteral("int:0")},
           {QStringLiteral("lm2Deinterlace"), QStringLiteral("int:1")}});
  const QImage plain = PlayLast(file);
  ASSERT_FALSE(plain.isNull());
  Options({{QStringLiteral("DeInterlace"), QStringLiteral("int:6")}});
  const QImage clean = PlayLast(file);
  ASSERT_EQ(clean.size(), plain.size());
  EXPECT_LE(comb(clean), 0.3 * comb(plain)) << comb(clean) << " against " << comb(plain);
}

// With nothing chosen the decoder blends an interlaced broadcast (ffmpeg's linear blend, in the
// decoder tests); the fields woven as coded comb.
TEST_F(ProgramVideoEffectsTest, AnInterlacedBroadcastIsBlendedByDefault) {
  const QString file = Copy("interlaced-bars.mpg", QStringLiteral("Bars.mpg"));
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")}});
  const QImage blended = PlayLast(file);
  ASSERT_FALSE(blended.isNull());
  Options({{QStringLiteral("lm2Deinterlace"), QStringLiteral("int:1")}});
  const QImage woven = PlayLast(file);
  ASSERT_EQ(woven.size(), blended.size());
  EXPECT_LE(comb(blended), 0.3 * comb(woven)) << comb(blended) << " against " << comb(woven);
}

TEST_F(ProgramVideoEffectsTest, AnEnabledDScalerFilterChangesThePicture) {
  const QString plugins = folder_.path() + QStringLiteral("/plug-ins");
  ASSERT_TRUE(QDir().mkpath(plugins));
  QFile::setPermissions(plugins, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_DSCALER_TEST_PLUGINS "/FLT_ZuvTestInvert.so"),
                          plugins + QStringLiteral("/FLT_ZuvTestInvert.so")));
  const QString file = Copy("effects-420.mkv", QStringLiteral("Clip.mkv"));
  Options({{QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("UseDScalerFilter"), QStringLiteral("int:1")},
           {QStringLiteral("DScalerFilterPath"), QStringLiteral("str:") + plugins}});
  {
    TMemIniFile ini(Ini());
    ini.WriteString(Identity() + QStringLiteral("\\DScaler"), QStringLiteral("Zuv Test Invert"), QStringLiteral("int:1"));
    ini.UpdateFile();
  }
  TFrameLog log;
  const QImage shown = PlayLast(file, &log);
  ASSERT_FALSE(shown.isNull());
  ASSERT_FALSE(log.times.empty());
  // The plug-in inverts the luma: Y' = 255 - Y.
  const QImage negative = ffmpegFrame(file, log.times.back(), 25, shown.size(), QStringLiteral("lutyuv=y=negval"));
  EXPECT_GE(lumaPsnr(shown, negative), 28);
  EXPECT_LT(lumaPsnr(shown, ffmpegFrame(file, log.times.back(), 25, shown.size())), 15);
}

}  // namespace
