// What a start reads off a MediaInfo report: the frame rate and a variable frame rate, on
// reports as the library writes them and on a real file's.
#include <gtest/gtest.h>
#include "player/session/MediaAnalysis.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "tests/integration/MediaFixtures.h"

namespace {

QStringList lines(std::initializer_list<const char*> l) {
  QStringList out;
  for (const char* s : l) out << QString::fromLatin1(s);
  return out;
}

}  // namespace

TEST(MediaAnalysis, VariableRateByTheFirstVideoSection) {
  struct TCase {
    const char* name;
    QStringList report;
    bool variable;
  } cases[] = {
      {"constant, same rates",
       lines({"  General", "    Format : MPEG-4", "  Video #1", "    Bit rate mode : Constant", "    Frame rate : 25.000 FPS",
              "    Nominal frame rate : 25.000 FPS", "  Audio #2"}),
       false},
      {"nominal differs", lines({"  Video #1", "    Bit rate mode : Variable", "    Frame rate : 23.976 FPS", "    Nominal frame rate : 25.000 FPS"}),
       true},
      {"a mode that is neither", lines({"  Video #1", "    Bit rate mode : Unknown"}), true},
      {"no bit rate mode before the audio", lines({"  Video #1", "    Frame rate : 25.000 FPS", "  Audio #2", "    Bit rate mode : Constant"}),
       false},
      {"two video streams", lines({"  Video #1", "    Frame rate : 25.000 FPS", "  Video #2", "    Bit rate mode : Constant"}), true},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReportShowsVariableFrameRate(c.report), c.variable) << c.name;
}

TEST(MediaAnalysis, FrameRateOfTheVideoSection) {
  EXPECT_DOUBLE_EQ(ReportFrameRate(lines({"  General", "    Frame rate : 50.000 FPS", "  Video #1",
                                          "    Nominal frame rate : 30.000 FPS", "    Frame rate : 23.976 (24000/1001) FPS"})),
                   23.976);
  EXPECT_DOUBLE_EQ(ReportFrameRate(lines({"  Video", "    Nominal frame rate : 30.000 FPS", "  Audio #2", "    Frame rate : 46.875 FPS"})),
                   30);
  EXPECT_EQ(ReportFrameRate(lines({"  Audio #1", "    Frame rate : 46.875 FPS"})), 0);
  EXPECT_EQ(ParseLeadingNumber(QStringLiteral(" 1 920 pixels")), 1);
}

TEST(MediaAnalysis, RealReportOfAFile) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  const QString file = FixturePath(QStringLiteral("gop25.mp4"));
  QStringList report;
  MediaInfoToStrings(report, file);
  if (report.isEmpty()) GTEST_SKIP() << "the MediaInfo library is not installed";
  EXPECT_EQ(report.front(), file);
  EXPECT_TRUE(report.contains(QStringLiteral("  Video #1")));
  EXPECT_DOUBLE_EQ(ReportFrameRate(report), 25);
  EXPECT_TRUE(ReportShowsAStream(report));
}
