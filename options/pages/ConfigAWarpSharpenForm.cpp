/*
 * Lays out one group box whose controls are each tied to a named option through TEffectRows, which
 * works on the page's FRows. The constructor holds no logic of its own beyond this wiring, so a
 * new parameter is one more row placed before FormCreate.
 */
#include "options/pages/ConfigAWarpSharpenForm.h"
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

TConfigAWarpSharpenForm::TConfigAWarpSharpenForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigAWarpSharpenForm")) {
  MainPageControl->setTabText(0, QStringLiteral("(a)WarpSharpen"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("(a)WarpSharpen"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  TEffectRows rows(FRows);
  rows.Box(g, gv, "CheckBox202", u"(a)Warpsharp사용 합니다.", "UseWarSharpen");
  // The design-time choice is "aWarpsharp".
  rows.Radios(g, gv, "WarSharpenMode", {{"TntRadioButton1", u"Warpsharp"}, {"TntRadioButton2", u"aWarpsharp"}}, 1);
  // The first two bars write the Warpsharp options, the next three the AWarpsharp ones. No code
  // here ties them to the mode chosen above, so both sets can be changed in either mode. Each
  // final number has to lie within its bar's range, as 40 does in 0 to 255 and 1600 in 0 to 6400.
  rows.Bar(g, gv, "TrackBar23", "TntLabel1", u"수준(%.0n):", "WarpsharpDepth", 0, 255, "TntButton4", 40);
  rows.Bar(g, gv, "TrackBar24", "TntLabel2", u"경계값(%.0n):", "WarpsharpThreshold", 0, 255, "TntButton5", 128);
  rows.Bar(g, gv, "TrackBar25", "TntLabel3", u"수준(%.0n):", "AWarpsharpDepth", 0, 6400, "TntButton6", 1600);
  rows.Bar(g, gv, "TrackBar26", "TntLabel4", u"경계값(%.0n):", "AWarpsharpThresh", 0, 99, "TntButton7", 50);
  rows.Bar(g, gv, "TrackBar73", "TntLabel5", u"부드럽게(%.0n):", "AWarpsharpBlur", 0, 4, "TntButton8", 2);
  // The combo rows take a form layout, unlike the bars, so they get one of their own inside the
  // group.
  auto* form = new QFormLayout;
  gv->addLayout(form);
  rows.Combo(g, form, "TntComboBox20", u"choma mode:", "AwarpsharpCM", {u"none", u"downsampled", u"independant"});
  rows.Combo(g, form, "TntComboBox21", u"blur mode:", "AwarpsharpBM", {u"high qulity 3-pass", u"fast 3-pass", u"fast 1-pass"});
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigAWarpSharpenForm() {
  RegisterConfigPage(39, [](QWidget* owner, TConfigHost* host) { return new TConfigAWarpSharpenForm(owner, host); });
}
