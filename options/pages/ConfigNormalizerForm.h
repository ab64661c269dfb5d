#pragma once
// Page 45, "동적 압축/자동 볼륨 조절": the dynamic compressor, the automatic volume and the bass
// and treble enhancers, at once.
#include <vector>
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QComboBox;

class TConfigNormalizerForm : public TBaseConfigForm {
 public:
  TConfigNormalizerForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // The gain and smoothness controls and the two boxes serve the first algorithm only.
  void AlgorithmRule();

  QComboBox* ComboBox14;

 private:
  TOptionRows FRows;
  std::vector<QWidget*> FFirstAlgorithmOnly;
};

void RegisterConfigNormalizerForm();
