/*
 * Builds a page that holds a single note about the plug-ins and registers its factory under number
 * 22; with no option rows to keep, it derives from TBaseConfigForm and overrides neither load nor
 * save.
 */
#include "options/pages/ConfigPluginForm.h"
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigPluginForm::TConfigPluginForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigPluginForm")) {
  MainPageControl->setTabText(0, QStringLiteral("플러그인 - DSP, Effect"));
  auto* v = new QVBoxLayout(MainTabSheet);
  Label1 = PageLabel(MainTabSheet, "Label1",
                     u"입력, 영상/음성 DSP, 비주얼, 범용 플러그인과 DScaler 필터를 관리합니다. 불러오기와 켜고 끄기는 바로 적용됩니다.");
  // Without wrapping, the label would ask for the width of the whole text.
  Label1->setWordWrap(true);
  v->addWidget(Label1);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigPluginForm() {
  RegisterConfigPage(22, [](QWidget* owner, TConfigHost* host) { return new TConfigPluginForm(owner, host); });
}
