/*
 * Checks integer parsing, trimming and path expansion against the Delphi run-time rules, with one
 * table driving the 32-bit and 64-bit parsers over the same texts.
 */
#include "platform/vcl/SysUtils.h"
#include <gtest/gtest.h>
#include <QDir>

namespace {

TEST(SysUtils, IntegerConversionFollowsTheRunTime) {
  struct Case {
    const char* text;
    bool ok32;
    std::int32_t v32;
    bool ok64;
    std::int64_t v64;
  } cases[] = {
      {"0", true, 0, true, 0},
      {"  -12", true, -12, true, -12},
      {"+7", true, 7, true, 7},
      {"$7fffFFFF", true, INT32_MAX, true, INT32_MAX},
      {"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
      {"x10", true, 16, true, 16},
      {"0X10", true, 16, true, 16},
      {"-$8", true, -8, true, -8},
      {"2147483647", true, INT32_MAX, true, INT32_MAX},
      {"-2147483648", true, INT32_MIN, true, INT32_MIN},
      {"2147483648", false, 0, true, 2147483648LL},
      {"-9223372036854775808", false, 0, true, INT64_MIN},
      {"9223372036854775808", false, 0, false, 0},
      {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
      {"$1FFFFFFFFFFFFFFFF", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"$", false, 0, false, 0},
      {"0x", false, 0, false, 0},
      {"1 ", false, 0, false, 0},
      {"\t1", false, 0, false, 0},
      {"1.5", false, 0, false, 0},
      {"$G", false, 0, false, 0},
  };
  // Hex digits may fill the whole word, so "$FFFFFFFF" is -1 in 32 bits but 4294967295 in 64,
  // while the decimal 2147483648 is too large for 32 bits. Leading spaces are accepted; a leading
  // tab or a trailing space is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t v32 = 0;
    std::int64_t v64 = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v32), c.ok32);
    // The value is compared only after success, so nothing is laid down for the output of a failed
    // parse.
    if (c.ok32) {
      EXPECT_EQ(v32, c.v32);
    }
    EXPECT_EQ(TryStrToInt64(QString::fromLatin1(c.text), v64), c.ok64);
    if (c.ok64) {
      EXPECT_EQ(v64, c.v64);
    }
  }
  EXPECT_EQ(StrToIntDef(u"junk", 5), 5);
  EXPECT_EQ(StrToInt64Def(u"junk", -5), -5);
}

TEST(SysUtils, TrimAndExpandFileName) {
  // Control characters such as \x01 are trimmed like spaces, and inner spaces stay.
  EXPECT_EQ(Trim(u"\t \r\n a b \x01"), "a b");
  EXPECT_EQ(Trim(u"   "), "");
  EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
  EXPECT_EQ(ExpandFileName("rel.txt"), QDir::currentPath() + "/rel.txt");
}

}  // namespace
