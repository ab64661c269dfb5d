/*
 * Builds the page for blur and level adjustment as two group boxes, each headed by its own switch.
 * A TEffectRows helper makes the controls and ties them to option keys through FRows, in the order
 * they appear on screen. Loading and saving are left to the base class; the page itself keeps just
 * the two level sliders.
 */
#include "options/pages/ConfigSoftenForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

#include "foundation/settings/SettingsStore.h"

TConfigSoftenForm::TConfigSoftenForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSoftenForm")) {
  MainPageControl->setTabText(0, QStringLiteral("부드럽게/레벨조정"));
  auto* v = new QVBoxLayout(MainTabSheet);
  TEffectRows rows(FRows);
  auto* soft = new QGroupBox(QStringLiteral("부드럽게"), MainTabSheet);
  soft->setObjectName(QStringLiteral("GroupBox1"));
  auto* sv = new QVBoxLayout(soft);
  rows.Box(soft, sv, "CheckBox86", u"사용합니다.", "Soften");
  rows.Bar(soft, sv, "TrackBar36", "TntLabel1", u"수준(%.0n):", "BlurStrength", 0, 255, "Button22", 100);
  v->addWidget(soft);
  auto* level = new QGroupBox(QStringLiteral("레벨 조정"), MainTabSheet);
  level->setObjectName(QStringLiteral("GroupBox2"));
  auto* lv = new QVBoxLayout(level);
  rows.Box(level, lv, "CheckBox88", u"사용합니다.", "LevelControl");
  auto* form = new QFormLayout;
  lv->addLayout(form);
  // The combo box needs a form layout for its caption, so one is nested between the check boxes of
  // the vertical layout.
  rows.Combo(level, form, "ComboBox14", u"방법:", "LevelMode",
             {u"표준", u"Pellow''s Ylevels", u"Pellow''s YlevelsG", u"Pellow''s YlevelsS", u"Pellow''s YlevelsC"});
  rows.Box(level, lv, "CheckBox96", u"명암만 변경함", "OnlyLuma");
  rows.Box(level, lv, "CheckBox97", u"전체 명암 영역", "FullLuma");
  rows.Box(level, lv, "TntCheckBox1", u"입력 자동 설정", "AutoInLevel");
  // One slider serves two keys, the lower and the upper end. The input pair 16 and 235 lies inside
  // the 0 to 255 range, while the output pair below spans it whole.
  LevelSlider1 = rows.Level(level, lv, "LevelSlider1", "TntLabel2", u"입력(%.0n/%.0n):", "Button47", "LevelInMin", "LevelInMax", 0, 255, 16, 235);
  LevelSlider2 = rows.Level(level, lv, "LevelSlider2", "TntLabel3", u"출력(%.0n/%.0n):", "Button48", "LevelOutMin", "LevelOutMax", 0, 255, 0, 255);
  // Gamma is a whole percentage, so 100 reads as 100%. The range starts at 1, which keeps zero out
  // of reach.
  rows.Bar(level, lv, "TrackBar47", "TntLabel4", u"감마(%.0n%%):", "LevelGamma", 1, 400, "Button50", 100);
  v->addWidget(level);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigSoftenForm() {
  RegisterConfigPage(40, [](QWidget* owner, TConfigHost* host) { return new TConfigSoftenForm(owner, host); });
}
