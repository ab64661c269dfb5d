#pragma once
// Page 445, "리샘플러/출력": the audio transform's resampler, sample width and speaker layout, at
// once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QComboBox;

class TConfigResampleForm : public TBaseConfigForm {
 public:
  TConfigResampleForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QComboBox *TntComboBox3, *TntComboBox4;

 private:
  TOptionRows FRows;
};

void RegisterConfigResampleForm();
