/*
 * Builds the page with the luma and chroma offset sliders under one check box. The constructor
 * makes the widgets and their option rows together through TEffectRows and then calls FormCreate;
 * the register function enters the page under number 37.
 */
#include "options/pages/ConfigSWColorCtrlForm.h"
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

TConfigSWColorCtrlForm::TConfigSWColorCtrlForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSWColorCtrlForm")) {
  MainPageControl->setTabText(0, QStringLiteral("영상 오프셋"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("오프셋(색 쏠림 조정)"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  TEffectRows rows(FRows);
  rows.Box(g, gv, "TntCheckBox23", u"사용합니다.", "ImageOffset");
  // The luma bars reach 32 either way and the chroma bars only 16, so a new range for one pair
  // does not carry over to the other.
  rows.Bar(g, gv, "TrackBar61", "TntLabel1", u"Luma offset X(%.0n):", "LumOffsetX", -32, 32, "TntButton14", 0);
  rows.Bar(g, gv, "TrackBar77", "TntLabel2", u"Luma offset Y(%.0n):", "LumOffsetY", -32, 32, "TntButton15", 0);
  rows.Bar(g, gv, "TrackBar78", "TntLabel3", u"Chroma offset X(%.0n):", "ChromOffsetX", -16, 16, "TntButton16", 0);
  rows.Bar(g, gv, "TrackBar79", "TntLabel4", u"Chroma offset Y(%.0n):", "ChromOffsetY", -16, 16, "TntButton17", 0);
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigSWColorCtrlForm() {
  RegisterConfigPage(37, [](QWidget* owner, TConfigHost* host) { return new TConfigSWColorCtrlForm(owner, host); });
}
