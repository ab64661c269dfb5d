/*
 * Builds a message box from a text, a type and a set of button bits, shows it and returns the
 * pressed button's result. The two button tables share one index, the button's enum value, so a
 * set bit leads directly to its caption, object name and result. CreateMessageDialog measures and
 * lays out the form without showing it; WideMessageDlgPosHelp then translates it and either prints
 * it or runs it modally between the host's BeforeModal and AfterModal. The two short functions at
 * the end are calls of that one with the position left at -1.
 */
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include "controls/dialogs/ToolDialogHost.h"
#include "controls/dialogs/WideDialog.h"
#include "platform/vcl/MessageBox.h"

namespace {

// One button: its object name, its caption with the & access key, and the modal result it closes
// the box with.
struct TButtonRow {
  const char* name;
  const char* caption;
  int result;
};
// In the order of TMsgDlgBtn, because the code indexes it with the enum value; a button inserted
// in one and not in the other would shift the results after it.
constexpr TButtonRow kButtons[] = {{"Yes", "&Yes", 6},         {"No", "&No", 7},         {"OK", "OK", 1},
                                   {"Cancel", "Cancel", 2},    {"Abort", "&Abort", 3},   {"Retry", "&Retry", 4},
                                   {"Ignore", "&Ignore", 5},   {"All", "&All", 12},      {"NoToAll", "N&o to All", 13},
                                   {"YesToAll", "Yes to &All", 14}, {"Help", "&Help", 0}, {"Close", "", 8}};
// Indexed by the dialog type from mtWarning to mtConfirmation. mtCustom has no entry, so the
// caller must test for it before indexing.
constexpr const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm"};

// Confirmation falls to the default with the question mark; mtCustom would too, but
// CreateMessageDialog makes no icon for it.
QStyle::StandardPixmap iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

}  // namespace

int ModalResultOf(TMsgDlgBtn button) { return kButtons[button].result; }

// The font is set here because CreateMessageDialog takes its measurements from the form's font
// right after construction.
TTntMessageForm::TTntMessageForm() : TModalDialog<TTntMessageForm>(nullptr, Qt::Dialog) {
  setFont(QApplication::font("QMessageBox"));
}

QString TTntMessageForm::ClipboardText() const {
  const QString line = QString(27, u'-') + QStringLiteral("\r\n");
  QString buttons;
  // The access key marks are dropped, so a Yes and No box gives "Yes   No   ".
  for (QPushButton* b : findChildren<QPushButton*>()) buttons += QString(b->text()).remove(u'&') + QStringLiteral("   ");
  return line + windowTitle() + QStringLiteral("\r\n") + line + Message->text() + QStringLiteral("\r\n") + line + buttons +
         QStringLiteral("\r\n") + line;
}

void TTntMessageForm::keyPressEvent(QKeyEvent* event) {
  // The modifiers must be Ctrl exactly; Ctrl+Shift+C goes on to the base class.
  if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
    QApplication::beep();
    QApplication::clipboard()->setText(ClipboardText());
    return;
  }
  // Escape clicks the cancel button, so it gives that button's own result: 7 in a Yes and No box,
  // 1 in a box with OK alone. With no such button it gives 2.
  if (event->key() == Qt::Key_Escape) {
    if (CancelButton) CancelButton->click();
    else done(2);
    return;
  }
  TModalDialog<TTntMessageForm>::keyPressEvent(event);
}

