#include "options/pages/ConfigVidDspForm.h"
#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigVidDspForm::TConfigVidDspForm(QWidget* owner, TConfigHost* host)
    : TDSPPlugInPage(owner, host, QStringLiteral("ConfigVidDspForm"), false, "TreeView1", "DirectoryEdit2", "Button27") {
  MainPageControl->setTabText(0, QStringLiteral("영상 DSP 플러그인"));
  CheckBox78 = PageCheckBox(MainTabSheet, FLayout, "CheckBox78", u"플러그인을 사용합니다.");
  FRows.Check(QStringLiteral("UseVideoPlugIn"), CheckBox78, TRowApply::InMemory);
  FormCreate();
}

void RegisterConfigVidDspForm() {
  RegisterConfigPage(24, [](QWidget* owner, TConfigHost* host) { return new TConfigVidDspForm(owner, host); });
}
