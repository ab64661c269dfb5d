#pragma once
// The rows of the effect pages (picture and sound filters): each control reaches the program's
// value in memory as it changes, so the running filters follow at once; bars show their value in
// their label, also right after the page fills.
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>
#include "options/OptionRows.h"
#include "options/pages/PageControls.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLayout;
class QRadioButton;
class QVBoxLayout;

class TEffectRows {
 public:
  explicit TEffectRows(TOptionRows& rows) : FRows(rows) {}
  QCheckBox* Box(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption, const char* option);
  // divider: the label shows the position divided by it. set: a value held outside the option
  // table (the row is then stored only and set passes the value on).
  TPageBar Bar(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, const char* option,
               int low, int high, const char* button, int def, double divider = 1, std::function<void(int)> set = {});
  // Buttons standing for the values 0, 1, ...; a save with none selected writes nothing. A
  // stored value no button stands for leaves the design-time choice.
  std::vector<QRadioButton*> Radios(QWidget* parent, QLayout* layout, const char* option,
                                    std::initializer_list<std::pair<const char*, const char16_t*>> buttons, int designChoice = 0);
  QComboBox* Combo(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label, const char* option,
                   std::initializer_list<const char16_t*> items, std::function<void(int)> set = {});

 private:
  TOptionRows& FRows;
};
