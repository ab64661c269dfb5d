// The small drawn controls: the caption bar's bands, the outlined text's shape, the image
// button's pictures and the track bar's label.
#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include "controls/CaptionBar.h"
#include "controls/CustomWindow.h"
#include "controls/ImgBtn.h"
#include "controls/OutlineText.h"
#include "controls/StatusTrackBar.h"
#include "controls/XPPageCtrl.h"
#include "controls/tests/TestApplication.h"

namespace {

// Paints one gradient over a white image, so a column that FillGradient leaves out shows up as
// white.
QImage gradient(int width, int steps, QColor start, QColor end) {
  QImage img(width, 4, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter dc(&img);
  FillGradient(dc, img.rect(), start, end, steps);
  return img;
}

TEST(CaptionBar, BandsThenTheEndColourForTheColumnsLeftOver) {
  ensureApplication();
  const QColor start(0, 0, 0), end(126, 63, 252);
  // 100 wide, 64 steps: one-pixel bands over columns 0 .. 63, the last 36 columns the end colour.
  const QImage wide = gradient(100, 64, start, end);
  // Band k has the share k / 63 of the way to the end colour, so the last of the 64 bands reaches
  // it exactly. Band 10, for example, has red 20 and blue 40.
  for (int k = 0; k < 64; ++k) {
    const QColor c = wide.pixelColor(k, 1);
    EXPECT_EQ(c.red(), int(std::lround(k * 126.0 / 63))) << k;
    EXPECT_EQ(c.blue(), int(std::lround(k * 252.0 / 63))) << k;
  }
  for (int x = 64; x < 100; ++x) EXPECT_EQ(wide.pixelColor(x, 1), end) << x;
  // 10 wide: ten one-pixel bands from the start to the end colour.
  const QImage narrow = gradient(10, 64, start, end);
  // With fewer columns than steps the width sets the number of bands, and the share becomes k / 9:
  // column 3 has red 126 * 3 / 9 = 42.
  EXPECT_EQ(narrow.pixelColor(0, 0), start);
  EXPECT_EQ(narrow.pixelColor(9, 0), end);
  EXPECT_EQ(narrow.pixelColor(3, 0).red(), 42);
  // One step fills with the start colour.
  EXPECT_EQ(gradient(10, 1, start, end).pixelColor(9, 0), start);
}

TEST(OutlineText, TransparentItTakesTheShapeOfItsTextAndOutline) {
  ensureApplication();
  TOutlineText label;
  label.resize(120, 40);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(20);
  label.setFont(f);
  label.FontColor = QColor(255, 255, 0);
  label.SetOutlineColor(QColor(0, 0, 255));
  label.SetTransparent(true);
  label.SetCaption(QStringLiteral("Hi"));
  // grab() renders the label before its mask is read, so the picture and the shape belong to the
  // same caption, font and colours.
  const QImage shot = label.grab().toImage();
  const QRegion shape = label.mask();
  ASSERT_FALSE(shape.isEmpty());
  // Inside the shape only text and outline colours, the rest of the box left out.
  int text = 0, outline = 0;
  for (int y = 0; y < label.height(); ++y)
    for (int x = 0; x < label.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (!shape.contains(QPoint(x, y))) continue;
      // Only the two exact colours pass, so the text must be drawn without antialiasing; a blended
      // edge pixel inside the shape would fail here.
      EXPECT_TRUE(c == QColor(255, 255, 0) || c == QColor(0, 0, 255)) << x << "," << y;
      text += c == QColor(255, 255, 0);
      outline += c == QColor(0, 0, 255);
    }
  EXPECT_GT(text, 20);
  EXPECT_GT(outline, text / 2);
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(110, 35)));
  // The text starts five pixels in, its outline two pixels before it.
  EXPECT_GE(shape.boundingRect().left(), 3);
}

