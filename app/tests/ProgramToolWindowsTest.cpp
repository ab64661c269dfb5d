// The playback tool windows as a user drives them on a display: the keys open them, a typed
// position plays from there and an A-B section loops.
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramToolWindowsTest : public ProgramDisplayTest {};

constexpr std::int64_t kSecond = 10000000;

TEST_F(ProgramToolWindowsTest, ATypedPositionPlaysFromThereAndNothingBetween) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+g")}), 0);
  WaitForWindow(QStringLiteral("재생할 위치 직접 입력"));
  const size_t before = ShownTimes(Log()).size();
  ASSERT_EQ(Tool({QStringLiteral("type"), QStringLiteral("12000")}), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
  QThread::msleep(1500);
  const std::vector<std::int64_t> times = ShownTimes(Log());
  ASSERT_GT(times.size(), before + 5);
  // The first picture at or after 12 s follows one from before it, with nothing in between.
  size_t at = before;
  while (at < times.size() && times[at] < 2 * kSecond + times[before - 1] && times[at] < 12 * kSecond) ++at;
  ASSERT_LT(at, times.size());
  EXPECT_EQ(times[at], 12 * kSecond);
  EXPECT_LT(times[at - 1], 5 * kSecond) << "the picture before the jump is from where playback was";
}

TEST_F(ProgramToolWindowsTest, AnABSectionSetInTheRepeatWindowLoops) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  // To 14 s first, then the section's start there and its end two seconds later.
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+g")}), 0);
  WaitForWindow(QStringLiteral("재생할 위치 직접 입력"));
  ASSERT_EQ(Tool({QStringLiteral("type"), QStringLiteral("14000")}), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Escape")}), 0);
  WaitForWindowGone(QStringLiteral("재생할 위치 직접 입력"));
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("F9")}), 0);
  WaitForWindow(QStringLiteral("구간 반복 설정"));
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("space")}), 0);  // the start button has the focus
  QThread::msleep(2000);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")}), 0);  // the end, which starts the repeat
  const size_t from = ShownTimes(Log()).size();
  QThread::msleep(6000);
  const std::vector<std::int64_t> times = ShownTimes(Log());
  int loops = 0;
  std::int64_t lowest = times.back(), highest = 0;
  for (size_t i = from + 1; i < times.size(); ++i) {
    if (times[i] < times[i - 1] - kSecond / 2) ++loops;
    lowest = std::min(lowest, times[i]);
    highest = std::max(highest, times[i]);
  }
  EXPECT_GE(loops, 2);
  EXPECT_GE(lowest, 13 * kSecond);
  EXPECT_LE(highest, 18 * kSecond);
}

// The theatre browser: Ctrl+J lists the playing file's folder with the playing file chosen; Down
// and Enter play the next one.
TEST_F(ProgramToolWindowsTest, TheTheatreBrowserOpensTheFileChosenWithTheKeys) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  const QString other = Copy("h264-aac.mp4", QStringLiteral("other.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("ctrl+j")}), 0);
  WaitForWindow(QStringLiteral("극장 모드"));
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Down")}), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
  // The other file's pictures reach a frame log of their own.
  const auto sourceOf = [](const QString& log) {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
  };
  bool played = false;
  for (int i = 0; i < 200 && !played; ++i) {
    for (const QString& name : QDir(Frames()).entryList({QStringLiteral("*.log")}))
      if (sourceOf(Frames() + u'/' + name).endsWith(QStringLiteral("other.mp4")) && ShownTimes(Frames() + u'/' + name).size() > 3)
        played = true;
    QThread::msleep(50);
  }
  EXPECT_TRUE(played) << "other.mp4 never played";
  (void)other;
}

}  // namespace
