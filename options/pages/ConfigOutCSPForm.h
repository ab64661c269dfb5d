#pragma once
// Page 31, "출력 컬러 스페이스": the colour spaces the video transform offers, and three picture
// conversion switches the running transform follows at once.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QCheckBox;

class TConfigOutCSPForm : public TBaseConfigForm {
 public:
  TConfigOutCSPForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;

  QCheckBox* Boxes[18];

 private:
  TOptionRows FRows;
};

void RegisterConfigOutCSPForm();
