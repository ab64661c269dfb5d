#pragma once
// The program-wide Unicode message box (WideMessageDlg, WideShowMessage) and the main window's
// open dialog with its extra button row (TWideOpenDialog).
#include <QString>
#include <memory>
#include "platform/vcl/ModalDialog.h"

class QLabel;
class QPushButton;

// Dialog types and the button set (bit n = button n of the table below).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
  TMsgDlgButtons set = 0;
  for (TMsgDlgBtn b : buttons) set |= 1u << b;
  return set;
}
// The result a button gives.
int ModalResultOf(TMsgDlgBtn button);

class TTntMessageForm : public TModalDialog<TTntMessageForm> {
 public:
  TTntMessageForm();
  QLabel* Message = nullptr;
  QLabel* Image = nullptr;
  QPushButton* DefaultButton = nullptr;
  QPushButton* CancelButton = nullptr;
  int HelpContext = 0;
  // The text Ctrl+C puts on the clipboard.
  QString ClipboardText() const;

 protected:
  void keyPressEvent(class QKeyEvent* event) override;
};

// The box built and placed as it will show: centred on the screen unless x or y (not negative)
// says otherwise.
std::unique_ptr<TTntMessageForm> CreateMessageDialog(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int x = -1,
                                                     int y = -1);
// The pressed button's result; closing the window otherwise gives 2. Headless it prints
// "caption: text" and answers with the default button.
int WideMessageDlgPosHelp(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x, int y,
                          const QString& helpFileName);
int WideMessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// Custom type, OK only.
int WideShowMessage(const QString& msg);
