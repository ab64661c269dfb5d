/*
 * Ties controls to options by keeping, for each row, one closure that loads the control and one
 * that saves it. Most row kinds also connect the control's change signal, which sets the value in
 * memory, then runs the row's own callback, then the page's after-change callback. Load and Save
 * run the closures in the order the rows were added. The closures hold this and the control
 * pointers, so the object must stay at its address and both must live as long as the rows are
 * used. Option names are completed with the suffix when a closure runs, not when the row is added.
 */
#include "options/OptionRows.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVariant>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ColorPanel.h"
#include "options/OptionPage.h"

namespace {

// The defaults of values the program reads outside the option table, by lower-case name.
QHash<QString, TOptionValue>& OutsideDefaults() {
  static QHash<QString, TOptionValue> defaults;
  return defaults;
}

// An outside default wins over the table's, and its name is matched without regard to case. A name
// found in neither gives an empty value, which the readers below turn into false, 0 or an empty
// text.
TOptionValue OptionDefaultOf(const QString& option) {
  if (const auto it = OutsideDefaults().constFind(option.toLower()); it != OutsideDefaults().cend()) return *it;
  int element = 0;
  const TOptionInfo* info = FindOption(option, &element);
  return info ? OptionDefault(*info) : TOptionValue{};
}

// The default counts only when it is itself a Boolean: an integer default of 1 gives false here,
// not true.
bool StoredBool(const QString& option) {
  const TOptionValue def = OptionDefaultOf(option);
  return ReadOptionBool(option, std::holds_alternative<bool>(def) && std::get<bool>(def));
}

int StoredInt(const QString& option) {
  const TOptionValue def = OptionDefaultOf(option);
  return ReadOptionInteger(option, std::holds_alternative<std::int32_t>(def) ? std::get<std::int32_t>(def) : 0);
}

// The value in memory; the type's empty value when nothing holds the option.
template <class T>
T MemoryValue(const QString& option) {
  // A value of another type counts as missing too: a double in memory asked for as an integer
  // gives 0.
  const TOptionValue v = GetNamedOption(option);
  return std::holds_alternative<T>(v) ? std::get<T>(v) : T{};
}

// A Boolean option shown as a choice of two: index 1 stands for true.
bool IsBoolean(const QString& option) { return std::holds_alternative<bool>(OptionDefaultOf(option)); }

// The type of the option's default, not that of the stored value, decides how it is read; a
// Boolean true becomes index 1.
int StoredIndex(const QString& option, TRowApply apply) {
  if (IsBoolean(option)) return apply == TRowApply::MemoryOnly ? MemoryValue<bool>(option) : StoredBool(option);
  return apply == TRowApply::MemoryOnly ? MemoryValue<std::int32_t>(option) : StoredInt(option);
}

// The type put into the variant matters, as SetInMemory picks the option's type from it. For a
// Boolean option any index but 0 is true.
QVariant IndexValue(const QString& option, int index) { return IsBoolean(option) ? QVariant(index != 0) : QVariant(index); }

// Writes the same type that StoredIndex reads; the two have to change together.
void WriteIndex(const QString& option, int index) {
  if (IsBoolean(option)) SettingsStore->WriteBool(option, index != 0);
  else SettingsStore->WriteInteger(option, index);
}

// With memoryDefault the value in memory stands in for a missing one, and the defaults are not
// consulted.
QString StoredText(const QString& option, bool memoryDefault = false) {
  if (memoryDefault) return ReadOptionString(option, MemoryValue<QString>(option));
  const TOptionValue def = OptionDefaultOf(option);
  return ReadOptionString(option, std::holds_alternative<QString>(def) ? std::get<QString>(def) : QString());
}

}  // namespace

TOptionValue TOptionRows::DefaultOf(const QString& option) { return OptionDefaultOf(option); }

// Shared by all pages, and a later call for the same name replaces the earlier value. The value's
// type counts as well: a Boolean one makes Index and Choice rows treat the option as Boolean.
void TOptionRows::OutsideDefault(const QString& option, const TOptionValue& value) { OutsideDefaults()[option.toLower()] = value; }

void TOptionRows::SetInMemory(const QString& option, TRowApply apply, const QVariant& value) {
  if (apply == TRowApply::StoredOnly) return;
  // Whatever is not a Boolean, an integer or a double is set as text, so callers must pass a
  // variant of the option's own type.
  if (value.typeId() == QMetaType::Bool) SetNamedOption(option, value.toBool());
  else if (value.typeId() == QMetaType::Int) SetNamedOption(option, std::int32_t(value.toInt()));
  else if (value.typeId() == QMetaType::Double) SetNamedOption(option, value.toDouble());
  else SetNamedOption(option, value.toString());
}

