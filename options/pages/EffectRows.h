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
class TLevelSlider;

class TEffectRows {
 public:
  explicit TEffectRows(TOptionRows& rows) : FRows(rows) {}
  // memoryDefault: a missing value shows what is in memory instead of the table's default.
  QCheckBox* Box(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption, const char* option,
                 bool memoryDefault = false);
  // divider: the label shows the position divided by it. set: a value held outside the option
  // table (the row is then stored only and set passes the value on).
  TPageBar Bar(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, const char* option,
               int low, int high, const char* button, int def, double divider = 1, std::function<void(int)> set = {},
               bool memoryDefault = false);
  struct TBarSpec {
    const char *bar, *label;
    const char16_t* format;
    const char* option;
    int low, high;
    const char* button;
    int def;
    double divider = 1;
  };
  // A bar row for each, in memory at once.
  std::vector<TPageBar> Bars(QWidget* parent, QVBoxLayout* layout, std::initializer_list<TBarSpec> specs, bool memoryDefault = false);
  // A two-thumb slider under its label (label nil: none), with its "기본" button setting both
  // values; both reach memory together whichever thumb moves.
  TLevelSlider* Level(QWidget* parent, QVBoxLayout* layout, const char* name, const char* label, const char16_t* format,
                      const char* button, const char* first, const char* second, int low, int high, int def1, int def2);
  // Buttons standing for the values 0, 1, ...; a save with none selected writes nothing. A
  // stored value no button stands for leaves the design-time choice.
  std::vector<QRadioButton*> Radios(QWidget* parent, QLayout* layout, const char* option,
                                    std::initializer_list<std::pair<const char*, const char16_t*>> buttons, int designChoice = 0);
  QComboBox* Combo(QWidget* parent, QFormLayout* layout, const char* name, const char16_t* label, const char* option,
                   std::initializer_list<const char16_t*> items, std::function<void(int)> set = {});

 private:
  TOptionRows& FRows;
};
