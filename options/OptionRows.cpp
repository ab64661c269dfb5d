#include "options/OptionRows.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVariant>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/OptionPage.h"

namespace {

TOptionValue DefaultOf(const QString& option) {
  int element = 0;
  const TOptionInfo* info = FindOption(option, &element);
  return info ? OptionDefault(*info) : TOptionValue{};
}

bool StoredBool(const QString& option) {
  const TOptionValue def = DefaultOf(option);
  return ReadOptionBool(option, std::holds_alternative<bool>(def) && std::get<bool>(def));
}

int StoredInt(const QString& option) {
  const TOptionValue def = DefaultOf(option);
  return ReadOptionInteger(option, std::holds_alternative<std::int32_t>(def) ? std::get<std::int32_t>(def) : 0);
}

QString StoredText(const QString& option) {
  const TOptionValue def = DefaultOf(option);
  return ReadOptionString(option, std::holds_alternative<QString>(def) ? std::get<QString>(def) : QString());
}

// The value in memory; the type's empty value when nothing holds the option.
template <class T>
T MemoryValue(const QString& option) {
  const TOptionValue v = GetNamedOption(option);
  return std::holds_alternative<T>(v) ? std::get<T>(v) : T{};
}

}  // namespace

void TOptionRows::SetInMemory(const QString& option, TRowApply apply, const QVariant& value) {
  if (apply == TRowApply::StoredOnly) return;
  if (value.typeId() == QMetaType::Bool) SetNamedOption(option, value.toBool());
  else if (value.typeId() == QMetaType::Int) SetNamedOption(option, std::int32_t(value.toInt()));
  else SetNamedOption(option, value.toString());
}

void TOptionRows::Check(const QString& option, QCheckBox* box, TRowApply apply, std::function<void(bool)> after) {
  QObject::connect(box, &QCheckBox::toggled, box, [=, this](bool on) {
    SetInMemory(option, apply, on);
    if (after) after(on);
  });
  FRows.push_back({option, box,
                   [=] {
                     box->setChecked(apply == TRowApply::MemoryOnly ? MemoryValue<bool>(option) : StoredBool(option));
                   },
                   [=] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteBool(option, box->isChecked());
                   }});
}

void TOptionRows::Check(const QString& option, QCheckBox* box, bool outsideDefault) {
  FRows.push_back({option, box,
                   [=] {
                     box->setChecked(ReadOptionBool(option, outsideDefault));
                   },
                   [=] { SettingsStore->WriteBool(option, box->isChecked()); }});
}

void TOptionRows::Text(const QString& option, QLineEdit* edit, const QString& outsideDefault) {
  FRows.push_back({option, edit,
                   [=] { edit->setText(ReadOptionString(option, outsideDefault)); },
                   [=] { SettingsStore->WriteString(option, edit->text()); }});
}

void TOptionRows::Index(const QString& option, QComboBox* box, TRowApply apply, std::function<void(int)> after, int pageDefault) {
  QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [=, this](int index) {
    SetInMemory(option, apply, index);
    if (after) after(index);
  });
  // A stored index outside the list shows the first item, and that is what is saved.
  FRows.push_back({option, box,
                   [=] {
                     const int index = apply == TRowApply::MemoryOnly ? MemoryValue<std::int32_t>(option)
                                       : pageDefault >= 0                 ? ReadOptionInteger(option, pageDefault)
                                                                          : StoredInt(option);
                     box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
                   },
                   [=] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteInteger(option, std::max(0, box->currentIndex()));
                   }});
}

void TOptionRows::Number(const QString& option, QSlider* slider, TRowApply apply, std::function<void(int)> after) {
  QObject::connect(slider, &QSlider::valueChanged, slider, [=, this](int value) {
    SetInMemory(option, apply, value);
    if (after) after(value);
  });
  FRows.push_back({option, slider, [=] { slider->setValue(StoredInt(option)); },
                   [=] { SettingsStore->WriteInteger(option, slider->value()); }});
}

void TOptionRows::Number(const QString& option, QSpinBox* box, TRowApply apply, std::function<void(int)> after) {
  QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), box, [=, this](int value) {
    SetInMemory(option, apply, value);
    if (after) after(value);
  });
  FRows.push_back({option, box, [=] { box->setValue(StoredInt(option)); },
                   [=] { SettingsStore->WriteInteger(option, box->value()); }});
}

void TOptionRows::Text(const QString& option, QLineEdit* edit, TRowApply apply, std::function<void(const QString&)> after) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [=, this](const QString& text) {
    SetInMemory(option, apply, text);
    if (after) after(text);
  });
  FRows.push_back({option, edit,
                   [=] { edit->setText(apply == TRowApply::MemoryOnly ? MemoryValue<QString>(option) : StoredText(option)); },
                   [=] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteString(option, edit->text());
                   }});
}

void TOptionRows::Load() {
  for (const TRow& row : FRows) row.load();
}

void TOptionRows::Save() {
  for (const TRow& row : FRows) row.save();
}
