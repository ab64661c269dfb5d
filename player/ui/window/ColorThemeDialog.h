#pragma once
// The user-defined colour theme: the mode (channel offsets or hue and saturation) and its five
// numbers, applied live while the dialog is open.
#include <QDialog>
#include <array>
#include <functional>

class QRadioButton;
class QSpinBox;

struct TColorThemeValues {
  bool HueMode = true;
  int Hue = 0, Sat = 64, Red = 0, Green = 0, Blue = 0;
};

class TAdjColorThemeForm : public QDialog {
 public:
  explicit TAdjColorThemeForm(QWidget* parent);
  void SetValues(const TColorThemeValues& values);
  TColorThemeValues Values() const;
  // Runs whenever a value changes.
  std::function<void(const TColorThemeValues&)> OnChange;
  // 1 for OK, 2 for Cancel.
  int ShowModal();
  // Answers the dialog instead of the user (tests); nullptr asks the user again.
  using TModalHandler = std::function<int(TAdjColorThemeForm&)>;
  static void SetModalHandler(TModalHandler handler);

 private:
  void changed();
  QRadioButton* FRgb;
  QRadioButton* FYuv;
  std::array<QSpinBox*, 5> FEdits{};
  bool FFilling = false;
};
