#pragma once
// The sync window: the global subtitle offset or one class's offset, in milliseconds.
#include "platform/vcl/ModalDialog.h"

class QComboBox;
class QPushButton;
class QSpinBox;

class TCaptionSyncForm : public TModalDialog<TCaptionSyncForm> {
 public:
  explicit TCaptionSyncForm(QWidget* owner);
  // Row 0 the global offset, row k class k - 1 of the current model; selects row 0.
  void FillClasses();
  void LoadSelection();
  // "적용(&A)": stores the value (when the drop-down is enabled) and records it.
  void Apply();
  QComboBox* TntComboBox1;
  QSpinBox* SpinEdit1;
  QPushButton *Button1, *Button2, *Button3;
  int FRecordTime = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
