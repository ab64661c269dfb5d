#pragma once
// Page 45, "동적 압축/자동 볼륨 조절": the dynamic compressor, the automatic volume and the bass
// and treble enhancers, at once.
#include <vector>
#include "options/RowsPage.h"

class QComboBox;

class TConfigNormalizerForm : public TRowsConfigForm {
 public:
  TConfigNormalizerForm(QWidget* owner, TConfigHost* host);
  // The gain and smoothness controls and the two boxes serve the first algorithm only.
  void AlgorithmRule();

  QComboBox* ComboBox14;

 private:
  std::vector<QWidget*> FFirstAlgorithmOnly;
};

void RegisterConfigNormalizerForm();
