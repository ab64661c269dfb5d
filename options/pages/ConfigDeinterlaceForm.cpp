/*
 * Builds the page for choosing a deinterlacing method, with a search level and a vertical filter
 * for the TomsMo method. TEffectRows creates the controls and registers them in FRows, and the
 * inherited form does the loading and saving.
 */
#include "options/pages/ConfigDeinterlaceForm.h"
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

TConfigDeinterlaceForm::TConfigDeinterlaceForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigDeinterlaceForm")) {
  MainPageControl->setTabText(0, QStringLiteral("잔상 제거"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("잔상 제거"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  TEffectRows rows(FRows);
  // The buttons come back in the order of this list, so position 7 is the TomsMo method.
  const std::vector<QRadioButton*> methods =
      rows.Radios(g, gv, "DeInterlace",
                  {{"RadioButton39", u"사용하지 않음"}, {"RadioButton31", u"선형 보간법"}, {"RadioButton35", u"선형 혼합법"},
                   {"RadioButton36", u"체적 보간법"}, {"RadioButton37", u"체적 혼합법"}, {"RadioButton38", u"중간값"},
                   {"RadioButton72", u"ffmpeg 방법(권장)"}, {"RadioButton78", u"TomsMo 방법"}});
  // Position 4 is RadioButton37, which stays visible in the list but can't be picked by the user.
  methods[4]->setEnabled(false);
  // Never chosen by loading: 7 is the TomsMo button's.
  QRadioButton* dscaler = PageRadio(g, gv, "RadioButton57", u"DScaler 잔상 제거 필터");
  dscaler->setProperty("Tag", 7);
  dscaler->hide();
  // The search level runs from 0 to 30, and its label carries the current number.
  rows.Bar(g, gv, "TrackBar54", "TntLabel1", u"찾기 수준(%.0n):", "TomsMoSearchF", 0, 30, "Button54", 3);
  rows.Box(g, gv, "CheckBox120", u"수직 필터", "TomsMoVertF");
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigDeinterlaceForm() {
  RegisterConfigPage(35, [](QWidget* owner, TConfigHost* host) { return new TConfigDeinterlaceForm(owner, host); });
}
