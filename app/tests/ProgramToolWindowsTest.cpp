// The playback tool windows as a user drives them on a display: the keys open them, a typed
// position plays from there and an A-B section loops.
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramToolWindowsTest : public ProgramDisplayTest {
 protected:
  // The program's shown windows by their names: the main window's ends in "- Rerudoza", the
  // playlist's is the file's name alone.
  QByteArray ShownWindow(bool main) {
    const QByteArray ids = ToolOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                   QStringLiteral("--class"), QStringLiteral("Rerudoza")});
    for (const QByteArray& id : ids.split('\n')) {
      if (id.trimmed().isEmpty()) continue;
      const QByteArray name = ToolOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id.trimmed())});
      if (name.startsWith("movie.mp4") && name.contains(" - Rerudoza") == main) return id.trimmed();
    }
    return {};
  }
  // Where the window stands in the window manager's stacking, bottom first; -1 when absent.
  int StackingPlace(const QByteArray& window) {
    const QByteArray list = ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QList<QByteArray> ids = list.mid(list.indexOf('#') + 1).split(',');
    for (int i = 0; i < ids.size(); ++i)
      if (ids[i].trimmed().toULongLong(nullptr, 0) == window.toULongLong()) return i;
    return -1;
  }
};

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

// With "on top while playing" the playing player stays above other programs' windows, and its
// playlist window above the player: shown at the start while the player itself is still
// appearing, clicking the player again, and opened again with Alt+E. With no place of its own
// the playlist opens beside the player.
TEST_F(ProgramToolWindowsTest, ThePlaylistOpensBesideThePlayerAndStaysAboveIt) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  FScreenSize = QStringLiteral("1600x900x24");
  Options({{QStringLiteral("ViewPlayList"), QStringLiteral("int:1")}});
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  QByteArray main, list;
  for (int i = 0; i < 100 && (main.isEmpty() || list.isEmpty()); ++i, QThread::msleep(100)) main = ShownWindow(true), list = ShownWindow(false);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_FALSE(list.isEmpty()) << "no playlist window shown";
  ASSERT_TRUE(ToolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(main), QStringLiteral("_NET_WM_STATE")})
                  .contains("_NET_WM_STATE_ABOVE"))
      << "the playing player is not on top";
  const QRect player = WindowPlaceOf(main), playlist = WindowPlaceOf(list);
  EXPECT_TRUE(playlist.topLeft() == QPoint(player.right() + 1, player.top()))
      << "the playlist at " << playlist.x() << "," << playlist.y() << " is not beside the player at " << player.x() << "," << player.y() << " "
      << player.width() << "x" << player.height();
  EXPECT_GT(StackingPlace(list), StackingPlace(main)) << "the playlist opened under the player";
  ASSERT_EQ(Tool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(main)}), 0);
  QThread::msleep(300);
  EXPECT_GT(StackingPlace(list), StackingPlace(main)) << "the player came over its playlist";
  // Hidden and shown again from the player.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Tool({QStringLiteral("key"), QStringLiteral("alt+e")}), 0);
    QThread::msleep(800);
  }
  list = ShownWindow(false);
  ASSERT_FALSE(list.isEmpty()) << "Alt+E did not show the playlist again";
  ASSERT_EQ(Tool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(main)}), 0);
  QThread::msleep(300);
  EXPECT_GT(StackingPlace(list), StackingPlace(main)) << "the playlist shown again is under the player";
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
  EXPECT_TRUE(WaitForPlayed(QStringLiteral("other.mp4"))) << "other.mp4 never played";
  (void)other;
}

}  // namespace
