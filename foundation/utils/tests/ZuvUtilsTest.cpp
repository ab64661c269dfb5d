/*
 * Fixes the exact behaviour of lenient text parsers and of the temp file helper. The scans are
 * judged by how many fields they matched and by which targets they left alone, the cutter by the
 * index it hands back for the next call. Only the temp file test needs set-up and clean-up calls
 * around it.
 */
#include <gtest/gtest.h>
#include <QFileInfo>
#include "foundation/utils/ZuvUtils.h"

TEST(StrScanFormat, FieldsAndCounts) {
  std::int32_t a = -1, b = -1, c = -1;
  EXPECT_EQ(StrScanFormat("00:01:02", "%d:%d:%d", {&a, &b, &c}), 3);
  EXPECT_EQ(a, 0); EXPECT_EQ(b, 1); EXPECT_EQ(c, 2);
  a = b = c = -1;
  // Input that runs out ends the scan, and c keeps the -1 it was given above.
  EXPECT_EQ(StrScanFormat("00:01", "%d:%d:%d", {&a, &b, &c}), 2);
  EXPECT_EQ(a, 0); EXPECT_EQ(b, 1); EXPECT_EQ(c, -1);

  std::int32_t w = 0, h = 0;
  EXPECT_EQ(StrScanFormat("SIZE:720X480", "SIZE:%dX%d", {&w, &h}), 2);
  EXPECT_EQ(w, 720); EXPECT_EQ(h, 480);
  EXPECT_EQ(StrScanFormat("size:720X480", "SIZE:%dX%d", {&w, &h}), 0);

  QString rest;
  std::int32_t n = 0;
  EXPECT_EQ(StrScanFormat("  7   a  b c ", "%d %s", {&n, &rest}), 2);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(rest, "a b c");

  std::int32_t x = 0;
  EXPECT_EQ(StrScanFormat("ff", "%x", {&x}), 1);
  EXPECT_EQ(x, 255);

  EXPECT_EQ(StrScanFormat("1,a,3", "%d,%d,%d", {&a, &b, &c}), 1);
  EXPECT_EQ(StrScanFormat("1,2", "%q,%d", {&a, &b}), 0);  // bad directive stops, never raises

  double f = 0;
  // A null target takes its field without storing it, and the field still counts.
  EXPECT_EQ(StrScanFormat("1.5;x", "%f;%s", {&f, nullptr}), 2);
  EXPECT_DOUBLE_EQ(f, 1.5);
  EXPECT_EQ(StrScanFormat("1,,3", "%d,%d,%d", {&a, &b, &c}), 3);  // an empty field still counts
}

TEST(StrFind, CutsAndRaisesOutOfRange) {
  int i = 1;
  EXPECT_EQ(StrFind("ab,cd", u',', i), "ab");
  // Positions count from 1: the comma is the third character, so the next piece starts at 4.
  EXPECT_EQ(i, 4);
  EXPECT_EQ(StrFind("ab,cd", u',', i), "cd");
  // The last piece leaves the index at length + 1, and starting there raises.
  EXPECT_EQ(i, 6);
  try {
    StrFind("ab,cd", u',', i);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("StrFind()::String[6] Index 오류"));
  }
  i = 0;
  EXPECT_THROW(StrFind("ab", u',', i), EAssertionFailed);
}

TEST(CollapseSpaces, TrimsControlAndCollapsesBlanks) {
  EXPECT_EQ(CollapseSpaces("\t  a   b\tc  \r\n"), "a b\tc");
  EXPECT_EQ(CollapseSpaces(""), "");
}

TEST(ParseLooseFloat, Cases) {
  EXPECT_DOUBLE_EQ(ParseLooseFloat("-1,234.5"), -1234.5);
  EXPECT_DOUBLE_EQ(ParseLooseFloat("12-3"), -123);
  // Only the first point is the decimal one; the later point is dropped and its digits stay.
  EXPECT_DOUBLE_EQ(ParseLooseFloat("1.2.5"), 1.25);
  EXPECT_THROW(ParseLooseFloat("1 2"), EConvertError);
  EXPECT_DOUBLE_EQ(StrToFloatDefLoose("x", 7.5), 7.5);
}

TEST(WaveFormatTagName, Names) {
  EXPECT_EQ(WaveFormatTagName(1), "PCM(0x1)");
  EXPECT_EQ(WaveFormatTagName(0xAAC0), "AAC(0xAAC0)");
  EXPECT_EQ(WaveFormatTagName(4), "Unknown(0x4)");
  EXPECT_EQ(WaveFormatTagName(0x55), "MPEG LAYER 3(0x55)");
}

TEST(TempFiles, UniqueEmptyFilesInProgramFolder) {
  InitializeZuvUtils();
  const QString a = GetTempFileInProgramFolder(), b = GetTempFileInProgramFolder();
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(u'_'));
  EXPECT_TRUE(a.contains("RerudozaTemp/"));
  EXPECT_EQ(QFileInfo(a).size(), 0);
  QFile::remove(a);
  QFile::remove(b);
  FinalizeZuvUtils();
  EXPECT_TRUE(ProgramTempFolderName.isEmpty());
}
