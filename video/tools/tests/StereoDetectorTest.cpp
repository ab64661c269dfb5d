// The stereo layout detector on pictures made here: a textured view repeated side by side or
// one above the other, shifted, or not repeated at all.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include "video/tools/StereoDetector.h"

namespace {

// A view with shapes and noise, so that both comparisons find something to hold on to.
QImage view(int w, int h, quint32 seed) {
  QImage v(w, h, QImage::Format_RGB32);
  QRandomGenerator rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.setPixel(x, y, qRgb(rng.bounded(40, 90), rng.bounded(40, 90), rng.bounded(40, 90)));
  QPainter p(&v);
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    p.drawEllipse(QRect(rng.bounded(w), rng.bounded(h), rng.bounded(10, 60), rng.bounded(10, 60)));
  }
  return v;
}

QImage pair(const QImage& a, const QImage& b, bool sideBySide) {
  QImage f(sideBySide ? a.width() * 2 : a.width(), sideBySide ? a.height() : a.height() * 2, QImage::Format_RGB32);
  QPainter p(&f);
  p.drawImage(0, 0, a);
  p.drawImage(sideBySide ? a.width() : 0, sideBySide ? 0 : a.height(), b);
  return f;
}

}  // namespace

TEST(StereoDetector, LayoutsByEveryMethod) {
  const QImage v = view(320, 240, 7);
  struct TCase {
    const char* what;
    QImage frame;
    std::uint8_t want;
  } cases[] = {
      {"side by side", pair(v, v, true), StereoSideBySide},
      {"top and bottom", pair(v, v, false), StereoTopBottom},
      {"no stereo", view(640, 480, 9), StereoNone},
      {"empty", QImage(), StereoNone},
  };
  for (const TCase& c : cases)
    for (int method = 0; method <= 3; ++method)
      EXPECT_EQ(int(DetectStereoLayout(c.frame, method)), int(c.want)) << c.what << " method " << method;
  EXPECT_EQ(int(DetectStereoLayout(pair(v, v, true), 4)), 0);
}

TEST(StereoDetector, TheTemplateComparisonsTolerances) {
  const QImage v = view(360, 240, 11);
  // The right view 20 pixels on: past the width's tolerance (13), within twice it.
  const QImage shifted = pair(v.copy(0, 0, 320, 240), v.copy(20, 0, 320, 240), true);
  const TStereoTemplateAnswer t = CompareStereoByTemplate(shifted);
  EXPECT_EQ(int(t.Result), int(StereoUncertain));
  EXPECT_EQ(int(DetectStereoLayout(shifted, 2)), int(StereoNone));
  // 8 pixels: within the tolerance but not within half of it, so not exact.
  const TStereoTemplateAnswer near = CompareStereoByTemplate(pair(v.copy(0, 0, 320, 240), v.copy(8, 0, 320, 240), true));
  EXPECT_EQ(int(near.Result), int(StereoSideBySide));
  EXPECT_FALSE(near.Exact);
  const TStereoTemplateAnswer same = CompareStereoByTemplate(pair(v, v, true));
  EXPECT_TRUE(same.Exact);
  // A top-bottom pair 8 rows apart: the height's tolerance (10) holds, as x is measured against
  // the width's and y against the height's in both layouts.
  const QImage tall = view(320, 260, 13);
  const TStereoTemplateAnswer tb = CompareStereoByTemplate(pair(tall.copy(0, 0, 320, 240), tall.copy(0, 8, 320, 240), false));
  EXPECT_EQ(int(tb.Result), int(StereoTopBottom));
}

TEST(StereoDetector, TheSampledFramesChooseTheViewMode) {
  struct TCase {
    int none, sbs, tb, mode;
  } cases[] = {{0, 1, 0, 1}, {0, 2, 0, 1}, {0, 2, 1, 1}, {1, 2, 0, 1}, {0, 0, 1, 2}, {0, 0, 2, 2},
               {0, 1, 2, 2}, {1, 0, 2, 2}, {2, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}};
  for (const TCase& c : cases)
    EXPECT_EQ(StereoViewModeOf(c.none, c.sbs, c.tb), c.mode) << c.none << c.sbs << c.tb;
}
