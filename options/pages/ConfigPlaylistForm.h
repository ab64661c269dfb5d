#pragma once
// Page 4, "재생 순서/목록 설정": the play order, what happens when an album ends, the shutdown
// timer and the playlist window's display. Most rows show and change memory; the player's state
// writer stores them.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class TConfigPlaylistForm : public TRowsConfigForm {
 public:
  TConfigPlaylistForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QComboBox *TntComboBox13, *TntComboBox14, *TntComboBox27, *TntComboBox28, *TntComboBox1;
  QCheckBox *TntCheckBox4, *TntCheckBox5, *TntCheckBox9, *TntCheckBox8, *TntCheckBox11;
  QCheckBox *TntCheckBox2, *TntCheckBox6, *TntCheckBox1, *TntCheckBox3, *TntCheckBox66, *TntCheckBox7, *TntCheckBox10;
  QTimeEdit* DateTimePicker1;
  QFontComboBox* FontComboBox4;
  QSpinBox* SpinEdit33;
  QPushButton* TntButton1;

 private:
  void TimerChanged();
};

void RegisterConfigPlaylistForm();
