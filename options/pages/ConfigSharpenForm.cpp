/*
 * Builds the sharpening page: five radio buttons choose the method, and bars and check boxes below
 * set the figures for the four real methods. Each control is tied to its option key as it is made,
 * through a TEffectRows helper working on the page's FRows. The class overrides neither LoadOption
 * nor SaveOption, so a new setting needs just one more row here.
 */
#include "options/pages/ConfigSharpenForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigSharpenForm::TConfigSharpenForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSharpenForm")) {
  MainPageControl->setTabText(0, QStringLiteral("날카롭게(Sharpen)"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("날카롭게"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  // The helper is a local and is gone when the constructor returns, so no callback may keep a
  // reference to it.
  TEffectRows rows(FRows);
  rows.Radios(g, gv, "SharpenMode",
              {{"RadioButton43", u"사용하지 않음"}, {"RadioButton44", u"XSharpen"}, {"RadioButton45", u"Unsharpen Mask"},
               {"RadioButton51", u"Msharpen"}, {"RadioButton33", u"Asharpen"}});
  rows.Bar(g, gv, "StatusTrackBar1", "TntLabel1", u"필터세기(%.0n):", "XSharpenStrength", 1, 127, "TntButton1", 20);
  rows.Bar(g, gv, "StatusTrackBar2", "TntLabel2", u"경계값(%.0n):", "XSharpenThreshold", 0, 255, "TntButton2", 150);
  rows.Bar(g, gv, "StatusTrackBar3", "TntLabel3", u"필터세기(%.0n):", "USharpenStrength", 1, 127, "TntButton3", 40);
  rows.Bar(g, gv, "StatusTrackBar9", "TntLabel9", u"경계값(%.0n):", "USharpenThreshold", 0, 255, "TntButton9", 100);
  rows.Bar(g, gv, "StatusTrackBar4", "TntLabel4", u"필터세기(%.0n):", "MSharpenStrength", 1, 127, "TntButton4", 100);
  rows.Bar(g, gv, "StatusTrackBar5", "TntLabel5", u"경계값(%.0n):", "MSharpenThreshold", 0, 255, "TntButton5", 15);
  rows.Box(g, gv, "CheckBox83", u"높은 품질", "MsharpenHQ");
  rows.Box(g, gv, "CheckBox84", u"마스크만", "MsharpenMask");
  // The three Asharpen bars pair a two-decimal caption with a trailing 100, while the whole-number
  // bars above pass no such figure. Keep the two together when adding a bar.
  rows.Bar(g, gv, "StatusTrackBar6", "TntLabel6", u"필터세기(%.2n):", "ASharpenStrength", -100, 3200, "TntButton6", 200, 100);
  rows.Bar(g, gv, "StatusTrackBar7", "TntLabel7", u"수준(%.2n):", "ASharpenThreshold", 0, 1600, "TntButton7", 400, 100);
  rows.Bar(g, gv, "StatusTrackBar8", "TntLabel8", u"블럭 필터 수준(%.2n):", "ASharpenBlockFilter", 0, 400, "TntButton8", 0, 100);
  rows.Box(g, gv, "TntCheckBox52", u"높은 품질의 블럭 필터링", "AsharpenHQ");
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigSharpenForm() {
  RegisterConfigPage(38, [](QWidget* owner, TConfigHost* host) { return new TConfigSharpenForm(owner, host); });
}
