#pragma once
// Page 445, "리샘플러/출력": the audio transform's resampler, sample width and speaker layout, at
// once.
#include "options/RowsPage.h"

class QComboBox;

class TConfigResampleForm : public TRowsConfigForm {
 public:
  TConfigResampleForm(QWidget* owner, TConfigHost* host);

  QComboBox *TntComboBox3, *TntComboBox4;
};

void RegisterConfigResampleForm();
