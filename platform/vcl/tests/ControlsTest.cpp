// Window controls shown through widgets of their own.
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/vcl/Controls.h"
#include "tests/support/QtPrinters.h"

// A control hosted in a window whose layout keeps a border round it stays inside the border as
// the window and the border change, and its aligned children fill the place it has there.
TEST(Controls, AHostedControlKeepsThePlaceItsHostsLayoutGivesIt) {
  static int argc = 1;
  static char name[] = "vcl_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  QWidget host;
  host.resize(300, 200);
  TWinControl root;
  root.SetHostWidget(&host);
  root.SetBounds(0, 0, 300, 200);
  auto* client = new TWinControl(&root);
  client->SetParent(&root);
  client->SetAlign(alClient);
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root.Handle());
  host.show();
  QApplication::processEvents();
  struct TCase {
    int border;
    QSize window;
  } cases[] = {{3, {300, 200}}, {3, {320, 240}}, {0, {320, 240}}, {5, {200, 100}}};
  for (const TCase& c : cases) {
    layout->setContentsMargins(c.border, c.border, c.border, c.border);
    host.resize(c.window);
    QApplication::processEvents();
    const QRect inside(c.border, c.border, c.window.width() - 2 * c.border, c.window.height() - 2 * c.border);
    EXPECT_EQ(root.Handle()->geometry(), inside) << "border " << c.border;
    EXPECT_EQ(QRect(root.Left(), root.Top(), root.Width(), root.Height()), inside) << "border " << c.border;
    EXPECT_EQ(client->Handle()->size(), inside.size()) << "border " << c.border;
  }
}
