#pragma once
// The question before files are deleted from disk, with its three choices: the subtitles go
// too, the recycle bin instead, and the next row plays when the playing file went.
#include <QCheckBox>
#include "platform/vcl/ModalDialog.h"

class TDeleteConfirmForm : public TModalDialog<TDeleteConfirmForm> {
 public:
  explicit TDeleteConfirmForm(QWidget* owner);
  // The three choices from the option area (false when unset).
  void LoadSettings();
  void SaveSettings();
  QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;

 protected:
  void done(int result) override;
};
