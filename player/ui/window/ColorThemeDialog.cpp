/*
 * Edits one set of colour theme values live: two radio buttons choose the mode and five spin boxes
 * hold the numbers. A user's edit goes through changed(), which reads the whole set back with
 * Values() and hands it to OnChange, while SetValues() fills the controls with that path shut. OK
 * and Cancel only end the dialog with a result; neither sends nor restores any values.
 */
#include "player/ui/window/ColorThemeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>

TAdjColorThemeForm::TAdjColorThemeForm(QWidget* parent) : TModalDialog(parent) {
  setObjectName(QStringLiteral("AdjColorThemeForm"));
  setWindowTitle(QStringLiteral("Rerudoza"));
  auto* form = new QFormLayout(this);
  FRgb = new QRadioButton(QStringLiteral("RGB"), this);
  FYuv = new QRadioButton(QStringLiteral("YUV"), this);
  FRgb->setObjectName(QStringLiteral("RadioButton1"));
  FYuv->setObjectName(QStringLiteral("RadioButton2"));
  form->addRow(FRgb, FYuv);
  static const char* const labels[5] = {"Hue", "Sat", "R", "G", "B"};
  static const int ranges[5][2] = {{-180, 180}, {0, 255}, {-255, 255}, {-255, 255}, {-255, 255}};
  // Box i takes labels[i] and ranges[i]; SetValues() and Values() rely on the same order, so a
  // reordering must be made in all of them.
  for (std::size_t i = 0; i < FEdits.size(); ++i) {
    FEdits[i] = new QSpinBox(this);
    FEdits[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    FEdits[i]->setRange(ranges[i][0], ranges[i][1]);
    form->addRow(QString::fromLatin1(labels[i]), FEdits[i]);
    connect(FEdits[i], &QSpinBox::valueChanged, this, [this] { changed(); });
  }
  // One connection covers both buttons: they exclude each other, so choosing either one toggles
  // FRgb exactly once.
  connect(FRgb, &QRadioButton::toggled, this, [this] { changed(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void TAdjColorThemeForm::SetValues(const TColorThemeValues& v) {
  // Each setter below can emit a change signal; without the flag OnChange would receive sets that
  // mix old and new values.
  FFilling = true;
  (v.HueMode ? FYuv : FRgb)->setChecked(true);
  const int values[5] = {v.Hue, v.Sat, v.Red, v.Green, v.Blue};
  // setValue() clamps to the box's range: a Sat of 300 is held, and later returned by Values(), as
  // 255.
  for (std::size_t i = 0; i < FEdits.size(); ++i) FEdits[i]->setValue(values[i]);
  FFilling = false;
}

TColorThemeValues TAdjColorThemeForm::Values() const {
  return {FYuv->isChecked(), FEdits[0]->value(), FEdits[1]->value(), FEdits[2]->value(), FEdits[3]->value(),
          FEdits[4]->value()};
}

void TAdjColorThemeForm::changed() {
  if (!FFilling && OnChange) OnChange(Values());
}
