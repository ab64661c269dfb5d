#pragma once
// "주의...": which renderer replaces the overlay mixer when another program holds it, and whether
// the question comes back.
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TConfigHost;

class TVideoRenSelForm : public TModalDialog<TVideoRenSelForm> {
 public:
  TVideoRenSelForm(QWidget* owner, TConfigHost* host);
  void FormShow();
  void TntButton1Click();

  QLabel* Label1;
  QRadioButton* Renderers[10];
  QCheckBox* TntCheckBox1;
  QPushButton *TntButton1, *TntButton2;
  int FSelVal = 0;

 protected:
  void showEvent(QShowEvent* event) override;
};
