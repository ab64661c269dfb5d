// The skin's button (frames, pressed offset, groups, repeat), label scroll, picture label and
// slider (thumb placement, drag, cancel) offscreen.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>
#include "controls/SkinButton.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/SkinStatic.h"

namespace {

// Controls are built as locals on a shared Panel and drawn into a bitmap of the panel's 300 by 60
// size, so pixels can be read without a window. The locals die before Panel, their parent.
class SkinControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QApplication keeps references to argc and argv, which must live as long as it
    // does. The application is made once and kept for the tests that follow.
    static int argc = 1;
    static char name[] = "controls_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override { Panel.SetBounds(0, 0, 300, 60); }
  TSkinPanel Panel;
};

// Frames distinguished by colour; the key colour in every frame's bottom-left corner.
void Glyph(TFastDIB& dib, int frameWidth, int height) {
  dib.SetSize(frameWidth * 4, height);
  // The frame number sits in the top digit of the colour: frame 0 is 0x100040 and frame 3 is
  // 0x400040. None is black, which DrawnFrame takes as not drawn.
  for (int f = 0; f < 4; ++f) dib.FillRect(f * frameWidth, 0, frameWidth, height, 0x100000u * (f + 1) + 0x40);
  for (int f = 0; f < 4; ++f) dib.FillRect(f * frameWidth, height - 1, 1, 1, 0xFF00FF);
}

// Where the drawn frame's first opaque pixel of the middle row lies, and which frame it was.
std::pair<int, int> DrawnFrame(TSkinButton& b, TFastDIB& dib) {
  dib.SetSize(300, 60);
  dib.FillRect(0, 0, 300, 60, 0);
  b.DrawTo(dib);
  for (int x = b.Left(); x < b.Left() + b.Width(); ++x) {
    const std::uint32_t p = dib.GetPixel(x, b.Top() + b.Height() / 2) & 0xFFFFFF;
    // Undoes the colouring of Glyph: 0x300040 / 0x100000 is 3, less 1 gives frame 2. The x
    // returned is relative to the button, not the panel.
    if (p != 0) return {x - b.Left(), int(p / 0x100000) - 1};
  }
  // Nothing was drawn in the middle row; -1 cannot be mistaken for a frame or an offset.
  return {-1, -1};
}

}  // namespace

// The frames in order are up, disabled, hover and down. The 12 pixel frame in a 16 pixel button
// starts at 5 div 2 = 2, and the down state moves it one pixel on to 3.
TEST_F(SkinControls, ButtonFramePlacementAndPressedOffset) {
  TSkinButton b(&Panel);
  b.SetBounds(0, 0, 16, 20);
  Glyph(b.Glyph(), 12, 20);
  TFastDIB dib;
  EXPECT_EQ(DrawnFrame(b, dib), std::make_pair(2, 0)) << "(16 - 12 + 1) div 2";
  b.SetEnabled(false);
  EXPECT_EQ(DrawnFrame(b, dib).second, 1);
  b.SetEnabled(true);
  b.SetDown(true);
  EXPECT_EQ(DrawnFrame(b, dib), std::make_pair(3, 3)) << "pressed: moved by the offsets";
  b.MouseDown(mbLeft, 0, 5, 5);
  EXPECT_EQ(DrawnFrame(b, dib).second, 2) << "a down button pressed again shows hover";
  b.MouseUp(mbLeft, 0, 5, 5);
}

TEST_F(SkinControls, GroupButtonsReleaseEachOther) {
  TSkinButton one(&Panel), two(&Panel);
  for (TSkinButton* b : {&one, &two}) {
    b->GroupIndex = 1;
    // With this off, a click on the button that is already down must not leave the group with none
    // down, which the last click checks.
    b->AllowAllUp = false;
  }
  one.Click();
  EXPECT_TRUE(one.Down());
  two.Click();
  EXPECT_TRUE(two.Down());
  EXPECT_FALSE(one.Down());
  two.Click();
  EXPECT_TRUE(two.Down()) << "clicking a down button of a group keeps it down";
}

TEST_F(SkinControls, AHeldButtonRepeats) {
  TSkinButton b(&Panel);
  b.SetBounds(0, 0, 20, 20);
  b.ClickInterval = 100;
  b.ClickDelay = 500;
  int clicks = 0;
  b.OnClick = [&](TControl*) { ++clicks; };
  // The repeats need a running event queue, so the loop below pumps it for one real second while
  // the button is held.
  b.MouseDown(mbLeft, 0, 5, 5);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  b.MouseUp(mbLeft, 0, 5, 5);
  // After the 500 ms delay another 500 ms remain for repeats 100 ms apart, about five clicks; the
  // bounds leave one either way for timing.
  EXPECT_GE(clicks, 4);
  EXPECT_LE(clicks, 6);
}

