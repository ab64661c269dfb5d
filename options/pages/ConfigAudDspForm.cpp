/*
 * Extends the shared plug-in page with three check boxes for the sound plug-ins, ties each to a
 * named option and registers the result as page 25.
 */
#include "options/pages/ConfigAudDspForm.h"
#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigAudDspForm::TConfigAudDspForm(QWidget* owner, TConfigHost* host)
    : TDSPPlugInPage(owner, host, QStringLiteral("ConfigAudDspForm"), true, "TreeView2", "DirectoryEdit3", "Button26") {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("음성 DSP 플러그인"));
  CheckBox79 = PageCheckBox(MainTabSheet, FLayout, "CheckBox79", u"플러그인을 사용합니다.");
  CheckBox248 = PageCheckBox(MainTabSheet, FLayout, "CheckBox248", u"16비트 샘플에서만 사용");
  CheckBox249 = PageCheckBox(MainTabSheet, FLayout, "CheckBox249", u"2채널 이하에서만 사용");
  // The option names are the keys the settings are kept under, so they must stay exactly as
  // spelled.
  FRows.Check(QStringLiteral("UseAudioPlugIn"), CheckBox79, A::InMemory);
  FRows.Check(QStringLiteral("UseOnly16BPS"), CheckBox248, A::InMemory);
  FRows.Check(QStringLiteral("UseOnlt2CH"), CheckBox249, A::InMemory);
  // Called last, when the boxes and their rows exist.
  FormCreate();
}

void RegisterConfigAudDspForm() {
  RegisterConfigPage(25, [](QWidget* owner, TConfigHost* host) { return new TConfigAudDspForm(owner, host); });
}
