#pragma once
// Page 22, "플러그인 - DSP, Effect": what the plug-in pages below it are for.
#include "options/OptionPage.h"

class QLabel;

class TConfigPluginForm : public TBaseConfigForm {
 public:
  TConfigPluginForm(QWidget* owner, TConfigHost* host);
  QLabel* Label1;
};

void RegisterConfigPluginForm();
