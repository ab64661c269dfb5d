#pragma once
// Page 34, "크기 조절": when the transform resizes the picture, to what size and with which scaler.
// The scaler's values reach the running transform at once; the rest its next start.
#include "options/RowsPage.h"

class QComboBox;
class QLineEdit;
class QSlider;

class TConfigResizeForm : public TRowsConfigForm {
 public:
  TConfigResizeForm(QWidget* owner, TConfigHost* host);
  // The method's bars and its own parameter on the shared bar.
  void ComboBox7Change();

  QComboBox* ComboBox7;
  QSlider *TrackBar53, *TrackBar49, *TrackBar50, *TrackBar51, *TrackBar52, *TrackBar63, *TrackBar64;
  QLineEdit *Edit1, *Edit2, *Edit3;
};

void RegisterConfigResizeForm();
