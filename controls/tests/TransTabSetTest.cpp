// The bottom tab set: the selection kept by its caption list, wrapping, the hit tolerance at a
// tab's edges, transparency, the arrow buttons; and the picture control.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>
#include "controls/SkinImage.h"
#include "controls/TransTabSet.h"
#include "controls/tests/TestApplication.h"

namespace {

class TransTabSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    Tabs = std::make_unique<TTransTabSet>();
    Tabs->resize(400, 24);
    Tabs->OnClick = [this] { ++Clicks; };
    Tabs->SetTabs({QStringLiteral("&Equlizer"), QStringLiteral("DVD"), QStringLiteral("Video"), QStringLiteral("Audio")});
    Clicks = 0;
    paint();
  }
  void paint() { Tabs->render(&Image); }
  void press(int x, int y) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tabs.get(), &e);
  }
  std::unique_ptr<TTransTabSet> Tabs;
  QImage Image{400, 24, QImage::Format_ARGB32};
  int Clicks = 0;
};

TEST_F(TransTabSet, TheCaptionListKeepsTheSelectionOnATab) {
  EXPECT_EQ(Tabs->TabIndex(), 0);
  Tabs->SetTabIndex(3);
  EXPECT_EQ(Clicks, 1);
  // Deleting the selected last tab selects the new last one and clicks.
  Tabs->Tabs().Delete(3);
  EXPECT_EQ(Tabs->TabIndex(), 2);
  EXPECT_EQ(Clicks, 2);
  // A caption inserted before the selected tab keeps that tab selected.
  Tabs->Tabs().Insert(0, QStringLiteral("Caption"));
  EXPECT_EQ(Tabs->TabIndex(), 3);
  EXPECT_EQ(Tabs->Tabs()[3], QStringLiteral("Video"));
  Tabs->Tabs().Insert(4, QStringLiteral("Capture"));
  EXPECT_EQ(Tabs->TabIndex(), 3);
  // Out of range: refused, the selection kept.
  EXPECT_THROW(Tabs->SetTabIndex(9), std::out_of_range);
  EXPECT_THROW(Tabs->SetTabIndex(-2), std::out_of_range);
  EXPECT_EQ(Tabs->TabIndex(), 3);
  // A change handler can refuse.
  Tabs->OnChange = [](int, bool& allow) { allow = false; };
  Tabs->SetTabIndex(0);
  EXPECT_EQ(Tabs->TabIndex(), 3);
  Tabs->Tabs().Clear();
  EXPECT_EQ(Tabs->TabIndex(), -1);
}

TEST_F(TransTabSet, SelectNextWrapsAndNeedsTwoTabs) {
  Tabs->SetTabIndex(3);
  Tabs->SelectNext(true);
  EXPECT_EQ(Tabs->TabIndex(), 0);
  Tabs->SelectNext(false);
  EXPECT_EQ(Tabs->TabIndex(), 3);
  Tabs->SetTabs({QStringLiteral("One")});
  Tabs->SelectNext(true);
  EXPECT_EQ(Tabs->TabIndex(), 0);
}

TEST_F(TransTabSet, APressNearATabsEdgeSelectsItWithTheHalfsTolerance) {
  const QRect second = Tabs->ItemRect(1);
  const int left = second.left() + 1;  // the tab's own left x
  press(left - 3, 3);
  EXPECT_EQ(Tabs->TabIndex(), 1);
  Tabs->SetTabIndex(2);
  paint();
  press(left - 4, Tabs->TabHeight() - 3);
  EXPECT_EQ(Tabs->TabIndex(), 1);
  // Below the tabs nothing is hit.
  Tabs->SetTabIndex(0);
  paint();
  press(left + 5, Tabs->TabHeight() + 2);
  EXPECT_EQ(Tabs->TabIndex(), 0);
  EXPECT_EQ(Tabs->ItemAtPos(QPoint(left + 5, 200)), -1);
  // The accelerator of a caption selects its tab.
  Tabs->SetTabIndex(2);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::AltModifier, QStringLiteral("e"));
  QApplication::sendEvent(Tabs.get(), &key);
  EXPECT_EQ(Tabs->TabIndex(), 0);
}

TEST_F(TransTabSet, TooManyTabsShowTheArrowsWhichScrollTheRow) {
  QStringList many;
  for (int i = 0; i < 20; ++i) many << QStringLiteral("Tab number %1").arg(i);
  Tabs->SetTabs(many);
  paint();
  EXPECT_LT(Tabs->VisibleTabs(), 20);
  EXPECT_FALSE(Tabs->Scroller()->isHidden());
  EXPECT_EQ(Tabs->Scroller()->Max(), 20 - Tabs->VisibleTabs());
  Tabs->Scroller()->SetPosition(2);
  EXPECT_EQ(Tabs->FirstIndex(), 2);
  // Selecting a tab past the visible run brings it to the end of the run.
  Tabs->SetTabIndex(15);
  paint();
  EXPECT_LE(Tabs->FirstIndex(), 15);
  EXPECT_GT(Tabs->FirstIndex() + Tabs->VisibleTabs(), 15);
  EXPECT_EQ(Tabs->MinClientRect(2, false).width(), 5 + Tabs->ItemWidth(0) + 9 + Tabs->ItemWidth(1) + 9 + 5);
}

TEST_F(TransTabSet, ATransparentSetShowsItsParentsPictureAroundTheTabs) {
  QWidget parent;
  parent.resize(400, 40);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(10, 200, 30));
  parent.setPalette(pal);
  auto* tabs = new TTransTabSet(&parent);
  tabs->setGeometry(0, 10, 400, 24);
  tabs->SetTabs({QStringLiteral("A"), QStringLiteral("B")});
  tabs->SetSoftTop(true);
  tabs->SetTransparent(true);
  QImage out(400, 24, QImage::Format_ARGB32);
  tabs->render(&out);
  // Right of the last tab and below the tabs: the parent's colour.
  EXPECT_EQ(tabs->Picture().pixelColor(390, 20).rgb() & 0xFFFFFF, 0x0AC81E);
  tabs->SetTransparent(false);
  tabs->render(&out);
  EXPECT_NE(tabs->Picture().pixelColor(390, 20).rgb() & 0xFFFFFF, 0x0AC81E);
}

TEST(SkinImage, ShowsThePicturesTopLeftAndLeavesTheRestToTheParent) {
  ensureApplication();
  QWidget parent;
  parent.resize(60, 60);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 255));
  parent.setPalette(pal);
  auto* image = new TSkinImage(&parent);
  image->Picture().SetSize(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image->Picture().SetPixel(x, y, x < 10 ? 0xFFFF0000 : 0xFF00FF00);
  image->setGeometry(0, 0, 8, 8);
  QImage small(60, 60, QImage::Format_RGB32);
  parent.render(&small);
  EXPECT_EQ(small.pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(small.pixel(9, 9) & 0xFFFFFF, 0x0000FFu);
  image->setGeometry(0, 0, 40, 40);
  QImage large(60, 60, QImage::Format_RGB32);
  parent.render(&large);
  EXPECT_EQ(large.pixel(15, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(large.pixel(30, 30) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
