// Where the main window stands on a display with a window manager: a file that starts leaves it
// where it was placed, and the window a close leaves is the window the next start opens.
#include <functional>
#include "app/tests/ProgramTestSupport.h"
#include "tests/support/QtPrinters.h"

using namespace startup_test;

namespace {

class ProgramWindowPlaceTest : public ProgramDisplayTest {
 protected:
  // The window's place once it is what settled wants, or the last one seen after 10 s.
  QRect PlaceWhen(const std::function<bool(const QRect&)>& settled) {
    QRect place;
    for (int i = 0; i < 50; ++i, QThread::msleep(200))
      if (settled(place = WindowPlace(QStringLiteral("movie.mp4")))) break;
    return place;
  }
  bool Keys(const char* keys) {
    return Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("movie.mp4"),
                 QStringLiteral("windowactivate"), QStringLiteral("--sync")}) == 0 &&
           Tool({QStringLiteral("key"), QString::fromLatin1(keys)}) == 0;
  }
};

// With no place stored, the window is centred on the screen; the medium's skin and layout that
// follow the start do not send it into the corner.
TEST_F(ProgramWindowPlaceTest, AStartedFileLeavesTheWindowCentred) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  QThread::msleep(1000);
  const QRect place = WindowPlace(QStringLiteral("movie.mp4"));
  ASSERT_GT(place.width(), 0) << "no window of the file";
  EXPECT_NEAR(place.x(), (1024 - place.width()) / 2, 2) << place.x() << "," << place.y();
  EXPECT_NEAR(place.y(), (768 - place.height()) / 2, 2) << place.x() << "," << place.y();
}

// A video plays in a control-bar layout, the window is maximised or full screen or neither, and
// the window manager's close key ends the player. The next start opens the same window: in the
// same state, and at the same place and size once the user leaves that state.
struct TPlaceCase {
  int layout;        // "ControlMenuType"
  const char* zoom;  // the keys that maximise or go full screen and back; nullptr for neither
};

void PrintTo(const TPlaceCase& c, std::ostream* os) { *os << "layout " << c.layout << " " << (c.zoom ? c.zoom : "unzoomed"); }

class ProgramWindowReopenTest : public ProgramWindowPlaceTest, public ::testing::WithParamInterface<TPlaceCase> {};

TEST_P(ProgramWindowReopenTest, TheNextStartOpensTheWindowTheCloseLeft) {
  const TPlaceCase c = GetParam();
  Options({{QStringLiteral("ControlMenuType"), QStringLiteral("int:%1").arg(c.layout)}});
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  const QRect screen(0, 0, 1024, 768);
  QRect last;
  const QRect before = PlaceWhen([&](const QRect& r) { return r.width() > 0 && std::exchange(last, r) == r; });
  ASSERT_GT(before.width(), 0) << "no window of the file";
  ASSERT_NE(before, screen);
  if (c.zoom) {
    ASSERT_TRUE(Keys(c.zoom));
    ASSERT_EQ(PlaceWhen([&](const QRect& r) { return r == screen; }), screen) << "the window did not fill the screen";
  }
  ASSERT_TRUE(Keys("alt+F4"));
  ASSERT_EQ(FProgram.Wait(30000), 0) << "the player did not end";

  QDir(Frames()).removeRecursively();
  ASSERT_TRUE(StartOnDisplay(file));
  if (c.zoom) {
    EXPECT_EQ(PlaceWhen([&](const QRect& r) { return r == screen; }), screen) << "the window does not fill the screen again";
    ASSERT_TRUE(Keys(c.zoom));
  }
  EXPECT_EQ(PlaceWhen([&](const QRect& r) { return r == before; }), before);
}

std::string caseName(const ::testing::TestParamInfo<TPlaceCase>& info) {
  static const char* const layouts[] = {"Normal", "AutoHide", "OnScreenControl"};
  const char* zoom = !info.param.zoom ? "" : info.param.zoom[0] == 'c' ? "Maximised" : "FullScreen";
  return std::string(layouts[info.param.layout]) + zoom;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramWindowReopenTest,
                         ::testing::Values(TPlaceCase{0, nullptr}, TPlaceCase{1, nullptr}, TPlaceCase{2, nullptr},
                                           TPlaceCase{0, "ctrl+shift+Return"}, TPlaceCase{1, "ctrl+shift+Return"},
                                           TPlaceCase{1, "alt+Return"}),
                         caseName);

}  // namespace
