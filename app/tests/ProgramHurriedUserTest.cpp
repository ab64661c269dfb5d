// A hurried user on a display: the program keeps up with keys faster than it opens files and
// ends normally when closed in the middle of an open; in the thread-sanitized build, with no
// report.
#include <QDir>
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramHurriedUserTest : public ProgramDisplayTest {
 protected:
  // The same key n times, delayMs apart.
  int Keys(const QString& key, int n, int delayMs) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)};
    for (int i = 0; i < n; ++i) args << key;
    return Tool(args);
  }
  // Waits for the program to end. A question whether to stop an open still being built is
  // answered with its default, "Yes".
  int WaitForTheEnd(int ms) {
    for (int waited = 0; waited < ms; waited += 2000) {
      const int code = FProgram.Wait(2000, nullptr, nullptr, true);
      if (code != TestChildProcess::kStillRunning) return code;
      if (Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Rerudoza$"),
                QStringLiteral("windowactivate"), QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("Return")}) == 0)
        ++Answered;
    }
    FProgram.Kill();
    return -1;
  }
  int Answered = 0;
};

}  // namespace

TEST_F(ProgramHurriedUserTest, NextsAndSpacesFasterThanOpensThenACloseDuringAnOpenEndNormally) {
  QStringList files;
  for (int i = 0; i < 4; ++i) files << Copy("h264-aac.mp4", QStringLiteral("%1.mp4").arg(i));
  // A thread-sanitized program writes its reports here.
  const QString reports = folder_.path() + QStringLiteral("/sanitizer");
  QByteArray sanitizer = qgetenv("TSAN_OPTIONS");
  if (!sanitizer.isEmpty()) sanitizer += ':';
  sanitizer += "log_path=" + reports.toLocal8Bit();
  if (!StartOnDisplay(files, {"TSAN_OPTIONS=" + sanitizer})) GTEST_SKIP() << "no display with a window manager";
  ASSERT_EQ(Keys(QStringLiteral("Next"), 300, 30), 0);
  // Each file opened has a frame log of its own.
  const QStringList opened = QDir(Frames()).entryList({QStringLiteral("*.log")});
  EXPECT_GE(opened.size(), 3) << "the Next key opened " << opened.size() << " files";
  ASSERT_EQ(Keys(QStringLiteral("space"), 250, 20), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Prior"), QStringLiteral("alt+F4")}), 0);
  EXPECT_EQ(WaitForTheEnd(120000), 0) << "the program did not end normally";
  EXPECT_LE(Answered, 1) << "the question came more than once";
  const QStringList written = QDir(folder_.path()).entryList({QStringLiteral("sanitizer*")});
  EXPECT_TRUE(written.isEmpty()) << "the thread sanitizer reported: " << written.join(u' ').toStdString();
}
