// Magnetic windows: the snap rule, touching, and carrying the windows docked to a moving one.
#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include "controls/StickyWindow.h"
#include "controls/tests/TestApplication.h"

namespace {

TEST(StickyWindow, SnapsWithinTheSlackOnlyAndLaterCandidatesWinTies) {
  const RECT target{100, 100, 300, 300};
  const struct {
    RECT moving;
    int dx, dy;
  } cases[] = {
      // Left edge 12 px right of the target's right edge: jumps left by 12.
      {{312, 150, 412, 250}, -12, 16},
      // 17 px away: nothing.
      {{317, 150, 417, 250}, 16, 16},
      // Bottom 8 px above the target's top, overlapping horizontally.
      {{150, 0, 250, 92}, 16, 8},
      // Far above: the horizontal candidates need a vertical overlap within the slack.
      {{312, 0, 412, 40}, 16, 16},
  };
  for (const auto& c : cases) {
    int dx = 16, dy = 16;
    TStickyWindow::SnapMove(c.moving, target, 15, true, dx, dy);
    EXPECT_EQ(dx, c.dx) << c.moving.left;
    EXPECT_EQ(dy, c.dy) << c.moving.top;
  }
  // Inside alignment only: the outside candidates are not considered.
  int dx = 16, dy = 16;
  TStickyWindow::SnapMove(RECT{305, 150, 405, 250}, target, 15, false, dx, dy);
  EXPECT_EQ(dx, 16);
  // Sizing moves only the moving edge toward the neighbour.
  int corr[4] = {16, 16, 16, 16};
  TStickyWindow::SnapSize(RECT{0, 150, 290, 250}, target, 15, true, 16, corr);
  // The right edge 10 px inside the target's right edge: its outside candidate is too far.
  EXPECT_EQ(corr[3], 10);
  int corr2[4] = {16, 16, 16, 16};
  TStickyWindow::SnapSize(RECT{0, 150, 92, 250}, target, 15, true, 16, corr2);
  // 8 px short of the target's left edge: it goes there; the left edge does not move.
  EXPECT_EQ(corr2[3], 8);
  EXPECT_EQ(corr2[2], 16);
}

TEST(StickyWindow, TouchingNeedsASharedEdgeOrAGapOfAtMostTwo) {
  const RECT r{100, 100, 200, 200};
  EXPECT_TRUE(TStickyWindow::Touches(RECT{200, 120, 300, 180}, r, false));  // shares the right edge
  EXPECT_TRUE(TStickyWindow::Touches(RECT{202, 120, 300, 180}, r, false));  // two pixels apart
  EXPECT_FALSE(TStickyWindow::Touches(RECT{204, 120, 300, 180}, r, false));
  EXPECT_TRUE(TStickyWindow::Touches(RECT{100, 200, 200, 300}, r, false));  // below
  // Overlapping windows touch only when overlapping counts and an edge coincides.
  EXPECT_FALSE(TStickyWindow::Touches(RECT{150, 150, 250, 250}, r, true));
  EXPECT_TRUE(TStickyWindow::Touches(RECT{100, 150, 250, 250}, r, true));
  EXPECT_FALSE(TStickyWindow::Touches(RECT{100, 150, 250, 250}, r, false));
}

TEST(StickyWindow, TheSlackIsAtLeastFive) {
  ensureApplication();
  QWidget w;
  TStickyWindow s(&w);
  s.SetSlack(2);
  EXPECT_EQ(s.Slack(), 5);
  s.SetSlack(10);
  EXPECT_EQ(s.Slack(), 10);
}

TEST(StickyWindow, ADockerCarriesTheWindowsDockedBelowIt) {
  ensureApplication();
  QWidget main, list, apart;
  for (QWidget* w : {&main, &list, &apart}) w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  main.setGeometry(100, 100, 400, 300);
  list.setGeometry(150, 400, 200, 200);
  apart.setGeometry(700, 100, 100, 100);
  main.show(), list.show(), apart.show();
  auto* mainSticky = new TStickyWindow(&main);
  mainSticky->IsDocker = true;
  new TStickyWindow(&list);
  new TStickyWindow(&apart);
  QApplication::processEvents();
  main.move(130, 80);
  QApplication::processEvents();
  EXPECT_EQ(list.frameGeometry().topLeft(), QPoint(180, 380));
  EXPECT_EQ(apart.frameGeometry().topLeft(), QPoint(700, 100));
  // A taller main window pushes the window below it down.
  main.resize(400, 350);
  QApplication::processEvents();
  EXPECT_EQ(list.frameGeometry().topLeft(), QPoint(180, 430));
}

}  // namespace
