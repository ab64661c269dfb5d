#pragma once
// Page 0, "기본 설정": how files open, tray and taskbar, single instance, screen saver and pointer,
// what happens at start, the dialogs' scale and text colour, the settings storage and the
// hand-gesture camera.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TConfigBasicForm : public TRowsConfigForm {
 public:
  TConfigBasicForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QComboBox *TntComboBox2, *TntComboBox19, *TntComboBox1;
  QCheckBox *TntCheckBox9, *TntCheckBox29, *TntCheckBox48, *TntCheckBox1, *TntCheckBox6, *TntCheckBox30, *TntCheckBox8,
      *TntCheckBox36, *TntCheckBox37, *TntCheckBox194, *TntCheckBox7, *TntCheckBox112, *TntCheckBox10, *CheckBox5,
      *TntCheckBox257, *CheckBox4, *TntCheckBox11, *ckbDeskTopPlayListOnly, *CheckBox77, *chkUseTablet;
  QCheckBox *CheckBox102, *CheckBox135, *TntCheckBox4, *TntCheckBox5;
  QCheckBox *chkUseRealSense, *chkUseRSPreview, *chkShowJoint, *chkShowBone, *chkMirrorView;
  QComboBox *cbRSCameraList, *cbRSModuleList;
  QLineEdit *DirectoryEdit1, *DirectoryEdit2;
  QSlider* TrackBar47;
  QLabel* Label94;
  QPushButton *Button50, *Panel19;
  QString FInitFolder, FInitCaptionFolder;
  int FFontColor = 0;

 private:
  void SwitchSettingsStorage();
  void ShowScale(int value);
  void ShowFontColour();
};

void RegisterConfigBasicForm();