void TOptionRows::Check(const QString& option, QAbstractButton* box, TRowApply apply, std::function<void(bool)> after,
                        bool memoryDefault) {
  // toggled also fires when the load changes the box, so the callbacks run then too, but not when
  // the box already had the loaded state. FAfterChange is copied here, so a later SetAfterChange
  // does not reach this row. With the box as context the connection ends when the box is
  // destroyed.
  QObject::connect(box, &QAbstractButton::toggled, box, [=, this, change = FAfterChange](bool on) {
    SetInMemory(Name(option), apply, on);
    if (after) after(on);
    if (change) change();
  });
  FRows.push_back({option, box,
                   [=, this] {
                     const QString name = Name(option);
                     // MemoryOnly comes first, so memoryDefault has no effect on such a row.
                     box->setChecked(apply == TRowApply::MemoryOnly ? MemoryValue<bool>(name)
                                     : memoryDefault               ? ReadOptionBool(name, MemoryValue<bool>(name))
                                                                   : StoredBool(name));
                   },
                   [=, this] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteBool(Name(option), box->isChecked());
                   }});
}

void TOptionRows::Check(const QString& option, QAbstractButton* box, bool outsideDefault) {
  // No signal is connected: a change reaches the store only with the save, and no callback runs.
  FRows.push_back({option, box, [=, this] { box->setChecked(ReadOptionBool(Name(option), outsideDefault)); },
                   [=, this] { SettingsStore->WriteBool(Name(option), box->isChecked()); }});
}

void TOptionRows::Text(const QString& option, QLineEdit* edit, const QString& outsideDefault) {
  FRows.push_back({option, edit, [=, this] { edit->setText(ReadOptionString(Name(option), outsideDefault)); },
                   [=, this] { SettingsStore->WriteString(Name(option), edit->text()); }});
}

void TOptionRows::Index(const QString& option, QComboBox* box, TRowApply apply, std::function<void(int)> after, int pageDefault) {
  // activated comes only from the user, so setting the index in the load below neither writes
  // memory nor runs the callbacks.
  QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [=, this, change = FAfterChange](int index) {
    SetInMemory(Name(option), apply, IndexValue(Name(option), index));
    if (after) after(index);
    if (change) change();
  });
  // A stored index outside the list shows the first item, and that is what is saved.
  FRows.push_back({option, box,
                   [=, this] {
                     const QString name = Name(option);
                     // With pageDefault 2 a missing value shows the third item; a MemoryOnly row
                     // ignores pageDefault.
                     const int index = pageDefault >= 0 && apply != TRowApply::MemoryOnly ? ReadOptionInteger(name, pageDefault)
                                                                                           : StoredIndex(name, apply);
                     // In a list of 3 a stored 5 shows item 0. The list must be filled before the
                     // load, or valid indexes are lost this way too.
                     box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
                   },
                   [=, this] {
                     // An empty list has index -1 and is saved as 0.
                     if (apply != TRowApply::MemoryOnly) WriteIndex(Name(option), std::max(0, box->currentIndex()));
                   }});
}

void TOptionRows::Choice(const QString& option, std::vector<QAbstractButton*> buttons, TRowApply apply,
                         std::function<void(int)> after, bool keepWhenNone) {
  for (int tag = 0; tag < int(buttons.size()); ++tag) {
    QObject::connect(buttons[tag], &QAbstractButton::toggled, buttons[tag], [=, this, change = FAfterChange](bool on) {
      // A change of choice toggles two buttons, one off and one on; only the one going on sets the
      // option, so the callbacks run once.
      if (!on) return;
      SetInMemory(Name(option), apply, IndexValue(Name(option), tag));
      if (after) after(tag);
      if (change) change();
    });
  }
  QWidget* first = buttons.empty() ? nullptr : buttons.front();
  FRows.push_back({option, first,
                   [=, this] {
                     const int tag = StoredIndex(Name(option), apply);
                     if (tag >= 0 && tag < int(buttons.size())) buttons[tag]->setChecked(true);
                   },
                   [=, this] {
                     if (apply == TRowApply::MemoryOnly) return;
                     int tag = -1;
                     // If several buttons are checked, the last one wins.
                     for (int i = 0; i < int(buttons.size()); ++i)
                       if (buttons[i]->isChecked()) tag = i;
                     // Here tag is still -1 when nothing is selected: either the stored value
                     // stays, or the next line writes 0.
                     if (tag < 0 && keepWhenNone) return;
                     WriteIndex(Name(option), std::max(tag, 0));
                   }});
}

