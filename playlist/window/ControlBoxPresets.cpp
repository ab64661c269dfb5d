// The control box's equaliser presets: one key per preset below "EqulizerList", holding the ten
// band values "0" .. "9".
#include <QStringList>
#include "controls/ImageSlider.h"
#include "foundation/settings/EqualizerPresets.h"
#include "playlist/window/ControlBoxForm.h"

void TControlBoxForm::PresetDropDown() {
  const QStringList names = EqualizerPresetNames();
  const QString text = ComboBox4->currentText();
  ComboBox4->clear();
  ComboBox4->addItems(names);
  ComboBox4->setEditText(text);
}

void TControlBoxForm::PresetSelected(const QString& name) {
  int values[10] = {};
  if (!ReadEqualizerPreset(name, values)) return;
  // The sliders' change events apply the bands.
  for (int i = 0; i < 10; ++i) Bands[std::size_t(i)]->SetValue(values[i]);
}

void TControlBoxForm::SavePreset() {
  int values[10];
  for (int i = 0; i < 10; ++i) values[i] = Bands[std::size_t(i)]->Value();
  WriteEqualizerPreset(ComboBox4->currentText(), values);
}

void TControlBoxForm::DeletePreset() {
  DeleteEqualizerPreset(ComboBox4->currentText());
}
