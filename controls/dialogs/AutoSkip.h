#pragma once
// The intro and ending skip settings; every change goes to the options at once.
#include "platform/vcl/ModalDialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TAutoSkipForm : public TModalDialog<TAutoSkipForm> {
 public:
  explicit TAutoSkipForm(QWidget* owner);
  QRadioButton* IntroButtons[3];
  QSpinBox *StartPosEdit, *PlayLengthEdit, *EndPosEdit;
  QCheckBox *UseSkipEndCheck, *OnlyVideoCheck, *OnSeamlessCheck;
  QPushButton* OKButton;
};