TEST_F(SkinControls, LabelScrollsBackAndForth) {
  TSkinLabel l(&Panel);
  l.SetBounds(0, 0, 100, 20);
  l.WaitTicks = 0;
  TFastDIB dib;
  dib.SetSize(300, 60);
  l.DrawTo(dib);
  l.SetScroll(true);
  // Grown by measuring, so the text is wider than the 100 pixel label whatever font is installed.
  QString text;
  while (QFontMetrics(l.Font).horizontalAdvance(text) < 160) text += u'W';
  l.SetCaption(text);
  const int width = QFontMetrics(l.Font).horizontalAdvance(text);
  int steps = 1, lowest = 0;
  // For a text 160 pixels wide the far end is -61. The step limit keeps a label that never gets
  // there from hanging the test.
  while (l.ScrollPos() > -(width - 99) && steps < 1000) {
    l.ScrollStep();
    // Keeps the furthest position reached, so a step that overshoots the end fails the comparison
    // below.
    lowest = std::min(lowest, l.ScrollPos());
    ++steps;
  }
  EXPECT_EQ(lowest, -(width - 99)) << "until 99 pixels of text remain";
  for (int i = 0; i < 1000 && l.ScrollPos() < 0; ++i) l.ScrollStep();
  EXPECT_EQ(l.ScrollPos(), 0) << "and back to the start";
}

// A caption's colours in a label follow its words: in a Hebrew line the first word, red, stands
// right of the second, green, and in a Latin one left of it.
TEST_F(SkinControls, LabelColoursFollowTheWordsInVisualOrder) {
  for (const QString& text : {QStringLiteral("שלום עולם"), QStringLiteral("Hello world")}) {
    SCOPED_TRACE(text.toStdString());
    TSkinLabel l(&Panel);
    l.SetBounds(0, 0, 300, 30);
    l.Font.setPixelSize(20);
    TCaptionStyle red, green;
    // Style colours hold red in the low byte and bitmap pixels hold it in the high one, so this
    // red is counted below as 0xFF0000.
    red.FontColor = 0x0000FF;
    green.FontColor = 0x00FF00;
    TCaptionStyleList styles;
    // One style for each UTF-16 unit of the text: those before the space are red, the space and
    // the second word green.
    for (qsizetype i = 0; i < text.size(); ++i) styles.push_back(i < text.indexOf(u' ') ? &red : &green);
    l.CCL = &styles;
    l.SetCaption(text);
    TFastDIB dib;
    dib.SetSize(300, 60);
    dib.FillRect(0, 0, 300, 60, 0);
    l.DrawTo(dib);
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 300; ++x) {
        const std::uint32_t p = dib.GetPixel(x, y) & 0xFFFFFF;
        // Only pure colours count; the blended pixels at the edges of the letters belong to
        // neither word.
        const int which = p == 0xFF0000 ? 0 : p == 0x00FF00 ? 1 : -1;
        if (which >= 0) sum[which] += x, ++count[which];
      }
    // Enough pixels of each colour to make the averages mean something, and no division by zero.
    ASSERT_GT(count[0], 20);
    ASSERT_GT(count[1], 20);
    const bool redRight = sum[0] / count[0] > sum[1] / count[1];
    EXPECT_EQ(redRight, text.isRightToLeft());
  }
}

TEST_F(SkinControls, PictureLabelSpellsAndMaps) {
  TSkinPicLabel l(&Panel);
  l.SetBounds(0, 0, 100, 15);
  TFastDIB& strip = l.PictureImage();
  strip.SetSize(220, 15);
  // Cell c is filled with the value c + 1, so a pixel names the cell it came from and no cell is
  // 0.
  for (int c = 0; c < 22; ++c) strip.FillRect(c * 10, 0, 10, 15, std::uint32_t(c + 1));
  l.SetTransparent(0);
  l.SetCaption(QStringLiteral("12:05"));
  TFastDIB dib;
  dib.SetSize(300, 60);
  dib.FillRect(0, 0, 300, 60, 0xABCDEF);
  l.DrawTo(dib);
  // Digit d is in cell 11 + d and the colon in cell 21, so "12:05" needs 12, 13, 21, 11 and 16.
  const int cells[] = {12, 13, 21, 11, 16};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dib.GetPixel(i * 10 + 5, 7) & 0xFFFFFF, std::uint32_t(cells[i] + 1)) << i;
  l.MapString = QStringLiteral("A B;C");
  l.SetCaption(QStringLiteral("c"));
  // The lookup ignores case, as c finds C; a caption that is not in the map gives cell 0.
  EXPECT_EQ(l.MappedCell(), 2);
  l.SetCaption(QStringLiteral("d"));
  EXPECT_EQ(l.MappedCell(), 0);
}

