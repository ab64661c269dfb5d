#include "platform/vcl/OwnedWindows.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A window beside a 700 × 500 owner on a 1600 × 900 work area (its top 30 rows are a panel).
TEST(OwnedWindows, AWindowGoesBesideItsOwnerAndStaysInTheWorkArea) {
  const QRect area(0, 30, 1600, 870);
  struct TCase {
    QRect owner;
    QSize size;
    QPoint at;
  } cases[] = {
      {{400, 100, 700, 500}, {360, 450}, {1100, 100}},  // on the right, level with its top
      {{1000, 100, 500, 500}, {360, 450}, {640, 100}},  // no room on the right: on the left
      {{300, 100, 1000, 500}, {360, 450}, {620, 125}},  // room on neither side: over its middle
      {{400, 0, 700, 500}, {360, 450}, {1100, 30}},     // an owner above the work area: below its top
      {{400, 600, 700, 500}, {360, 450}, {1100, 450}},  // a tall window near the bottom: up to fit
      {{100, 100, 700, 500}, {1700, 950}, {0, 30}},     // larger than the area: at its corner
  };
  for (const TCase& c : cases) {
    const QPoint at = BesideOwner(c.owner, c.size, area);
    EXPECT_EQ(at.x(), c.at.x()) << c.owner.x() << "," << c.owner.y();
    EXPECT_EQ(at.y(), c.at.y()) << c.owner.x() << "," << c.owner.y();
  }
}

// The program's step runs once for each of its windows, at its first show and before the window
// is placed beside the owner; windows it names, and menus, get neither the step nor the owner.
TEST(OwnedWindows, TheFirstShowStepRunsOnceBeforeTheWindowIsPlaced) {
  static int argc = 1;
  static char name[] = "vcl_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  // Room at its sides for the window at its stepped size only.
  owner.setGeometry(area.left() + 130, area.top() + 10, area.width() - 280, area.height() / 3);
  owner.show();
  QStringList steps;
  SetWindowsOwner(&owner);
  SetFirstShowStep(
      [&steps](QWidget* w) {
        steps << w->objectName();
        w->resize(120, 90);  // as a scale would
      },
      {QStringLiteral("Free")});
  QWidget list, free, menu(nullptr, Qt::Popup);
  list.setObjectName(QStringLiteral("List"));
  free.setObjectName(QStringLiteral("Free"));
  menu.setObjectName(QStringLiteral("Menu"));
  for (QWidget* w : {&list, &free, &menu}) w->resize(300, 200);
  for (int round = 0; round < 2; ++round)
    for (QWidget* w : {&list, &free, &menu}) {
      w->show();
      QApplication::processEvents();
      w->hide();
    }
  EXPECT_EQ(steps, QStringList{QStringLiteral("List")});
  EXPECT_EQ(list.size(), QSize(120, 90));
  EXPECT_EQ(list.pos(), BesideOwner(owner.frameGeometry(), list.frameGeometry().size(), area)) << "placed at its new size";
  ASSERT_TRUE(list.windowHandle() && free.windowHandle());
  EXPECT_EQ(list.windowHandle()->transientParent(), owner.windowHandle());
  EXPECT_FALSE(free.windowHandle()->transientParent());
  EXPECT_EQ(free.size(), QSize(300, 200));
  SetFirstShowStep(nullptr, {});
  SetWindowsOwner(nullptr);
}

}  // namespace
