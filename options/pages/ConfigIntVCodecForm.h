#pragma once
// Page 12, "내장 비디오 코덱": the decoder family, the player's own decoder binding per video
// format, 47 further formats, and the decoder tuning held in memory.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

constexpr int IntVideoBindings = 7;
constexpr int IntVideoRestFormats = 47;

class TConfigIntVCodecForm : public TRowsConfigForm {
 public:
  TConfigIntVCodecForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  // The family's effect on the page (0 LAV, 1 own decoders, 2 all off).
  void ApplyFamily(int tag);
  void DefaultsClick();
  // "전체 선택" (1) or "전체 해제" (0): every list to that index, every format (un)checked.
  void SelectAll(int tag);
  void TuningDefaultsClick();
  void LAVSettingsClick();

  QRadioButton *rbLAV, *rbZuv, *rbDisable;
  QPushButton* BtnLAVSet;
  // H.264, DivX, MPEG, WMV, Real Video, Theora, VP6.
  QComboBox* Bindings[IntVideoBindings];
  QPushButton *Button63, *Button64, *Button65, *TntButton1, *TntButton2, *TntButton3, *Button81;
  QListWidget* ListViewRest;
  QComboBox *ComboBox15, *ComboBox17, *ComboBox16;
  QCheckBox* CheckBox226;
  QCheckBox* Workarounds[9];
  QCheckBox *TntCheckBox2, *TntCheckBox3;
  QRadioButton* Deinterlace[4];

 protected:
  void showEvent(QShowEvent* event) override;
};

void RegisterConfigIntVCodecForm();