// Works in two passes over the button bits: one counts them and finds the common width, which the
// window size depends on, and one creates and places them. The click handlers keep a reference to
// the form, which holds when the unique_ptr is returned, since the form itself does not move.
std::unique_ptr<TTntMessageForm> CreateMessageDialog(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int x,
                                                     int y) {
  auto form = std::make_unique<TTntMessageForm>();
  TTntMessageForm& f = *form;
  const QFontMetrics m(f.font());
  // Dialog units from the font: a quarter of the average character width, an eighth of its height.
  const int avgX = (m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
  const int avgY = m.height();
  // With an average width of 7 and a height of 16, h(50) is 87 pixels and v(14) is 28.
  auto h = [&](int n) { return avgX * n / 4; };
  auto v = [&](int n) { return avgY * n / 8; };
  const int hMargin = h(8), vMargin = v(8), hSpacing = h(10), vSpacing = v(10), buttonHeight = v(14), buttonSpacing = h(4);
  int buttonWidth = h(50);
  int count = 0;
  for (int b = 0; b <= mbClose; ++b)
    if (buttons & (1u << b)) {
      ++count;
      // Measured without the &, which is not drawn; the widest caption sets the width of the whole
      // row.
      buttonWidth = std::max(buttonWidth, m.horizontalAdvance(QString::fromLatin1(kButtons[b].caption).remove(u'&')) + 8);
    }
  const QRect screen = f.screen() ? f.screen()->geometry() : QRect(0, 0, 1024, 768);
  // Wraps at half the screen's width; the height given is 0 because it is the result wanted.
  QRect text = m.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, msg);
  const bool icon = type != mtCustom;
  int textLeft = hMargin, textHeight = text.height();
  if (icon) {
    textLeft += 32 + hSpacing;
    textHeight = std::max(textHeight, 32);
  }
  const int rowWidth = count * buttonWidth + (count - 1) * buttonSpacing;
  const int clientWidth = std::max(textLeft + text.width(), rowWidth) + 2 * hMargin;
  const int clientHeight = textHeight + vSpacing + 2 * vMargin + buttonHeight;
  f.setFixedSize(clientWidth, clientHeight);
  f.move(x >= 0 ? x : screen.width() / 2 - clientWidth / 2, y >= 0 ? y : screen.height() / 2 - clientHeight / 2);
  f.setWindowTitle(type == mtCustom ? QApplication::applicationName() : QString::fromLatin1(kCaptions[type]));
  if (icon) {
    f.Image = new QLabel(&f);
    f.Image->setObjectName(QStringLiteral("Image"));
    f.Image->setPixmap(f.style()->standardIcon(iconOf(type)).pixmap(32, 32));
    f.Image->setGeometry(hMargin, vMargin, 32, 32);
  }
  f.Message = new QLabel(msg, &f);
  f.Message->setObjectName(QStringLiteral("Message"));
  f.Message->setWordWrap(true);
  // Keeps a message that contains markup, such as a file name with angle brackets, from being
  // shown as rich text.
  f.Message->setTextFormat(Qt::PlainText);
  f.Message->setAlignment((f.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  f.Message->setGeometry(textLeft, vMargin, text.width() + 2, text.height());
  int left = (clientWidth - rowWidth) / 2;
  // Buttons that were not asked for stay null, which the default and cancel choices below rely on.
  QPushButton* made[mbClose + 1] = {};
  for (int b = 0; b <= mbClose; ++b) {
    if (!(buttons & (1u << b))) continue;
    auto* button = new QPushButton(QString::fromLatin1(kButtons[b].caption), &f);
    button->setObjectName(QString::fromLatin1(kButtons[b].name));
    button->setGeometry(left, textHeight + vMargin + vSpacing, buttonWidth, buttonHeight);
    left += buttonWidth + buttonSpacing;
    made[b] = button;
    const int result = kButtons[b].result;
    button->setProperty("ModalResult", result);
    if (b == mbHelp)
      QObject::connect(button, &QPushButton::clicked, &f, [] {});  // the help has no file here; the box stays
    else
      QObject::connect(button, &QPushButton::clicked, &f, [&f, result] { f.done(result); });
  }
  // Abort, Retry and Ignore give Retry as the default and no cancel button; Yes and No give Yes
  // and No. A box with Close alone has neither.
  f.DefaultButton = made[mbOK] ? made[mbOK] : made[mbYes] ? made[mbYes] : made[mbRetry];
  f.CancelButton = made[mbCancel] ? made[mbCancel] : made[mbNo] ? made[mbNo] : made[mbOK];
  if (f.DefaultButton) {
    f.DefaultButton->setDefault(true);
    f.DefaultButton->setFocus();
  }
  return form;
}

int WideMessageDlgPosHelp(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y,
                          const QString& helpFileName) {
  Q_UNUSED(helpFileName);
  std::unique_ptr<TTntMessageForm> form = CreateMessageDialog(msg, type, buttons, x, y);
  form->HelpContext = helpContext;
  ApplyToolLanguage(form.get());
  // An installed modal handler takes precedence over headless mode: the box then goes through
  // ShowModal and the handler can answer it.
  if (DialogsAreHeadless() && !TTntMessageForm::HasModalHandler()) {
    std::fprintf(stderr, "%s: %s\n", form->windowTitle().toLocal8Bit().constData(), msg.toLocal8Bit().constData());
    return form->DefaultButton ? form->DefaultButton->property("ModalResult").toInt() : 2;
  }
  if (ToolDialogHost) ToolDialogHost->BeforeModal();
  // The result is kept in a variable so that AfterModal runs before the return.
  const int result = form->ShowModal();
  if (ToolDialogHost) ToolDialogHost->AfterModal();
  return result;
}

int WideMessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return WideMessageDlgPosHelp(msg, type, buttons, helpContext, -1, -1, QString());
}

int WideShowMessage(const QString& msg) { return WideMessageDlgPosHelp(msg, mtCustom, MsgButtons({mbOK}), 0, -1, -1, QString()); }
