// The information panel and time display: what they draw where, and the transform's
// information picture composed over the frames while a switch is on.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TransformHarness.h"
#include "foundation/options/OptionVariables.h"
#include "video/transform/MediaInfoOSD.h"

namespace {
using namespace vttest;

// Rows of the picture holding a pixel other than the background.
std::pair<int, int> inkRows(const TFastDIB& dib, std::uint32_t background, int left = 0, int right = -1) {
  // A negative right stands for the full width, so a caller can scan one column band [left, right)
  // or leave both limits out.
  if (right < 0) right = dib.Width();
  // Both stay -1 when no pixel differs from the background; the tests below read first == -1 as
  // "nothing was drawn".
  int first = -1, last = -1;
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = left; x < right; ++x)
      if (dib.GetPixel(x, y) != background) {
        // One differing pixel settles a row, so the break leaves only the x loop; last then ends
        // on the lowest such row.
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

// Goes column by column from the left, so the result is the smallest x with ink in any row, or -1
// for a blank picture.
int inkLeft(const TFastDIB& dib, std::uint32_t background) {
  for (int x = 0; x < dib.Width(); ++x)
    for (int y = 0; y < dib.Height(); ++y)
      if (dib.GetPixel(x, y) != background) return x;
  return -1;
}

// Panel and TimeDisplay keep their defaults here, and the first draw below expects both to be off;
// each test turns on what it needs.
TMediaInfoOSDSource medium() {
  TMediaInfoOSDSource s;
  s.FileName = QStringLiteral("movie.mp4");
  s.VideoCodec = QStringLiteral("H.264");
  s.AudioCodec = QStringLiteral("AAC");
  s.VideoWidth = 640;
  s.VideoHeight = 480;
  s.PersistScreen = 3;
  s.Current = 50'000'000;
  s.Total = 200'000'000;
  return s;
}

TEST(MediaInfoOSD, ThePanelFillsItsRowsOnTheBackground) {
  TMediaInfoOSDSource s = medium();
  TMediaInfoOSDVideo v;
  v.OutInfo = QStringLiteral("Output : RGB32, 640(640)x480");
  v.PlayInfo = QStringLiteral("#Frame : 1");
  TFastDIB dib;
  EXPECT_FALSE(DrawMediaInfoOSD(dib, 640, 480, true, -1, s, v, nullptr)) << "both switches off";
  s.Panel = true;
  ASSERT_TRUE(DrawMediaInfoOSD(dib, 640, 480, true, -1, s, v, nullptr));
  EXPECT_EQ(dib.Width(), 640);
  EXPECT_EQ(dib.GetPixel(dib.Width() - 1, dib.Height() - 1), 0xFF000000u) << "transparent black";
  // The bounds are counted in text rows of a fifteenth of the height, so they follow the height
  // the panel chooses.
  const int h = dib.Height() / 15;
  const auto [first, last] = inkRows(dib, 0xFF000000u);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 2 * h) << "the file name row comes first";
  EXPECT_GT(last, 12 * h) << "down to the sound card row";
  // Labels at one character's width from the left edge; values at sixteen.
  EXPECT_GT(inkLeft(dib, 0xFF000000u), 0);
  EXPECT_LT(inkLeft(dib, 0xFF000000u), h);

  // A coloured background, and the time display added at the top right over the panel.
  s.TimeDisplay = true;
  TFastDIB both;
  ASSERT_TRUE(DrawMediaInfoOSD(both, 640, 480, false, 0x102030, s, v, nullptr));
  // A COLORREF has red in its low byte: 0x102030 is red 0x30, green 0x20, blue 0x10, which reads
  // 0x302010 with red on top.
  const std::uint32_t fill = 0x302010;  // stored as RGB
  EXPECT_EQ(both.GetPixel(both.Width() / 2, both.Height() - 1) & 0xFFFFFF, fill);
  EXPECT_NE(inkRows(both, fill, 600, 640).first, -1) << "the time text reaches the right side";
}

TEST(MediaInfoOSD, TheTimeDisplayAloneIsAThirdOfTheHeightAndRightAligned) {
  TMediaInfoOSDSource s = medium();
  s.TimeDisplay = true;
  TFastDIB dib;
  ASSERT_TRUE(DrawMediaInfoOSD(dib, 640, 480, false, 0, s, {}, nullptr));
  EXPECT_EQ(dib.Height(), 144);  // 480 * 30 / 100, even
  const auto [first, last] = inkRows(dib, 0);
  EXPECT_GE(first, TimeDisplayVMargin);
  // Finds the rightmost inked column: the inner break ends the column, and right no longer being
  // negative ends the outer loop.
  int right = -1;
  for (int x = dib.Width() - 1; x >= 0 && right < 0; --x)
    for (int y = 0; y < dib.Height(); ++y)
      if (dib.GetPixel(x, y) != 0) {
        right = x;
        break;
      }
  EXPECT_LE(right, 640 - 4 - TimeDisplayHMargin);
  // The last inked column may stop up to 8 pixels short of the margin, as a glyph's ink need not
  // fill its cell.
  EXPECT_GE(right, 640 - 4 - TimeDisplayHMargin - 8);

  // Without times the text says so; "TimeDisplay" 3 draws none.
  s.Total = s.Current = 0;
  ASSERT_TRUE(DrawMediaInfoOSD(dib, 640, 480, false, 0, s, {}, nullptr));
  EXPECT_NE(inkRows(dib, 0).first, -1);
  const int mode = TimeDisplay;
  TimeDisplay = 3;
  // The draw still succeeds in this mode, so the blank picture below is its result and not a
  // leftover of a refused call.
  ASSERT_TRUE(DrawMediaInfoOSD(dib, 640, 480, false, 0, s, {}, nullptr));
  EXPECT_EQ(inkRows(dib, 0).first, -1);
  TimeDisplay = mode;
}

TEST(MediaInfoOSD, AudioPinsShowTheirWaveFormat) {
  EXPECT_EQ(AudioPinInfoLine(nullptr, OSDAudioInputStr, OSDAudioNoInputStr), "Codec Input: Unknown");
}

class TInfoHost final : public TVideoTransformHost {
 public:
  bool on = true;
  COLORREF MarginColor() override { return 0; }
  bool InfoSwitchesOn() override { return on; }
  bool MediaInfoOSDSource(TMediaInfoOSDSource& s) override {
    // Assigning the whole struct resets Panel, so the switch has to be set after it.
    s = medium();
    s.Panel = on;
    return on;
  }
};

TEST(MediaInfoOSD, TheTransformComposesThePanelWhileItsSwitchIsOn) {
  TInfoHost host;
  SetVideoTransformHost(&host);
  {
    // The inner block ends the graph while the host is still registered, so the transform goes
    // before the host pointer is cleared.
    TTransformGraph g({{"DoubleSampling", 2}}, YV12Type(640, 480));
    ASSERT_EQ(g.ConnectAll(), S_OK);
    ASSERT_EQ(g.Run(), S_OK);
    // Luma and chroma together take w * h * 3 / 2 bytes; one value throughout makes any drawn luma
    // stand out.
    const Bytes grey(std::size_t(640) * 480 * 3 / 2, 60);
    auto next = [&] {
      g.Push(grey);
      const TFrame f = g.renderer->Frames().back();
      return Bytes(f.bytes.begin(), f.bytes.begin() + 640 * 480);
    };
    next();
    g.transform->DisplayOSDInfoImage();
    ASSERT_TRUE(g.transform->FPlayTimeImage);
    const Bytes with = next();
    int lit = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 640; ++x) lit += with[std::size_t(y) * 640 + x] > 120;
    // Lit means brighter than 120, twice the pushed luma of 60, and is counted in the top 100 rows
    // only.
    EXPECT_GT(lit, 50) << "the rows' text is over the picture";
    EXPECT_EQ(with[std::size_t(479) * 640 + 639], 60) << "the key colour stays out";
    host.on = false;
    // The information picture has not been cleared yet, so the switch alone must bring back the
    // pushed luma byte for byte.
    EXPECT_EQ(next(), Bytes(grey.begin(), grey.begin() + 640 * 480));
    g.transform->ClearOSDInfoImage();
    EXPECT_FALSE(g.transform->FPlayTimeImage);
  }
  SetVideoTransformHost(nullptr);
}

}  // namespace
