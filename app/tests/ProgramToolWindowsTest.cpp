// The playback tool windows as a user drives them on a display: the keys open them, a typed
// position plays from there and an A-B section loops.
#include <QThread>
#include "app/tests/ProgramTestSupport.h"
#include "tests/support/TestChildProcess.h"

using namespace startup_test;

namespace {

// The sample times (100 ns) the renderer showed, in order.
std::vector<std::int64_t> shownTimes(const QString& log) {
  std::vector<std::int64_t> times;
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return times;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.isEmpty() && !line.startsWith("source")) times.push_back(line.split(' ').first().toLongLong());
  return times;
}

class ProgramToolWindowsTest : public ProgramFolderTest {
 protected:
  // A display of our own with a window manager, the player on it playing the file.
  bool StartOnDisplay(const QString& file) {
    if (!FScreen.Start(QStringLiteral("1024x768x24"), true)) return false;
    FDisplay = FScreen.Name();
    QList<QByteArray> env;
    for (const QByteArray& e : Env())
      if (!e.startsWith("QT_QPA_PLATFORM=") && !e.startsWith("ZUV_AUDIO_SINK=")) env << e;
    env << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + FDisplay << "ZUV_AUDIO_SINK=null";
    if (!FProgram.Start(program_, {file}, env)) return false;
    for (int i = 0; i < 200 && shownTimes(Log()).size() < 10; ++i) QThread::msleep(50);
    return shownTimes(Log()).size() >= 10;
  }
  QString Log() const { return Frames() + QStringLiteral("/1.log"); }
  // xdotool on our display: keys, typing and window searches.
  int Tool(const QStringList& args) {
    TestChildProcess tool;
    if (!tool.Start(QStringLiteral("xdotool"), args, {"DISPLAY=" + FDisplay}, true)) return -1;
    QByteArray out;
    return tool.Wait(20000, &out, nullptr);
  }
  void WaitForWindow(const QString& title) {
    ASSERT_EQ(Tool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}), 0)
        << title.toStdString();
    QThread::msleep(300);
  }
  // Under load a window closes late: the next key must not reach it.
  void WaitForWindowGone(const QString& title) {
    for (int i = 0; i < 100; ++i) {
      if (Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}) != 0) return;
      QThread::msleep(100);
    }
  }
  void TearDown() override {
    FProgram.Kill();
    ProgramFolderTest::TearDown();
  }
  TPrivateDisplay FScreen;
  QByteArray FDisplay;
  TestChildProcess FProgram;
};

constexpr std::int64_t kSecond = 10000000;

TEST_F(ProgramToolWindowsTest, ATypedPositionPlaysFromThereAndNothingBetween) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+g")}), 0);
  WaitForWindow(QStringLiteral("재생할 위치 직접 입력"));
  const size_t before = shownTimes(Log()).size();
  ASSERT_EQ(Tool({QStringLiteral("type"), QStringLiteral("12000")}), 0);
  ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("Return")}), 0);
  QThread::msleep(1500);
  const std::vector<std::int64_t> times = shownTimes(Log());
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
  const size_t from = shownTimes(Log()).size();
  QThread::msleep(6000);
  const std::vector<std::int64_t> times = shownTimes(Log());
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
      if (sourceOf(Frames() + u'/' + name).endsWith(QStringLiteral("other.mp4")) && shownTimes(Frames() + u'/' + name).size() > 3)
        played = true;
    QThread::msleep(50);
  }
  EXPECT_TRUE(played) << "other.mp4 never played";
  (void)other;
}

}  // namespace
