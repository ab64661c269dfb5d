#pragma once
// Page 3, "기본 재생 설정": the window size at playback start, the seek steps and seeking, the
// fastest mode and the process priority.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

class TConfigPlaybackForm : public TRowsConfigForm {
 public:
  TConfigPlaybackForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QComboBox* TntComboBox11;
  QSpinBox *SpinEdit19, *SpinEdit20, *SpinEdit25, *SpinEdit26, *SpinEdit27, *SpinEdit28;
  QCheckBox *TntCheckBox1, *TntCheckBox4, *TntCheckBox5, *CheckBox252, *CheckBox7, *TntCheckBox2, *CheckBox66, *TntCheckBox3,
      *CheckBox_Skip1Frame, *CheckBox_SkipFrameView, *CheckBox2;
  QSlider* TrackBar39;
  QLabel* Label163;

 private:
  void ScreenSizeChanged(int index);
  void PriorityChanged(int position);
};

// The nice value a priority step stands for: never real time, and raised only as far as the
// system lets a user.
int PriorityNiceValue(int position);

void RegisterConfigPlaybackForm();
