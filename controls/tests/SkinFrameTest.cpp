// Where a tool window goes next to the main window: beside it, else under or over it.
#include <gtest/gtest.h>
#include "controls/SkinFrame.h"

TEST(SkinFrame, AWindowNextToItsOwnerLeavesTheOwnerUncovered) {
  const QRect area(0, 30, 1280, 994);  // a 1280 × 1024 screen with a 30-row panel
  struct TCase {
    QRect owner;
    QSize size;
    QPoint at;
  } cases[] = {
      {{100, 100, 700, 140}, {360, 453}, {800, 100}},  // room on the right
      {{900, 100, 300, 140}, {360, 453}, {540, 100}},  // room on the left
      {{265, 163, 750, 140}, {360, 453}, {265, 303}},  // neither side: under it
      {{265, 700, 750, 140}, {360, 453}, {265, 247}},  // no room under it: over it
      {{265, 300, 750, 600}, {360, 453}, {460, 373}},  // no room anywhere: over its middle
      {{1000, 163, 280, 140}, {1100, 453}, {180, 303}},  // under it, moved left to stay on the screen
  };
  for (const TCase& c : cases) {
    const QPoint at = NextToOwner(c.owner, c.size, area);
    EXPECT_EQ(at, c.at) << c.owner.x() << "," << c.owner.y() << " got " << at.x() << "," << at.y();
  }
}
