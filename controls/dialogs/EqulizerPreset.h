#pragma once
// Saves the equaliser's ten bands as a named preset below "EqulizerList", or deletes one.
#include "platform/vcl/ModalDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TEqulizerPresetForm : public TModalDialog<TEqulizerPresetForm> {
 public:
  // tag 0 saves, 1 deletes.
  TEqulizerPresetForm(QWidget* owner, int tag);
  int Tag;
  QListWidget* ListBox1;
  QLineEdit* Edit1;
  QPushButton *ActionButton, *RestoreButton, *CloseButton;
  // The names of the stored presets.
  void LoadNames();
  // The action on the edit's name; false when nothing was stored or removed.
  bool Apply();
};
