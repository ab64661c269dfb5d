#pragma once
// The user-defined colour theme: the mode (channel offsets or hue and saturation) and its five
// numbers, applied live while the dialog is open.
#include "platform/vcl/ModalDialog.h"
#include <array>
#include <functional>

class QRadioButton;
class QSpinBox;

struct TColorThemeValues {
  bool HueMode = true;
  int Hue = 0, Sat = 64, Red = 0, Green = 0, Blue = 0;
};

class TAdjColorThemeForm : public TModalDialog<TAdjColorThemeForm> {
 public:
  explicit TAdjColorThemeForm(QWidget* parent);
  void SetValues(const TColorThemeValues& values);
  TColorThemeValues Values() const;
  // Runs whenever a value changes.
  std::function<void(const TColorThemeValues&)> OnChange;

 private:
  void changed();
  QRadioButton* FRgb;
  QRadioButton* FYuv;
  std::array<QSpinBox*, 5> FEdits{};
  bool FFilling = false;
};
