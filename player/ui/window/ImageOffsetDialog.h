#pragma once
// The video margin dialog: four margins in percent, two in pixels, the bottom margin only with a
// subtitle, the picture's extension or crop ratio, and the picture's place inside the margins.
#include "platform/vcl/ModalDialog.h"
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

struct TImageOffsetValues {
  // Top, left, right, bottom (percent), top and bottom (pixels).
  std::array<int, 6> Margins{};
  bool NoMarginCaption = true;
  int ExtendMode = 0, MarginPos = 50;
};

class TImageOffsetForm : public TModalDialog<TImageOffsetForm> {
 public:
  // ratios: the extension list's items after "no extension" (two per user ratio).
  TImageOffsetForm(QWidget* owner, const QStringList& ratios);
  void SetValues(const TImageOffsetValues& values);
  TImageOffsetValues Values() const;
  // The position track bar acts at once; Apply writes and lays the video out.
  std::function<void(int)> OnMarginPos;
  std::function<void(const TImageOffsetValues&)> OnApply;

 private:
  std::array<QSpinBox*, 6> FEdits{};
  QCheckBox* FNoMarginCaption;
  QComboBox* FExtend;
  QSlider* FPos;
};
