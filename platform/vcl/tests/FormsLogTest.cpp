// The forms log: a shown window is written with its named components and rows, again when a
// value changes, and not again while nothing changes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "platform/vcl/FormsLog.h"

namespace {

// A global, because a Qt message handler is a plain function pointer and cannot capture a list.
QStringList gLines;
// Other categories are dropped, so unrelated Qt messages do not disturb the counts.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && QByteArray(context.category) == "rerudoza.forms") gLines << message;
}

// Handling one event can post others, so several passes are made.
void Turn() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

TEST(FormsLog, ShowsAndChangesAreWrittenOnce) {
  // QApplication keeps referring to argc and argv, so they are static. It is not deleted here, and
  // later tests in the same process find it through instance().
  static int argc = 1;
  static char name[] = "forms";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("rerudoza.forms=true"));
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  RegisterFormsLog();
  {
    QWidget form;
    form.setObjectName(QStringLiteral("TestForm"));
    form.setWindowTitle(QStringLiteral("Test"));
    auto* v = new QVBoxLayout(&form);
    auto* box = new QCheckBox(QStringLiteral("Loud"), &form);
    box->setObjectName(QStringLiteral("Box"));
    auto* list = new QComboBox(&form);
    list->setObjectName(QStringLiteral("List"));
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    auto* pages = new QTabWidget(&form);
    pages->setObjectName(QStringLiteral("Pages"));
    pages->addTab(new QWidget, QStringLiteral("First"));
    pages->addTab(new QWidget, QStringLiteral("Second"));
    v->addWidget(box);
    v->addWidget(list);
    v->addWidget(pages);
    form.show();
    Turn();
    ASSERT_FALSE(gLines.isEmpty());
    // The form's own line comes before those of its components, with the object name second and
    // the title last.
    EXPECT_TRUE(gLines.first().startsWith(QStringLiteral("form\tTestForm\t")));
    EXPECT_TRUE(gLines.first().endsWith(QStringLiteral("\tTest")));
    // The field before the caption is the check state: 0 here, and 1 once the box is checked
    // below.
    EXPECT_TRUE(gLines.filter(QRegularExpression(QStringLiteral("^item\tTestForm.Box\tQCheckBox\t.*\t1\t0\tLoud$"))).size() == 1);
    // Rows count from 0, so "two" is row 1. A combo box row has a dash where a tab has 1 or 0.
    EXPECT_EQ(gLines.filter(QRegularExpression(QStringLiteral("^node\tTestForm.List\t1\t.*\t-\ttwo$"))).size(), 1);
    // A tab widget's tabs are its rows, the current one checked.
    EXPECT_EQ(gLines.filter(QRegularExpression(QStringLiteral("^node\tTestForm.Pages\t0\t.*\t1\tFirst$"))).size(), 1);
    EXPECT_EQ(gLines.filter(QRegularExpression(QStringLiteral("^node\tTestForm.Pages\t1\t.*\t0\tSecond$"))).size(), 1);
    const int before = gLines.size();
    // Only asks for a repaint; no logged value differs afterwards.
    form.update();
    Turn();
    EXPECT_EQ(gLines.size(), before);  // nothing changed, nothing written
    box->setChecked(true);
    Turn();
    EXPECT_GT(gLines.size(), before);
    // Only the lines added since the count was taken are searched, so the earlier line of the box
    // cannot match.
    EXPECT_FALSE(gLines.mid(before).filter(QRegularExpression(QStringLiteral("^item\tTestForm.Box\t.*\t1\t1\tLoud$"))).isEmpty());
  }
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
}
