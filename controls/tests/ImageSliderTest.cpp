// The bitmap slider: values against thumb places with stepped dragging, paging by the keys and
// the ruler, the stretched ruler, and the level slider's label.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include "controls/ImageSlider.h"
#include "controls/tests/TestApplication.h"

namespace {

QImage thumbImage(int frameWidth, int height) {
  QImage img(frameWidth * 2, height, QImage::Format_RGB32);
  img.fill(QColor(10, 20, 30));
  img.setPixelColor(frameWidth - 1, height - 1, QColor(255, 0, 255));
  return img;
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void key(QWidget* w, int k) {
  QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(ImageSlider, ASteppedThumbSnapsWhileTheValueSetByCodeStays) {
  ensureApplication();
  TSlider s;
  const QImage thumb = thumbImage(12, 20);
  s.SetImage(TSlider::siHThumb, &thumb);
  s.resize(100, 40);
  s.show();
  s.SetOptions(TSlider::soShowPoints);
  ASSERT_EQ(s.Travel(), 88);
  // The thumb window takes the shape of its first frame, the corner colour left out.
  EXPECT_FALSE(s.Thumb()->mask().contains(QPoint(11, 19)));
  EXPECT_TRUE(s.Thumb()->mask().contains(QPoint(2, 2)));
  s.SetValue(55);
  EXPECT_EQ(s.Value(), 55);
  EXPECT_EQ(s.ThumbOffset(), 44);
  // Dragging the thumb to offset 48 gives 50, the thumb staying at 44.
  int changes = 0;
  s.OnChange = [&](TSlider*) { ++changes; };
  TSliderThumb* t = s.Thumb();
  send(t, QEvent::MouseButtonPress, QPoint(2, 5), Qt::LeftButton);
  EXPECT_TRUE(s.Sliding());
  send(t, QEvent::MouseMove, QPoint(2 + 48 - t->x(), 5), Qt::LeftButton);
  EXPECT_EQ(s.Value(), 50);
  EXPECT_EQ(s.ThumbOffset(), 44);
  send(t, QEvent::MouseButtonRelease, QPoint(2, 5), Qt::NoButton);
  EXPECT_FALSE(s.Sliding());
  EXPECT_EQ(changes, 1);
}

TEST(ImageSlider, KeysAndTheRulerPageByTheIncrement) {
  ensureApplication();
  TSlider s;
  s.resize(140, 40);
  s.show();
  s.SetValue(37);
  key(&s, Qt::Key_Left);
  EXPECT_EQ(s.Value(), 20);
  key(&s, Qt::Key_Right);
  EXPECT_EQ(s.Value(), 30);
  key(&s, Qt::Key_End);
  EXPECT_EQ(s.Value(), 100);
  key(&s, Qt::Key_Home);
  EXPECT_EQ(s.Value(), 0);
  // Up and Down belong to a vertical slider; there Up goes up the values.
  key(&s, Qt::Key_Up);
  EXPECT_EQ(s.Value(), 0);
  s.SetOrientation(TSlider::soVertical);
  s.resize(40, 140);
  key(&s, Qt::Key_Up);
  EXPECT_EQ(s.Value(), 10);
  EXPECT_LT(s.Thumb()->y(), 140 - s.Thumb()->height());
  // A press on the ruler below a vertical thumb pages down once at the press.
  send(&s, QEvent::MouseButtonPress, QPoint(5, 138), Qt::LeftButton);
  EXPECT_EQ(s.Value(), 0);
  send(&s, QEvent::MouseButtonRelease, QPoint(5, 138), Qt::NoButton);
}

TEST(ImageSlider, TheRulerKeepsItsEndsAndTilesItsMiddle) {
  ensureApplication();
  TSlider s;
  QImage ruler(10, 4, QImage::Format_RGB32);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) ruler.setPixel(x, y, qRgb(x * 20, 0, 100));
  ruler.setPixel(9, 3, qRgb(255, 0, 255));
  s.SetImage(TSlider::siHRuler, &ruler);
  s.resize(35, 20);
  s.show();
  const QImage& r = s.Ruler();
  ASSERT_EQ(r.width(), 35);
  // The first end, the middle (source x 2..7) repeated, and the last end piece.
  EXPECT_EQ(qRed(r.pixel(0, 0)), 0);
  EXPECT_EQ(qRed(r.pixel(7, 0)), 140);
  EXPECT_EQ(qRed(r.pixel(8, 0)), 40);
  EXPECT_EQ(qRed(r.pixel(34, 0)), 180);
  // Too large an edge is refused.
  s.SetEdgeSize(5);
  EXPECT_EQ(s.EdgeSize(), 2);
}

TEST(ImageSlider, TheLevelSliderWritesBothValuesScaledIntoItsLabel) {
  ensureApplication();
  TLevelSlider s;
  QLabel label;
  s.SetLabel(&label);
  s.SetFormat(QStringLiteral("%.1f - %.1f"));
  s.SetDevider(10);
  s.SetValue(55);
  s.SetValue2(70);
  EXPECT_EQ(label.text(), QStringLiteral("5.5 - 7.0"));
}

}  // namespace
