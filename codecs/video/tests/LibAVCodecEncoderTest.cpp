// The video encoder wrapper: its parameter block, and every encoder of its list through the
// program's general codec library.
#include <gtest/gtest.h>
#include <cstring>
#include "codecs/video/LibAVCodecEncoder.h"
#include "platform/win32/Program.h"

namespace {

// Exercises the encoder wrapper on two levels: the parameter block as plain 32-bit words, then
// real encoding through Init, Encode and Close. The block test calls a static builder, while the
// encoding test needs the program folder set before a library can be opened. Each encoder index
// gets a fresh object that takes five pictures, is drained with nil planes and is then closed. fcc
// puts the first character in the low byte, so "avc1" becomes 0x31637661.
constexpr int fcc(const char (&s)[5]) { return s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24; }

// The flags depend on more than the index: index 2 gets 0x400000 with avc1 but none with H264, and
// index 0 gets them for psp in either letter case but not for avi.
TEST(LibavcodecEncoder, TheParameterBlock) {
  struct TCase {
    const char* ext;
    int index, csp, fourcc;
    std::uint32_t id, format, flags;
  } cases[] = {
      {"avi", 1, 0, fcc("avc1"), 28, 0, 0x400000}, {"avi", 2, 0, fcc("avc1"), 28, 0, 0x400000},
      {"avi", 2, 0, fcc("H264"), 28, 0, 0},        {"psp", 0, 0, fcc("FMP4"), 13, 0, 0x400000},
      {"PSP", 0, 0, 0, 13, 0, 0x400000},           {"avi", 0, 0, fcc("FMP4"), 13, 0, 0},
      {"psp", 3, 0, 0, 1, 0, 0},                   {"avi", 9, 0, 0, 8, 12, 0},
      {"avi", 10, 0, 0, 10, 12, 0},                {"avi", 9, 1, 0, 8, 1, 0},
      {"avi", 0, 2, 0, 13, 2, 0},                  {"avi", 0, 3, 0, 13, 30, 0},
      {"avi", 15, 7, 0, 57, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.index);
    const std::vector<std::uint32_t> b =
        TLibavcodecEncoder::EncodeBlock(QLatin1String(c.ext), c.index, 320, 240, 4, 3, 80, c.csp, 400000, c.fourcc);
    // Eighteen words of four bytes make 72, and word 0 repeats that size. The check must stop the
    // test on failure, as word 17 is read below.
    ASSERT_EQ(b.size() * 4, 72u);
    EXPECT_EQ(b[0], 72u);
    EXPECT_EQ(b[1], c.id);
    EXPECT_EQ(b[2], std::uint32_t(c.fourcc));
    EXPECT_EQ(b[12], c.format);
    EXPECT_EQ(b[13], c.flags);
    EXPECT_EQ(b[4], 320u);
    EXPECT_EQ(b[7], 3u);
    EXPECT_EQ(b[9], 400000u);
    double duration = 0;
    // The duration is a double spread over words 10 and 11, so its bytes are copied out instead of
    // being read through a cast pointer.
    std::memcpy(&duration, &b[10], 8);
    EXPECT_EQ(duration, 400000.0);
    for (int i : {3, 14, 15, 16, 17}) EXPECT_EQ(b[std::size_t(i)], 0u);
  }
  // The list has 16 entries, 0 to 15, so 16 is the first index past its end and yields an empty
  // block.
  EXPECT_TRUE(TLibavcodecEncoder::EncodeBlock(QStringLiteral("avi"), 16, 320, 240, 4, 3, 80, 0, 400000, 0).empty());
  TLibavcodecEncoder e;
  ASSERT_EQ(e.FEncoder.size(), 16);
  EXPECT_EQ(e.FEncoder[6], QStringLiteral("DivX 3(MS MPEG4 v3)"));
}

// Every encoder opens for a small picture; its first packet is a key frame and a nil picture
// drains what it held.
TEST(LibavcodecEncoder, EveryEncoderOfTheListEncodes) {
  SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/"));
  const int w = 64, h = 48;
  // Planar 4:2:0: 3072 luma bytes, then two chroma planes of 768 each, 4608 in total.
  std::vector<std::uint8_t> picture(w * h * 3 / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture[std::size_t(y * w + x)] = std::uint8_t(x * 4 + y);
  std::fill(picture.begin() + w * h, picture.end(), 128);
  std::vector<std::uint8_t> out(1 << 20);
  TLibavcodecEncoder list;
  for (int index = 0; index < list.FEncoder.size(); ++index) {
    SCOPED_TRACE(list.FEncoder[index].toStdString());
    TLibavcodecEncoder e;
    ASSERT_TRUE(e.Init(QStringLiteral("avi"), QStringLiteral("libcodec.dll"), index, w, h, 4, 3, 80, 0, 400000, 0));
    EXPECT_EQ(e.FCodecID, list.FCodecIds[std::size_t(index)]);
    int packets = 0;
    bool firstKey = false;
    for (int i = 0; i < 5; ++i) {
      bool key = false;
      const int n = e.Encode(picture.data(), picture.data() + w * h, picture.data() + w * h + w * h / 4, w, out.data(),
                             int(out.size()), key);
      // The count moves only when a packet came out, so an encoder that holds back its first
      // pictures still has its first real packet recorded.
      if (n > 0 && packets++ == 0) firstKey = key;
    }
    bool key = false;
    while (e.Encode(nullptr, nullptr, nullptr, 0, out.data(), int(out.size()), key) > 0) ++packets;
    EXPECT_EQ(packets, 5);
    EXPECT_TRUE(firstKey);
    e.Close();
    EXPECT_FALSE(e.FHan);
    EXPECT_EQ(e.Encode(picture.data(), nullptr, nullptr, w, out.data(), int(out.size()), key), 0);
  }
  TLibavcodecEncoder missing;
  EXPECT_FALSE(missing.Init(QStringLiteral("avi"), QStringLiteral("nonexistent.dll"), 0, w, h, 4, 3, 80, 0, 400000, 0));
  SetProgramFolder(QString());
}

}  // namespace
