// The mouse on the main window as a user moves it on a display: the wheel with Alt held, and the
// pointer at the window's edge in the auto-hide layout.
#include <QImage>
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramWindowMouseTest : public ProgramDisplayTest {
 protected:
  bool Point(const QPoint& p) { return Tool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) == 0; }
};

// The share of pixels whose grey differs by more than 16 between two pictures of one size.
double differing(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 1;
  qsizetype n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 16;
  return double(n) / double(a.width() * a.height());
}

}  // namespace

// Qt on X11 hands a wheel turned with Alt held on as a horizontal one; the player takes it as the
// wheel all the same: Shift+Alt with the wheel down plays the next file of the list. No window
// manager runs here, as openbox keeps Alt with the wheel for its desktops.
TEST_F(ProgramWindowMouseTest, ShiftAltWithTheWheelPlaysTheNextFile) {
  const QString file = Copy("gop25-30s.mp4", QStringLiteral("movie.mp4"));
  const QString other = Copy("h264-aac.mp4", QStringLiteral("other.mp4"));
  FWindowManager = false;
  if (!StartOnDisplay({file, other})) GTEST_SKIP() << "no display";
  const QRect place = WindowPlace(QStringLiteral("movie.mp4"));
  ASSERT_GT(place.width(), 0) << "no window of the file";
  ASSERT_TRUE(Point(place.center()));
  ASSERT_EQ(Tool({QStringLiteral("keydown"), QStringLiteral("shift"), QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
                  QStringLiteral("5"), QStringLiteral("keyup"), QStringLiteral("alt"), QStringLiteral("keyup"), QStringLiteral("shift")}),
            0);
  EXPECT_TRUE(WaitForPlayed(QStringLiteral("other.mp4"))) << "the wheel did not play the next file";
}

// The auto-hide layout over a still picture: with the pointer over the video the bars stay away,
// the pointer on the window's last row brings them, and back over the video they go again.
TEST_F(ProgramWindowMouseTest, TheAutoHideBarsComeToTheWindowsLastRow) {
  Options({{QStringLiteral("ControlMenuType"), QStringLiteral("int:1")}});
  const QString file = Copy("still-30s.mp4", QStringLiteral("movie.mp4"));
  if (!StartOnDisplay(file)) GTEST_SKIP() << "no display with a window manager";
  const QRect place = WindowPlace(QStringLiteral("movie.mp4"));
  ASSERT_GT(place.width(), 0) << "no window of the file";
  const QRect strip(place.left(), place.bottom() - 29, place.width(), 30);
  ASSERT_TRUE(QRect(0, 0, 1024, 768).contains(strip)) << "the window runs off the screen: " << place.y() << "+" << place.height();
  ASSERT_TRUE(Point(place.center()));
  QThread::msleep(1000);
  const QImage hidden = Screenshot(strip);
  ASSERT_FALSE(hidden.isNull());
  // The heartbeat looks at the pointer ten times a second.
  auto waitFor = [&](const std::function<bool(double)>& settled) {
    double d = 0;
    for (int i = 0; i < 25; ++i, QThread::msleep(200)) {
      const QImage now = Screenshot(strip);
      if (now.isNull()) return -1.0;
      if (settled(d = differing(now, hidden))) break;
    }
    return d;
  };
  ASSERT_TRUE(Point(QPoint(place.center().x(), place.bottom())));
  EXPECT_GT(waitFor([](double d) { return d > 0.5; }), 0.5) << "the bars did not come";
  ASSERT_TRUE(Point(place.center()));
  EXPECT_LT(waitFor([](double d) { return d < 0.02; }), 0.02) << "the bars did not go";
}
