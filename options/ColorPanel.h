#pragma once
// A colour swatch of an option page: it shows a colour value (red in the low byte) and the page
// opens the colour chooser when it is clicked.
#include <QPushButton>
#include "foundation/misc/ZuvMisc.h"

class TColorPanel : public QPushButton {
 public:
  TColorPanel(QWidget* parent, const char* name);
  TColor Color() const { return FColor; }
  void SetColor(TColor colour);
  // The chooser opened on the panel's colour; the panel takes a confirmed colour. True when the
  // user confirmed.
  bool Choose();

 private:
  TColor FColor = 0;
};
