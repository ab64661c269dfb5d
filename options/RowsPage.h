#pragma once
// A page made of option rows: it loads them from its source key and saves them into its
// destination key; a page with more to read or write overrides both and uses FRows itself.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class TRowsConfigForm : public TBaseConfigForm {
 public:
  TRowsConfigForm(QWidget* owner, TConfigHost* host, const QString& formName)
      : TBaseConfigForm(owner, host, formName), FRows(this) {}
  void LoadOption() override;
  void SaveOption() override;

 protected:
  TOptionRows FRows;
};
