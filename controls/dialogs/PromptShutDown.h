#pragma once
// The shutdown countdown: ten seconds to cancel before the computer goes off.
#include <QPointer>
#include <QTimer>
#include <functional>
#include "platform/vcl/ModalDialog.h"

class QLabel;
class QPushButton;

class TPromptShutSystemForm : public TModalDialog<TPromptShutSystemForm> {
 public:
  explicit TPromptShutSystemForm(QWidget* owner);
  QTimer Timer1;
  QLabel* TntLabel1;
  QPushButton* TntButton1;
  int FTimeLimit = 10;
  // One second of the countdown; below 0 the window closes with OK.
  void Timer1Timer();
};

extern QPointer<TPromptShutSystemForm> PromptShutSystemForm;

// Closes the media (closeMedia), counts down unless a countdown already shows, and unless the
// user cancels switches the computer off and closes the program (closeProgram).
void ShutDownSystemWithPrompt(QWidget* owner, const std::function<void()>& closeMedia, const std::function<void()>& closeProgram);
