/*
 * Builds a page of simple picture filters from a local table, one check box for each entry,
 * followed by a list for the rotation. TEffectRows makes each control and binds it to its option
 * in the same call. The page adds no loading or saving of its own and leaves both to its base
 * class.
 */
#include "options/pages/ConfigVBasicFilterForm.h"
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

TConfigVBasicFilterForm::TConfigVBasicFilterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigVBasicFilterForm")) {
  MainPageControl->setTabText(0, QStringLiteral("기본 영상 필터"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("기본 처리"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  // A local helper around the form's FRows; the rows belong to the form and outlast it.
  TEffectRows rows(FRows);
  const struct {
    const char* box;
    const char16_t* caption;
    const char* option;
  } boxes[] = {{"CheckBox39", u"날카롭게(Sharpen)", "SharpenFilter"},      {"CheckBox40", u"입력 상하 뒤집기", "ChangeTBFilter"},
               {"CheckBox41", u"좌우 바꾸기(Mirror)", "ChangeLRFilter"},   {"CheckBox42", u"흑백 화면(Grey Scale)", "GrayScaleFilter"},
               {"CheckBox43", u"출력 상하 뒤집기", "ScreenReverse"},       {"CheckBox45", u"부드럽게(Low Pass Filter)", "LowPassFilter"},
               {"CheckBox63", u"밝기 자동 조절(Auto Level)", "AutoLevelFilter"}, {"CheckBox87", u"모션 블러(Motion Blur)", "MotionBlur"},
               {"CheckBox89", u"중간값 수직(Median Vert)", "MedianBlockFilter"}, {"CheckBox90", u"중간값 수평(Median Hori)", "MedianCrossFilter"},
               {"CheckBox91", u"평균값(Mean Y)", "MeanFilterY"},          {"CheckBox92", u"색 번짐 제거(Mean UV)", "MeanFilterUV"}};
  // The table order is the order on the page, while the option name alone decides what a box
  // controls.
  for (const auto& b : boxes) rows.Box(g, gv, b.box, b.caption, b.option);
  auto* form = new QFormLayout;
  gv->addLayout(form);
  // The position is the value: 1 is 90 degrees with a flip, 2 is 270 degrees, 3 is plain 90
  // degrees. New items belong at the end.
  rows.Combo(g, form, "TntComboBox26", u"영상 회전:", "RotateImage",
             {u"회전 기능 사용하지 않음", u"90도 회전 + 뒤집기", u"270도 회전", u"90도 회전", u"90도 회전 + 미러"});
  v->addWidget(g);
  v->addStretch(1);
  // Comes last, when the controls and their rows exist.
  FormCreate();
}

void RegisterConfigVBasicFilterForm() {
  RegisterConfigPage(32, [](QWidget* owner, TConfigHost* host) { return new TConfigVBasicFilterForm(owner, host); });
}
