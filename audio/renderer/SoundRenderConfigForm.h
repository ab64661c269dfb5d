#pragma once
// The renderer's settings window: the output device and the two fade times, read from and
// written to the active option area; they take effect in the next renderer made.
#include <QDialog>
#include <vector>
#include "platform/win32/Guid.h"

class QComboBox;
class QSpinBox;

class TSoundRenderConfigForm : public QDialog {
 public:
  explicit TSoundRenderConfigForm(QWidget* parent = nullptr);
  // Lists the devices and shows the stored values.
  void FormShow();
  // "확인(&O)": the choice written back.
  void TntButton1Click();

  struct TDSDevice {
    QString Name;
    GUID Guid;
  };
  std::vector<TDSDevice> FDeviceList;
  QComboBox* TntComboBox1;
  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
};