void TOptionRows::Custom(QWidget* control, std::function<void()> load, std::function<void()> save) {
  // The row has no option name and no change handler; setting memory and reporting changes is up
  // to the page.
  FRows.push_back({QString(), control, std::move(load), std::move(save)});
}

void TOptionRows::Number(const QString& option, QSlider* slider, TRowApply apply, std::function<void(int)> after,
                         bool memoryDefault) {
  QObject::connect(slider, &QSlider::valueChanged, slider, [=, this, change = FAfterChange](int value) {
    SetInMemory(Name(option), apply, value);
    if (after) after(value);
    if (change) change();
  });
  FRows.push_back({option, slider,
                   [=, this] {
                     const QString name = Name(option);
                     // The slider clamps to its range, which must be set before the load: with a
                     // range of 0 to 100 a stored 150 shows as 100, and the save then writes 100.
                     slider->setValue(memoryDefault ? ReadOptionInteger(name, MemoryValue<std::int32_t>(name)) : StoredInt(name));
                   },
                   [=, this] { SettingsStore->WriteInteger(Name(option), slider->value()); }});
}

void TOptionRows::Number(const QString& option, QSpinBox* box, TRowApply apply, std::function<void(int)> after) {
  QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), box, [=, this, change = FAfterChange](int value) {
    SetInMemory(Name(option), apply, value);
    if (after) after(value);
    if (change) change();
  });
  // The box clamps to its range as the slider does, so the range has to be set first here too.
  FRows.push_back({option, box, [=, this] { box->setValue(StoredInt(Name(option))); },
                   [=, this] { SettingsStore->WriteInteger(Name(option), box->value()); }});
}

void TOptionRows::Text(const QString& option, QLineEdit* edit, TRowApply apply, std::function<void(const QString&)> after) {
  // textChanged fires for each edit and for the load's setText, so memory follows the text while
  // it is being typed.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [=, this, change = FAfterChange](const QString& text) {
    SetInMemory(Name(option), apply, text);
    if (after) after(text);
    if (change) change();
  });
  FRows.push_back({option, edit,
                   [=, this] {
                     const QString name = Name(option);
                     edit->setText(apply == TRowApply::MemoryOnly ? MemoryValue<QString>(name) : StoredText(name));
                   },
                   [=, this] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteString(Name(option), edit->text());
                   }});
}

void TOptionRows::Text(const QString& option, QComboBox* box, TRowApply apply, std::function<void(const QString&)> after,
                       bool memoryDefault) {
  QObject::connect(box, &QComboBox::currentTextChanged, box, [=, this, change = FAfterChange](const QString& text) {
    SetInMemory(Name(option), apply, text);
    if (after) after(text);
    if (change) change();
  });
  FRows.push_back({option, box,
                   [=, this] {
                     const QString name = Name(option);
                     const QString text = apply == TRowApply::MemoryOnly ? MemoryValue<QString>(name) : StoredText(name, memoryDefault);
                     // An editable list takes any text, while a fixed one can only select an item
                     // it has.
                     if (box->isEditable()) {
                       box->setCurrentText(text);
                       return;
                     }
                     const int index = box->findText(text);
                     // A text that is not in the list leaves the current item selected, and the
                     // save then writes that item's text over the stored one.
                     if (index >= 0) box->setCurrentIndex(index);
                   },
                   [=, this] {
                     if (apply != TRowApply::MemoryOnly) SettingsStore->WriteString(Name(option), box->currentText());
                   }});
}

void TOptionRows::Colour(const QString& option, TColorPanel* panel) {
  // The colour is kept as a 32-bit integer and cast back on load.
  FRows.push_back({option, panel, [=, this] { panel->SetColor(TColor(StoredInt(Name(option)))); },
                   [=, this] { SettingsStore->WriteInteger(Name(option), std::int32_t(panel->Color())); }});
}

void TOptionRows::Load() {
  // A callback run by one row may alter the control of a later row, whose own load then sets it
  // again, so the order of adding matters. Callbacks must not add rows here, as that could
  // invalidate the loop.
  for (const TRow& row : FRows) row.load();
}

void TOptionRows::Save() {
  // Names use the suffix in force now: after a change from "_1" to "_2" the controls are written
  // to the "_2" options, so save before switching. When two rows share an option, the later one's
  // value remains.
  for (const TRow& row : FRows) row.save();
}
