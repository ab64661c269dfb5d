#pragma once
// Page 15, "내장 오디오 코덱": the decoder family, which formats the player's own audio decoder
// takes and with which library, the speaker layout per source format and the output format.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

constexpr int IntAudioCodecBoxes = 28;

class TConfigIntACodecForm : public TRowsConfigForm {
 public:
  TConfigIntACodecForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void ApplyFamily(int tag);
  void DefaultsClick();
  void SelectAllClick();
  void ClearAllClick();
  void LAVSettingsClick();
  // "..." of a speaker layout: 0 AC-3, 1 DTS, 2 the other formats.
  void SpeakerSettingsClick(int tag);

  QRadioButton *rbLAV, *rbZuv, *rbDisable;
  QPushButton *BtnLAVSet, *Button67, *Button66, *Button68;
  // The format boxes by name ("CheckBox162", ...).
  QCheckBox* Box(const char* name) const;
  QCheckBox* CodecBoxes[IntAudioCodecBoxes];
  QComboBox *ComboBox10, *ComboBox20, *ComboBox14;
  QPushButton* SpeakerButtons[3];
  QRadioButton* OutputModes[3];
  QComboBox *TntComboBox1, *ComboBox2;
  QCheckBox *TntCheckBox8, *TntCheckBox9;

 private:
  bool FLayoutsCopied = false;
};

void RegisterConfigIntACodecForm();
