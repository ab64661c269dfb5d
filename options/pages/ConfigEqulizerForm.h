#pragma once
// Page 46, "이퀄라이저": the ten-band equaliser, edited live in memory, and the named presets
// shared by every option set.
#include "options/RowsPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;

class TConfigEqulizerForm : public TRowsConfigForm {
 public:
  TConfigEqulizerForm(QWidget* owner, TConfigHost* host);
  // The bars and the switch show the gains in memory (the control box edits them too).
  void ShowCurrentEqualizer();
  void TrackBar4Change(QSlider* moved);
  void ComboBox4DropDown();
  void ComboBox4Select(const QString& name);
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button62Click();

  QCheckBox* CheckBox49;
  QRadioButton *RadioButton99, *RadioButton32, *RadioButton100;
  QSlider* Bars[10];  // TrackBar4 .. TrackBar13: a position is the negative of its band's gain
  QComboBox* ComboBox4;
  QPushButton *Button6, *Button7, *Button8, *Button62;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool FBarsBeingSet = false;
};

void RegisterConfigEqulizerForm();
