#pragma once
// The about window: the product and its version, the version history and the terms (English
// or Korean by the language in use), links to the web and the update check.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "controls/XPPageCtrl.h"
#include <vector>
#include "platform/vcl/ModalDialog.h"

class TAboutForm : public TModalDialog<TAboutForm> {
 public:
  // languageIniName: the stored "LanguageIniName"; koreanSystem: the system language is Korean.
  TAboutForm(QWidget* owner, const QString& languageIniName, bool koreanSystem);
  // The English history and terms are shown (else the Korean ones).
  static bool ShowsEnglish(const QString& languageIniName, bool koreanSystem);
  TXPPageControl* PageControl1;
  QLabel* Label4;
  QPlainTextEdit *TntMemo_history_kor, *TntMemo_history_eng, *TntMemo_License_Kor, *TntMemo_License_Eng;
  QPushButton *TntButton1, *TntButton2;
  std::vector<QLabel*> LinkLabels;
};

// The about window while it shows, else nil.
extern TAboutForm* AboutForm;
