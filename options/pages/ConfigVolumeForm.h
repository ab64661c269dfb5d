#pragma once
// Page 56, "음성 크기 조절": the base amplification, the AC-3/DTS gain, per-channel gains, the
// system volume and the volume step. Every bar reaches the playing sound at once.
#include "options/RowsPage.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class TConfigVolumeForm : public TRowsConfigForm {
 public:
  TConfigVolumeForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;

  QSlider* TrackBar14;
  QLabel* TntLabel1;
  QPushButton* Button10;
  QCheckBox *CheckBox132, *TntCheckBox1, *TntCheckBox2;
  QSlider* StatusTrackBar1;
  QLabel* TntLabel2;
  QPushButton* TntButton1;
  // Channel i (L, R, C, LFE, SL, SR): "StatusTrackBar" i + 2, its label and its "기본" button.
  QSlider* ChannelBars[6];
  QLabel* ChannelLabels[6];
  QPushButton* ChannelDefaults[6];
  QSpinBox* SpinEdit33;

 private:
  void ShowLabels();
};

void RegisterConfigVolumeForm();
