/*
 * Builds a one-tab page of seven check boxes, each switching one picture filter, and registers it
 * under number 333. The boxes come from a table and are tied to their options through TEffectRows,
 * so loading and saving are left to the base class.
 */
#include "options/pages/ConfigRareVFilterForm.h"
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

TConfigRareVFilterForm::TConfigRareVFilterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigRareVFilterForm")) {
  MainPageControl->setTabText(0, QStringLiteral("특수 필터"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("특수 필터"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  QLabel* note = PageLabel(g, "Label1", u"자주 사용하지 않는 특수한 목적의 필터입니다.");
  gv->addWidget(note);
  // A helper local to the constructor, working on the page's own FRows.
  TEffectRows rows(FRows);
  const struct {
    const char* box;
    const char16_t* caption;
    const char* option;
  } boxes[] = {{"CheckBox46", u"선명하게(HPF)", "HighPassFilter"},     {"CheckBox47", u"미분(LF)", "LaplaceFilter"},
               {"CheckBox48", u"경계 찾기(EF)", "EdgeFindFilter"},     {"CheckBox44", u"경계 강조(EE)", "EdgeEnhanceFilter"},
               {"CheckBox56", u"색상 양각화(CE)", "ColorEmbossFilter"}, {"CheckBox93", u"색상 반전(CI)", "InverseFilter"},
               {"CheckBox94", u"히스토그램(Histogram)", "HistogramFilter"}};
  // A further filter needs just a new table entry: object name, caption and option name. The table
  // order is the order on screen.
  for (const auto& b : boxes) rows.Box(g, gv, b.box, b.caption, b.option);
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigRareVFilterForm() {
  RegisterConfigPage(333, [](QWidget* owner, TConfigHost* host) { return new TConfigRareVFilterForm(owner, host); });
}
