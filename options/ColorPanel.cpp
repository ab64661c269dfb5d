/*
 * Keeps the stored colour value and the painted button in step by passing each change through
 * SetColor.
 */
#include "options/ColorPanel.h"
#include "platform/vcl/ColorDialog.h"

TColorPanel::TColorPanel(QWidget* parent, const char* name) : QPushButton(parent) {
  setObjectName(QString::fromLatin1(name));
  setFixedSize(40, 20);
  SetColor(0);
}

void TColorPanel::SetColor(TColor colour) {
  FColor = colour;
  setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray").arg(ColorOfValue(colour).name()));
}

bool TColorPanel::Choose() {
  QColor colour = ColorOfValue(FColor);
  // A cancelled chooser leaves value and swatch as they were.
  if (!ChooseColor(window(), colour)) return false;
  SetColor(ValueOfColor(colour));
  return true;
}
