/*
 * Builds a modal dialog with two whole-number fields, X and Y, which SetValues fills beforehand
 * and Value1 and Value2 read back.
 */
#include "player/ui/window/ScreenSizeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

TScreenUDAForm::TScreenUDAForm(QWidget* parent) : TModalDialog(parent) {
  setObjectName(QStringLiteral("ScreenUDAForm"));
  setWindowTitle(QStringLiteral("Rerudoza"));
  auto* form = new QFormLayout(this);
  FEdit1 = new QSpinBox(this);
  FEdit2 = new QSpinBox(this);
  // QSpinBox clamps to this range, so SetValues(0, 100000) leaves 1 and 99999, and the values read
  // back are never zero or negative.
  for (QSpinBox* e : {FEdit1, FEdit2}) e->setRange(1, 99999);
  FEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  FEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  form->addRow(QStringLiteral("X"), FEdit1);
  form->addRow(QStringLiteral("Y"), FEdit2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void TScreenUDAForm::SetValues(int width, int height) {
  FEdit1->setValue(width);
  FEdit2->setValue(height);
}

int TScreenUDAForm::Value1() const { return FEdit1->value(); }
int TScreenUDAForm::Value2() const { return FEdit2->value(); }