// The file-type label draws the icon theme's own picture of the type, where its alignment says.
TEST_F(SkinControls, FileTypeLabelShowsTheThemesIcon) {
  const QString themeFile = QStringLiteral("/usr/share/icons/Adwaita/%1/mimetypes/video-x-generic.png");
  if (!QFile::exists(themeFile.arg(QStringLiteral("16x16")))) GTEST_SKIP() << "the Adwaita icon theme is not installed";
  for (auto [large, size] : {std::pair{false, 16}, {true, 32}}) {
    const QImage theme = QImage(themeFile.arg(QStringLiteral("%1x%1").arg(size))).convertToFormat(QImage::Format_ARGB32);
    TSkinPicLabel l(&Panel);
    l.SetBounds(10, 5, 100, 40);
    l.UseFileExt = true;
    l.LargeExtSize = large;
    l.SetAlignment(taRightJustify);
    l.SetCaption(QStringLiteral(".mp4"));
    ASSERT_TRUE(l.Icon() && !l.Icon()->Empty());
    EXPECT_EQ(l.Icon()->Width(), size);
    TFastDIB dib;
    dib.SetSize(300, 60);
    dib.FillRect(0, 0, 300, 60, 0xFF102030);
    l.DrawTo(dib);
    // The label spans x 10 to 109, so a right-aligned icon starts at 94 for size 16 and at 78 for
    // size 32. Its top is the label's own, 5.
    const int left = 10 + 100 - size;
    int opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb want = theme.pixel(x, y);
        const std::uint32_t got = dib.GetPixel(left + x, 5 + y) & 0xFFFFFF;
        // Only fully opaque and fully transparent pixels have an exact expected colour; partly
        // transparent ones are blended and left out.
        if (qAlpha(want) == 255) {
          EXPECT_EQ(got, want & 0xFFFFFF) << x << "," << y;
          ++opaque;
        }
        if (qAlpha(want) == 0) EXPECT_EQ(got, 0x102030u) << x << "," << y;
      }
    // Guards the loop above, which would pass without comparing any icon colour if the theme
    // picture were nearly empty.
    EXPECT_GT(opaque, size * size / 4);
    EXPECT_EQ(dib.GetPixel(left - 1, 5 + size / 2) & 0xFFFFFF, 0x102030u) << "nothing left of the icon";
    // No type, no icon.
    l.SetCaption(QString());
    // The icon drawn before is still in the bitmap and has to be painted over first.
    dib.FillRect(0, 0, 300, 60, 0xFF102030);
    l.DrawTo(dib);
    for (int x = 10; x < 110; ++x) EXPECT_EQ(dib.GetPixel(x, 5 + size / 2) & 0xFFFFFF, 0x102030u);
  }
}

TEST_F(SkinControls, SliderThumbDragAndCancel) {
  TSkinSlider s(&Panel);
  s.SetBounds(0, 0, 200, 20);
  s.Thumb().SetSize(20, 10);
  s.SetPosition(50);
  // The thumb is 10 pixels wide, half its 20 pixel image, which leaves 190 of the 200 for travel:
  // 50 * 190 / 100 = 95.
  EXPECT_EQ(s.ThumbOffset(), 95);
  s.SetPosition(100);
  EXPECT_EQ(s.ThumbOffset(), 190);
  s.SetPosition(150);
  EXPECT_EQ(s.Position(), 100);
  int changes = 0;
  s.OnChange = [&](TSkinSlider*) { ++changes; };
  // The press puts the thumb's middle under the pointer, hence the 5 taken off; 10000 / 190 is cut
  // to 52.
  s.MouseDown(mbLeft, 0, 105, 10);
  EXPECT_EQ(s.Position(), 52) << "(105 - 5) * 100 div 190";
  EXPECT_EQ(changes, 0) << "the classic slider reports at the release";
  s.MouseUp(mbLeft, 0, 105, 10);
  EXPECT_EQ(changes, 1);
  s.MouseDown(mbLeft, 0, 20, 10);
  // The right press ends the drag, so the left release that follows has nothing to report and the
  // count stays at 1.
  s.MouseDown(mbRight, 0, 20, 10);
  s.MouseUp(mbLeft, 0, 20, 10);
  EXPECT_EQ(changes, 1) << "a right press cancels the drag";
  // The fill reaches the thumb's centre.
  s.SkinImage2().SetSize(12, 6);
  s.SkinImage2().FillRect(0, 0, 12, 6, 0x00FF00);
  s.SkinImage2().SetTransparentColor(0xFF00FF);
  s.AutoMax2 = true;
  s.SetPosition(50);
  TFastDIB dib;
  dib.SetSize(300, 60);
  dib.FillRect(0, 0, 300, 60, 0);
  s.DrawTo(dib);
  // The thumb covers 95 .. 104; the fill runs up to 99 beneath it and no further.
  EXPECT_EQ(dib.GetPixel(93, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(dib.GetPixel(106, 10) & 0xFFFFFF, 0u);
  // With the thumb gone the end of the fill can be read directly: pixel 99 is filled and 101 is
  // not.
  s.Thumb().SetSize(0, 0);
  dib.FillRect(0, 0, 300, 60, 0);
  s.DrawTo(dib);
  EXPECT_EQ(dib.GetPixel(99, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(dib.GetPixel(101, 10) & 0xFFFFFF, 0u);
}
