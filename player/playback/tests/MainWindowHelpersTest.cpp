// The main window's small helpers: the DVD time code and where hints show.
#include <gtest/gtest.h>
#include "player/playback/MainWindowHelpers.h"

namespace {

TEST(MainWindowHelpers, TheDvdTimeCodeIsBcd) {
  // 1 h 23 min 45 s 12 frames.
  EXPECT_EQ(IntToBCD(1u << 24 | 23u << 16 | 45u << 8 | 12u), 0x01234512u);
}

TEST(MainWindowHelpers, HintsNearTheEdgesMoveIn) {
  const QRect monitor(0, 0, 1920, 1080);
  EXPECT_EQ(PlaceHintRect(QRect(500, 1030, 100, 20), monitor).top(), 950);
  EXPECT_EQ(PlaceHintRect(QRect(500, 1000, 100, 20), monitor).top(), 1000);
  EXPECT_EQ(PlaceHintRect(QRect(1850, 500, 100, 20), monitor).left(), 1770);
}

}  // namespace
