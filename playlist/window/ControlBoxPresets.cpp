// The control box's equaliser presets: one key per preset below "EqulizerList", holding the ten
// band values "0" .. "9".
#include <QStringList>
#include "controls/ImageSlider.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/EqualizerPresets.h"
#include "foundation/settings/SettingsStore.h"
#include "playlist/window/ControlBoxForm.h"

void TControlBoxForm::PresetDropDown() {
  QStringList names;
  {
    TStoreKeyBlock key(EqualizerPresetListKey(), false);
    if (key.Open()) SettingsStore->GetKeyNames(names);
  }
  const QString text = ComboBox4->currentText();
  ComboBox4->clear();
  ComboBox4->addItems(names);
  ComboBox4->setEditText(text);
}

void TControlBoxForm::PresetSelected(const QString& name) {
  if (!IsEqualizerPresetName(name)) return;
  int values[10] = {};
  {
    TStoreKeyBlock key(EqualizerPresetListKey() + u'\\' + name, false);
    if (!key.Open()) return;
    for (int i = 0; i < 10; ++i) {
      std::int32_t v = 0;
      values[i] = SettingsStore->TryReadInteger(QString::number(i), v) ? v : 0;
    }
  }
  // The sliders' change events apply the bands.
  for (int i = 0; i < 10; ++i) Bands[std::size_t(i)]->SetValue(values[i]);
}

void TControlBoxForm::SavePreset() {
  const QString name = ComboBox4->currentText();
  if (!IsEqualizerPresetName(name)) return;
  TStoreKeyBlock key(EqualizerPresetListKey() + u'\\' + name, true);
  if (!key.Open()) return;
  for (int i = 0; i < 10; ++i) SettingsStore->WriteInteger(QString::number(i), Bands[std::size_t(i)]->Value());
}

void TControlBoxForm::DeletePreset() {
  const QString name = ComboBox4->currentText();
  if (!IsEqualizerPresetName(name)) return;
  TStoreKeyBlock key(EqualizerPresetListKey(), false);
  if (key.Open() && SettingsStore->KeyExists(name)) SettingsStore->DeleteKey(name);
}