TEST(ImgBtn, HoverAndPressPicturesUnlessUnsupported) {
  ensureApplication();
  QPixmap normal(8, 8), up(8, 8), down(8, 8);
  normal.fill(Qt::red);
  up.fill(Qt::green);
  down.fill(Qt::blue);
  // Reads the picture the button has chosen, not a rendering of it, so the button need not be
  // shown.
  auto colour = [](const TImgBtn& b) { return b.Shown().toImage().pixelColor(0, 0); };
  for (bool supported : {true, false}) {
    TImgBtn b;
    // An unsupported button keeps its normal picture through all the events below and does not
    // pass the press on to OnMouseDown.
    b.Supported = supported;
    b.SetPic(normal);
    b.SetPicUp(up);
    b.SetPicDown(down);
    int downs = 0;
    b.OnMouseDown = [&](QMouseEvent*) { ++downs; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&b, &enter);
    EXPECT_EQ(colour(b), supported ? QColor(Qt::green) : QColor(Qt::red));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    EXPECT_EQ(colour(b), supported ? QColor(Qt::blue) : QColor(Qt::red));
    EXPECT_EQ(downs, supported ? 1 : 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &release);
    // The pointer is still inside after the release, so the button goes back to the hover picture;
    // only the leave event brings back the normal one.
    EXPECT_EQ(colour(b), supported ? QColor(Qt::green) : QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(colour(b), QColor(Qt::red));
  }
}

TEST(StatusTrackBar, WritesTheDividedPositionIntoItsLabelAfterOnChange) {
  ensureApplication();
  QLabel label;
  TStatusTrackBar bar;
  // The range has to be set before the value, since a slider clamps its value to the range and
  // -2000 would not survive the default one. The value 0 lies inside the new range and stays.
  bar.setRange(-2000, 2000);
  QStringList seen;
  bar.OnChange = [&] { seen << label.text(); };
  bar.SetFormat(QStringLiteral("%.1f s"));
  bar.SetDevider(100);
  EXPECT_EQ(label.text(), QString());  // no label yet
  bar.SetTntLabel(&label);
  EXPECT_EQ(label.text(), QStringLiteral("0.0 s"));
  bar.setValue(-2000);
  EXPECT_EQ(label.text(), QStringLiteral("-20.0 s"));
  // One entry means that setting the format, the divider and the label did not run OnChange,
  // although the handler was already in place; only the new value did.
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen.front(), QStringLiteral("0.0 s"));  // OnChange ran before the label changed
}

TEST(CustomPaintControl, PaintsThroughItsHandlerOnlyWhileUpdateScreenIsSet) {
  ensureApplication();
  TCustomPaintControl c;
  c.resize(10, 10);
  c.Color = Qt::black;
  int painted = 0;
  // The handler opens its own painter on the control, which Qt allows only during a paint event.
  // The painter is a temporary, so it has ended by the time the handler returns.
  c.OnPaint = [&](TCustomPaintControl* self) {
    ++painted;
    QPainter(self).fillRect(self->rect(), Qt::green);
  };
  EXPECT_EQ(c.grab().toImage().pixelColor(5, 5), QColor(Qt::green));
  c.UpdateScreen = false;
  // Without UpdateScreen the control shows its plain Color, and the count below stays at 1 because
  // the handler is skipped.
  EXPECT_EQ(c.grab().toImage().pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(painted, 1);
}

}  // namespace

// The themed body is the style's tab pane; switched off, the pages sit on the plain window colour.
TEST(XPPageControl, TheBodyTextureIsTheStylesPaneOrNothing) {
  ensureApplication();
  TXPPageControl pages;
  pages.addTab(new QWidget, QStringLiteral("One"));
  pages.resize(200, 120);
  TXPTabControl tabs;
  tabs.Tabs()->addTab(QStringLiteral("One"));
  tabs.resize(200, 120);
  for (QWidget* control : {static_cast<QWidget*>(&pages), static_cast<QWidget*>(&tabs)}) {
    const QColor plain = control->palette().window().color();
    // Counts the pixels that differ from the plain window colour. It starts at row 40 to leave out
    // the tabs themselves, which are drawn with or without the body.
    const auto differs = [&](const QImage& img) {
      int n = 0;
      for (int y = 40; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != plain;
      return n;
    };
    control->show();
    QCoreApplication::processEvents();
    EXPECT_GT(differs(control->grab().toImage()), 0) << "the pane's frame shows";
    // SetBodyTexture is called through each control's own type, so the cast has to find out which
    // one this is. The static_cast holds only while the list above has just these two types.
    if (auto* p = dynamic_cast<TXPPageControl*>(control)) p->SetBodyTexture(false);
    else static_cast<TXPTabControl*>(control)->SetBodyTexture(false);
    EXPECT_EQ(differs(control->grab().toImage()), 0) << "no body without the texture";
  }
}
