#include "platform/vcl/OwnedWindows.h"
#include <gtest/gtest.h>

namespace {

// A window beside a 700 × 500 owner on a 1600 × 900 work area (its top 30 rows are a panel).
TEST(OwnedWindows, AWindowGoesBesideItsOwnerAndStaysInTheWorkArea) {
  const QRect area(0, 30, 1600, 870);
  struct TCase {
    QRect owner;
    QSize size;
    QPoint at;
  } cases[] = {
      {{400, 100, 700, 500}, {360, 450}, {1100, 100}},  // on the right, level with its top
      {{1000, 100, 500, 500}, {360, 450}, {640, 100}},  // no room on the right: on the left
      {{300, 100, 1000, 500}, {360, 450}, {620, 125}},  // room on neither side: over its middle
      {{400, 0, 700, 500}, {360, 450}, {1100, 30}},     // an owner above the work area: below its top
      {{400, 600, 700, 500}, {360, 450}, {1100, 450}},  // a tall window near the bottom: up to fit
      {{100, 100, 700, 500}, {1700, 950}, {0, 30}},     // larger than the area: at its corner
  };
  for (const TCase& c : cases) {
    const QPoint at = BesideOwner(c.owner, c.size, area);
    EXPECT_EQ(at.x(), c.at.x()) << c.owner.x() << "," << c.owner.y();
    EXPECT_EQ(at.y(), c.at.y()) << c.owner.x() << "," << c.owner.y();
  }
}

}  // namespace
