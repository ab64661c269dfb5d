// The playlist's list box: a row it is asked to show stays in view as the list gets its height,
// from the first row while the rows fit.
#include <gtest/gtest.h>
#include <QApplication>
#include "controls/NoScrollListBox.h"
#include "controls/tests/TestApplication.h"

TEST(NoScrollListBox, AShownRowStaysInViewFromTheFirstRowWhileTheRowsFit) {
  ensureApplication();
  TNoScrollListBox box;
  box.SetItemHeight(18);
  box.resize(100, 30);  // one row: its window has not laid it out yet
  box.SetCount(4);
  box.ShowRow(3);
  box.show();
  EXPECT_EQ(box.TopIndex(), 3) << "one row shows: the one asked for";
  box.resize(100, 18 * 10);  // as its window lays it out
  QCoreApplication::processEvents();
  EXPECT_EQ(box.TopIndex(), 0) << "all four fit";
  // A long list: the row near the middle, the list full to its end.
  box.SetCount(100);
  box.ShowRow(60);
  EXPECT_EQ(box.TopIndex(), 55);
  box.ShowRow(98);
  EXPECT_EQ(box.TopIndex(), 90);
  // Scrolled another way, the list stays where it was put.
  box.SetTopIndex(10);
  box.resize(100, 18 * 20);
  QCoreApplication::processEvents();
  EXPECT_EQ(box.TopIndex(), 10);
}
