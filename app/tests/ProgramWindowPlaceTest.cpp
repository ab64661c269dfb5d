// Where the main window stands on a display with a window manager: a file that starts leaves it
// where it was placed.
#include "app/tests/ProgramTestSupport.h"

using namespace startup_test;

namespace {

class ProgramWindowPlaceTest : public ProgramDisplayTest {};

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

}  // namespace
