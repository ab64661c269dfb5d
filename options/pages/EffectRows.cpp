/*
 * Creates the controls of the effect pages and registers each with the page's TOptionRows, which
 * then loads and saves them. Simple controls are registered as one option each; the two-thumb
 * slider has two options and brings its own load and save functions. A control with a setter of
 * its own is registered as stored only, and the setter passes on its changes; the others write to
 * the option in memory. The handlers capture widgets and values, not the helper, so a TEffectRows
 * object may go away once the page is built.
 */
#include "options/pages/EffectRows.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include "controls/ImageSlider.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"

QCheckBox* TEffectRows::Box(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption, const char* option,
                            bool memoryDefault) {
  QCheckBox* box = PageCheckBox(parent, layout, name, caption);
  FRows.Check(QString::fromLatin1(option), box, TRowApply::InMemory, {}, memoryDefault);
  return box;
}

TPageBar TEffectRows::Bar(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format,
                          const char* option, int low, int high, const char* button, int def, double divider,
                          std::function<void(int)> set, bool memoryDefault) {
  const TPageBar row = PageBarRow(parent, layout, bar, label, format, low, high, button, u"기본", def);
  QLabel* l = row.label;
  QSlider* s = row.bar;
  // With a setter, the option in memory is left alone and the setter alone carries the value on.
  FRows.Number(QString::fromLatin1(option), s, set ? TRowApply::StoredOnly : TRowApply::InMemory, [l, divider, set](int value) {
    // The divider is a double, so fractions survive: position 15 with divider 10 is shown as 1.5.
    ShowFormatted(l, value / divider);
    if (set) set(value);
  }, memoryDefault);
  // Writes the label when the page loads, because a bar already standing at the loaded value
  // reports no change. The save function is empty, as the number row stores the value.
  FRows.Custom(l, [l, s, divider] { ShowFormatted(l, s->value() / divider); }, [] {});
  return row;
}

std::vector<TPageBar> TEffectRows::Bars(QWidget* parent, QVBoxLayout* layout, std::initializer_list<TBarSpec> specs, bool memoryDefault) {
  std::vector<TPageBar> made;
  // The empty setter passed here means that bars made from a list go to the option in memory.
  for (const TBarSpec& b : specs)
    made.push_back(Bar(parent, layout, b.bar, b.label, b.format, b.option, b.low, b.high, b.button, b.def, b.divider, {}, memoryDefault));
  return made;
}

std::vector<QRadioButton*> TEffectRows::Radios(QWidget* parent, QLayout* layout, const char* option,
                                               std::initializer_list<std::pair<const char*, const char16_t*>> buttons,
                                               int designChoice) {
  std::vector<QRadioButton*> made;
  for (const auto& [name, caption] : buttons) made.push_back(PageRadio(parent, layout, name, caption));
  // The choice must be a valid index into the buttons, as it is not checked; an empty button list
  // would fail here too.
  made[size_t(designChoice)]->setChecked(true);
  FRows.Choice(QString::fromLatin1(option), {made.begin(), made.end()}, TRowApply::InMemory, {}, true);
  return made;
}

QComboBox* TEffectRows::Combo(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label, const char* option,
                              std::initializer_list<const char16_t*> items, std::function<void(int)> set) {
  QComboBox* box = PageComboBox(parent, layout, name, label, items);
  FRows.Index(QString::fromLatin1(option), box, set ? TRowApply::StoredOnly : TRowApply::InMemory, set);
  return box;
}

TLevelSlider* TEffectRows::Level(QWidget* parent, QVBoxLayout* layout, const char* name, const char* label, const char16_t* format,
                                 const char* button, const char* first, const char* second, int low, int high, int def1, int def2) {
  // The format is used only together with a label; without one, both are skipped here and below.
  QLabel* l = label ? PageFormatLabel(parent, label, format) : nullptr;
  if (l) layout->addWidget(l);
  auto* row = new QHBoxLayout;
  auto* slider = new TLevelSlider(parent);
  slider->setObjectName(QString::fromLatin1(name));
  slider->SetMinValue(low);
  slider->SetMaxValue(high);
  if (l) {
    slider->SetFormat(QString::fromUtf16(format));
    slider->SetLabel(l);
  }
  slider->setMinimumHeight(20);
  QPushButton* reset = PageButton(parent, button, u"기본");
  row->addWidget(slider, 1);
  row->addWidget(reset);
  layout->addLayout(row);
  const QString a = QString::fromLatin1(first), b = QString::fromLatin1(second);
  // The option names are captured by value because the handler outlives this method. Both values
  // are written on each change, so the pair in memory matches the thumbs.
  slider->OnChange = [a, b](TSlider* s) {
    auto* level = static_cast<TLevelSlider*>(s);
    SetNamedOption(a, std::int32_t(level->Value()));
    SetNamedOption(b, std::int32_t(level->Value2()));
  };
  // The slider is the connection's context object, so the connection ends when the slider is
  // destroyed.
  QObject::connect(reset, &QPushButton::clicked, slider, [slider, def1, def2] {
    slider->SetValue(def1);
    slider->SetValue2(def2);
  });
  FRows.Custom(
      slider,
      [slider, l, a, b, def1, def2] {
        if (l) slider->SetFormat(l->property("Format").toString());  // as the language file gives it
        // The reset values double as fallbacks: with 1 and 10000 given and nothing stored, the
        // thumbs are set to 1 and 10000.
        slider->SetValue(ReadOptionInteger(a, def1));
        slider->SetValue2(ReadOptionInteger(b, def2));
      },
      [slider, a, b] {
        SettingsStore->WriteInteger(a, slider->Value());
        SettingsStore->WriteInteger(b, slider->Value2());
      });
  return slider;
}
