// The mouse on the main window as a user moves it on a display: the wheel with Alt held.
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramWindowMouseTest : public ProgramDisplayTest {
 protected:
  bool Point(const QPoint& p) { return Tool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}) == 0; }
};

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
