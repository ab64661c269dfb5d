/*
 * Checks that a cursor file becomes a cursor, that other data is refused, and that a numbered
 * table takes and drops entries.
 */
#include <QApplication>
#include <QtEndian>
#include <gtest/gtest.h>
#include "platform/vcl/Cursors.h"
#include "tests/support/CurFile.h"


TEST(Cursors, CurFilesWithTheirHotSpotAndTheTable) {
  static int argc = 1;
  static char name[] = "vcl_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  const auto cursor = CursorFromCurFile(CurFile());
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotSpot(), QPoint(3, 5));
  EXPECT_EQ(cursor->pixmap().size(), QSize(16, 16));
  EXPECT_FALSE(CursorFromCurFile(QByteArray(100, 'x')));
  QByteArray icon = CurFile();
  // The file type is the little-endian word at offset 2, so this one byte changes it.
  icon[2] = 1;  // an icon is no cursor
  EXPECT_FALSE(CursorFromCurFile(icon));
  SetScreenCursor(412, *cursor);
  EXPECT_TRUE(ScreenCursor(412));
  RemoveScreenCursor(412);
  EXPECT_FALSE(ScreenCursor(412));
}
