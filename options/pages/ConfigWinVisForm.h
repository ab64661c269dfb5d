#pragma once
// Page 26, "비주얼 플러그인": the Winamp visualisation plug-ins of the host, started and stopped
// here; the thread priority and the frame rate act at once.
#include "options/OptionPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTreeWidget;

class TConfigWinVisForm : public TBaseConfigForm {
 public:
  TConfigWinVisForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  void BuildList();
  void NodeSelected();
  QLineEdit* DirectoryEdit6;
  QTreeWidget* TreeView7;
  QComboBox* ComboBox13;
  QPushButton *Button74, *Button75, *Button76;
  QSlider* TrackBar65;
  QLabel* Label211;
  QSpinBox* SpinEdit29;

 private:
  bool FBuilding = false;
};

void RegisterConfigWinVisForm();
