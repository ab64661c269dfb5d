/*
 * Checks the tick counters against each other and across a short sleep, then the conversions
 * between FILETIME and date-time values, and finally the system time against Qt's clock.
 */
#include <gtest/gtest.h>
#include "platform/win32/Time.h"

TEST(TimeTest, CountersAreMonotonicAndAgree) {
  LARGE_INTEGER freq, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  // One count is a nanosecond, hence the factor of 1000000 per millisecond below.
  EXPECT_EQ(freq.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  const ULONGLONG t64 = GetTickCount64();
  const DWORD t32 = GetTickCount();
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 20 * 1000000LL);
  EXPECT_GE(GetTickCount64() - t64, 20u);
  // The 32-bit count is the low part of the 64-bit one, so unsigned differences survive a wrap.
  EXPECT_GE(DWORD(GetTickCount() - t32), 20u);
  // Taken before the 32-bit read: in the opposite order a passing millisecond would turn the
  // unsigned difference into a huge number.
  const DWORD low = DWORD(GetTickCount64());
  EXPECT_LE(DWORD(GetTickCount() - low), 1u);  // a millisecond may pass between the two reads
  EXPECT_LE(DWORD(timeGetTime() - GetTickCount()), 1u);
}

TEST(TimeTest, FileTimeConversions) {
  struct Case {
    const char* iso;
    // Counts 100-nanosecond steps from the start of 1601, so the 1969 row, one millisecond before
    // 1970, is 10000 lower.
    ULONGLONG units;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 116444736000000000ull},
      {"2000-01-01T00:00:00Z", 125911584000000000ull},
      {"1601-01-01T00:00:00Z", 0ull},
      {"1969-12-31T23:59:59.999Z", 116444735999990000ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso);
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(c.iso), Qt::ISODateWithMs);
    ASSERT_TRUE(dt.isValid());
    EXPECT_EQ(FileTimeToUInt64(DateTimeToFileTime(dt)), c.units);
    EXPECT_EQ(FileTimeToDateTime(UInt64ToFileTime(c.units)), dt);
  }
  const FILETIME ft = UInt64ToFileTime(0x0123456789ABCDEFull);
  EXPECT_EQ(ft.dwHighDateTime, 0x01234567u);
  EXPECT_EQ(ft.dwLowDateTime, 0x89ABCDEFu);
  // Its low half is 0 and thus smaller than that of ft, so the comparison is right only if the
  // high halves decide first.
  const FILETIME later = UInt64ToFileTime(0x0123456800000000ull);
  EXPECT_EQ(CompareFileTime(&ft, &later), -1);
  EXPECT_EQ(CompareFileTime(&later, &ft), 1);
  EXPECT_EQ(CompareFileTime(&ft, &ft), 0);
}

TEST(TimeTest, SystemTimeMatchesTheWallClock) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const qint64 diff = FileTimeToDateTime(ft).msecsTo(QDateTime::currentDateTimeUtc());
  EXPECT_LT(std::abs(diff), 5000);
}
