// The program's message box and input dialog: default and cancel buttons, results, the
// clipboard copy and the box's size and captions.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "controls/dialogs/StrInput.h"
#include "controls/dialogs/WideDialog.h"

namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "dialogs_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// The result the box gives when the key goes to it while it shows.
int answerWith(TTntMessageForm& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTimer::singleShot(0, &box, [&box, key, modifiers] { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key, modifiers); });
  return box.exec();
}

TEST(MessageDialog, YesNoDefaultsToYesAndEscapeIsNo) {
  ensureApplication();
  auto box = CreateMessageDialog(QStringLiteral("지울까요?"), mtConfirmation, MsgButtons({mbYes, mbNo}));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
  ASSERT_NE(box->DefaultButton, nullptr);
  EXPECT_EQ(box->DefaultButton->objectName(), QStringLiteral("Yes"));
  EXPECT_EQ(box->CancelButton->objectName(), QStringLiteral("No"));
  EXPECT_EQ(answerWith(*box, Qt::Key_Return), 6);
  auto again = CreateMessageDialog(QStringLiteral("지울까요?"), mtConfirmation, MsgButtons({mbYes, mbNo}));
  EXPECT_EQ(answerWith(*again, Qt::Key_Escape), 7);
  // OK beats Yes as the default; with OK and Cancel, Escape is Cancel.
  auto okCancel = CreateMessageDialog(QStringLiteral("x"), mtWarning, MsgButtons({mbYes, mbOK, mbCancel}));
  EXPECT_EQ(okCancel->DefaultButton->objectName(), QStringLiteral("OK"));
  EXPECT_EQ(answerWith(*okCancel, Qt::Key_Escape), 2);
  auto retry = CreateMessageDialog(QStringLiteral("x"), mtError, MsgButtons({mbAbort, mbRetry, mbIgnore}));
  EXPECT_EQ(retry->DefaultButton->objectName(), QStringLiteral("Retry"));
  EXPECT_EQ(retry->CancelButton, nullptr);
  EXPECT_EQ(ModalResultOf(mbYesToAll), 14);
}

TEST(MessageDialog, CtrlCCopiesTheFramedText) {
  ensureApplication();
  auto box = CreateMessageDialog(QStringLiteral("Disk full"), mtError, MsgButtons({mbOK, mbCancel}));
  QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
  const QString line = QString(27, u'-') + QStringLiteral("\r\n");
  EXPECT_EQ(QApplication::clipboard()->text(), line + QStringLiteral("Error\r\n") + line + QStringLiteral("Disk full\r\n") + line +
                                                   QStringLiteral("OK   Cancel   \r\n") + line);
}

TEST(MessageDialog, ShowMessageHasNoIconAndTheApplicationsTitle) {
  ensureApplication();
  auto plain = CreateMessageDialog(QStringLiteral("Hello"), mtCustom, MsgButtons({mbOK}));
  EXPECT_EQ(plain->Image, nullptr);
  EXPECT_EQ(plain->windowTitle(), QApplication::applicationName());
  auto info = CreateMessageDialog(QStringLiteral("Hello"), mtInformation, MsgButtons({mbOK}));
  ASSERT_NE(info->Image, nullptr);
  // The text sits right of the 32-pixel icon and the box is wider for it.
  EXPECT_GE(info->Message->x(), info->Image->geometry().right() + 1);
  EXPECT_GT(info->width(), plain->width());
  // A caller's place overrides the centring for that coordinate only.
  auto placed = CreateMessageDialog(QStringLiteral("Hello"), mtCustom, MsgButtons({mbOK}), 10, -1);
  EXPECT_EQ(placed->x(), 10);
  EXPECT_EQ(placed->y(), plain->y());
  // Headless the box answers with its default button.
  EXPECT_EQ(WideMessageDlg(QStringLiteral("Go on?"), mtConfirmation, MsgButtons({mbYes, mbNo}), 0), 6);
  EXPECT_EQ(WideShowMessage(QStringLiteral("Done")), 1);
}

TEST(InputDialog, EnterConfirmsTheEditedText) {
  ensureApplication();
  TStrInputForm form(nullptr);
  EXPECT_EQ(form.size(), QSize(352, 101));
  form.TntEdit1->setText(QStringLiteral("old"));
  QTimer::singleShot(0, &form, [&form] {
    form.TntEdit1->selectAll();
    QTest::keyClicks(form.TntEdit1, QStringLiteral("new"));
    QTest::keyClick(form.TntEdit1, Qt::Key_Return);
  });
  EXPECT_EQ(form.ShowModal(), 1);
  EXPECT_EQ(form.TntEdit1->text(), QStringLiteral("new"));
}

}  // namespace
