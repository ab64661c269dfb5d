/*
 * Keeps a label in step with a slider: a change of value, label, format or divisor leads to
 * UpdateLabel, which writes the divided value through the format.
 */
#include "controls/StatusTrackBar.h"

#include <QLabel>
#include "foundation/language/MessageFormat.h"

TStatusTrackBar::TStatusTrackBar(QWidget* owner) : QSlider(Qt::Horizontal, owner) {
  setTickPosition(QSlider::TicksBelow);
  connect(this, &QSlider::valueChanged, this, [this] {
    if (OnChange) OnChange();
    UpdateLabel();
  });
}

void TStatusTrackBar::SetTntLabel(QLabel* value) {
  if (FLabel == value) return;
  FLabel = value;
  UpdateLabel();
}

void TStatusTrackBar::SetFormat(const QString& value) {
  if (FFormat == value) return;
  FFormat = value;
  UpdateLabel();
}

void TStatusTrackBar::SetDevider(double value) {
  if (FDevider == value) return;
  FDevider = value;
  UpdateLabel();
}

void TStatusTrackBar::UpdateLabel() {
  // The QPointer turns null when the label is destroyed. A position of 25 with divisor 10 shows
  // 2.5.
  if (FLabel) FLabel->setText(FormatMessageText(FFormat, value() / FDevider));
}
