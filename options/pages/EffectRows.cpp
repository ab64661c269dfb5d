#include "options/pages/EffectRows.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

QCheckBox* TEffectRows::Box(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption, const char* option) {
  QCheckBox* box = PageCheckBox(parent, layout, name, caption);
  FRows.Check(QString::fromLatin1(option), box, TRowApply::InMemory);
  return box;
}

TPageBar TEffectRows::Bar(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format,
                          const char* option, int low, int high, const char* button, int def, double divider,
                          std::function<void(int)> set) {
  const TPageBar row = PageBarRow(parent, layout, bar, label, format, low, high, button, u"기본", def);
  QLabel* l = row.label;
  QSlider* s = row.bar;
  FRows.Number(QString::fromLatin1(option), s, set ? TRowApply::StoredOnly : TRowApply::InMemory, [l, divider, set](int value) {
    ShowFormatted(l, value / divider);
    if (set) set(value);
  });
  FRows.Custom(l, [l, s, divider] { ShowFormatted(l, s->value() / divider); }, [] {});
  return row;
}

std::vector<QRadioButton*> TEffectRows::Radios(QWidget* parent, QLayout* layout, const char* option,
                                               std::initializer_list<std::pair<const char*, const char16_t*>> buttons,
                                               int designChoice) {
  std::vector<QRadioButton*> made;
  for (const auto& [name, caption] : buttons) made.push_back(PageRadio(parent, layout, name, caption));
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
