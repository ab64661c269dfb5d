/*
 * Checks the helpers that read numbers, bytes and blocks from a TStream, and those that decode
 * from memory. Most tests put known bytes in a TBytesStream, call one helper and compare both the
 * value and the position it leaves, since callers read on from there. Short reads give 0 or
 * StreamEndOfData.
 */
#include "demux/common/StreamReaders.h"
#include "platform/vcl/MemoryStream.h"
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> v) {
  QByteArray b;
  for (int x : v) b.append(char(x));
  return b;
}

// The bytes differ, so a wrong order shows, and some have the top bit set, so a sign extension
// would too.
const QByteArray kEight = bytes({0x01, 0x82, 0x03, 0xF4, 0x05, 0x06, 0x07, 0xFF});

TEST(StreamReaders, FixedWidthValuesAndZeroOnShortReads) {
  struct Case {
    const char* name;
    std::uint64_t (*read)(TStream*);
    int width;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"WordBE", [](TStream* s) { return std::uint64_t(StreamReadWordBE(s)); }, 2, 0x0182},
      {"Int24BE", [](TStream* s) { return std::uint64_t(StreamReadInt24BE(s)); }, 3, 0x018203},
      {"DwordBE", [](TStream* s) { return std::uint64_t(StreamReadDwordBE(s)); }, 4, 0x018203F4},
      {"QwordBE", [](TStream* s) { return StreamReadQwordBE(s); }, 8, 0x018203F4050607FFull},
      {"WordLE", [](TStream* s) { return std::uint64_t(StreamReadWordLE(s)); }, 2, 0x8201},
      {"DwordLE", [](TStream* s) { return std::uint64_t(StreamReadDwordLE(s)); }, 4, 0xF4038201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBytesStream full(kEight);
    EXPECT_EQ(c.read(&full), c.value);
    EXPECT_EQ(full.GetPosition(), c.width);
    // One byte less than the value needs: the result must be 0, not a value made from the part
    // that was read.
    TBytesStream shortOne(kEight.left(c.width - 1));
    EXPECT_EQ(c.read(&shortOne), 0u);
  }
}

// The end mark lies outside 0 to 255, so a real 0xFF byte is not taken for the end.
TEST(StreamReaders, CharGivesEveryByteAndAnEndMark) {
  TBytesStream s(bytes({0x00, 0xFF}));
  EXPECT_EQ(StreamReadChar(&s), 0);
  EXPECT_EQ(StreamReadChar(&s), 255);
  EXPECT_EQ(StreamReadChar(&s), StreamEndOfData);
  EXPECT_TRUE(StreamEof(&s));
}

TEST(StreamReaders, ReadThatGetsNothingLeavesTheStreamAtItsEnd) {
  TBytesStream s(kEight);
  char buf[16];
  // A count of zero or less reads nothing and, unlike a read that fails at the end, leaves the
  // position alone.
  EXPECT_EQ(StreamRead(&s, buf, 0), 0);
  EXPECT_EQ(StreamRead(&s, buf, -5), 0);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(StreamRead(&s, buf, 16), 8);
  s.Seek(100, soBeginning);  // past the end: the next read gives nothing
  EXPECT_EQ(StreamRead(&s, buf, 4), 0);
  EXPECT_EQ(s.GetPosition(), 8);
  EXPECT_TRUE(StreamEof(&s));
}

TEST(StreamReaders, PositionHelpers) {
  TBytesStream s(kEight);
  EXPECT_TRUE(StreamSkip(&s, 3));
  EXPECT_EQ(StreamTell(&s), 3);
  EXPECT_TRUE(StreamSeek(&s, 7));
  EXPECT_FALSE(StreamEof(&s));
  StreamReset(&s);
  EXPECT_EQ(StreamTell(&s), 0);
  TBytesStream empty{QByteArray()};
  EXPECT_FALSE(StreamEof(&empty));  // unknown size is never at its end
}

TEST(StreamReaders, SkipToByte) {
  QByteArray data(200, 'a');
  data[150] = 'Z';
  struct Case {
    std::int64_t start, limit;
    std::int32_t result;
    std::int64_t posAfter;
  };
  // The Z is at offset 150. From 0, a limit of 150 covers offsets 0 to 149 and stops just before
  // it; from 100, a limit of 51 covers 100 to 150 and finds it as the last byte allowed. A hit
  // leaves the position after the Z, at 151.
  const Case cases[] = {{0, 1000, 'Z', 151}, {0, 150, StreamEndOfData, 150}, {100, 51, 'Z', 151},
                        {151, 1000, StreamEndOfData, 200}, {0, 0, StreamEndOfData, 0}};
  for (const auto& c : cases) {
    TBytesStream s(data);
    s.Seek(c.start, soBeginning);
    EXPECT_EQ(StreamSkipToByte(&s, 'Z', c.limit), c.result) << c.start << "+" << c.limit;
    EXPECT_EQ(s.GetPosition(), c.posAfter) << c.start << "+" << c.limit;
  }
}

TEST(StreamReaders, MemoryReaders) {
  const std::uint8_t m[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(ReadWordBE(m), 0x1234u);
  // The second argument is a byte offset: reading starts at 0x34.
  EXPECT_EQ(ReadDwordBE(m, 1), 0x3456789Au);
  EXPECT_EQ(SwapWord(0x1234), 0x3412);
  EXPECT_EQ(SwapDword(0x12345678u), 0x78563412u);
}

}  // namespace
