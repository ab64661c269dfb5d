/*
 * Builds the reverb page: a switch and six sliders in one group, bound to their options through
 * TEffectRows and FRows. A custom row enables the group according to UseAudioCodecKind: 0 disables
 * it, while any other number, or the default of 1 for a missing value, leaves it usable. That
 * row's second callback is empty, as it has nothing to store.
 */
#include "options/pages/ConfigFreeverbForm.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigFreeverbForm::TConfigFreeverbForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigFreeverbForm")) {
  MainPageControl->setTabText(0, QStringLiteral("잔향"));
  auto* v = new QVBoxLayout(MainTabSheet);
  // A local helper around FRows, which is a member and keeps the rows after the constructor ends.
  // The sliders work in whole steps from 0 to 1000 and their labels divide by 1000, so a wet level
  // of 333 reads 0.333.
  TEffectRows rows(FRows);
  GroupBox1 = new QGroupBox(QStringLiteral("잔향(Freeverb)"), MainTabSheet);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(GroupBox1);
  gv->addWidget(PageLabel(GroupBox1, "Label1", u"방에 있는 듯한 느낌을 줍니다."));
  rows.Box(GroupBox1, gv, "TntCheckBox45", u"사용", "AudioFreeverbUse");
  // Thousandths shown as fractions.
  rows.Bars(GroupBox1, gv,
            {{"StatusTrackBar2", "Label_StatusTrackBar2", u"Room size:(%.3n):", "AudioFreeverbRoomSize", 0, 1000, "TntButton20", 500, 1000},
             {"StatusTrackBar3", "Label_StatusTrackBar3", u"Damping(%.3n):", "AudioFreeverbDamping", 0, 1000, "TntButton21", 200, 1000},
             {"StatusTrackBar4", "Label_StatusTrackBar4", u"Wet level(%.3n):", "AudioFreeverbWetLevel", 0, 1000, "TntButton22", 333, 1000},
             {"StatusTrackBar5", "Label_StatusTrackBar5", u"Dry level(%.3n):", "AudioFreeverbDryLevel", 0, 1000, "TntButton23", 750, 1000},
             {"StatusTrackBar6", "Label_StatusTrackBar6", u"Width(%.3n):", "AudioFreeverbWidth", 0, 1000, "TntButton1", 1000, 1000},
             {"StatusTrackBar7", "Label_StatusTrackBar7", u"Mode(%.3n):", "AudioFreeverbMode", 0, 1000, "TntButton2", 0, 1000}});
  v->addWidget(GroupBox1);
  v->addStretch(1);
  // With the built-in decoder chosen on page 15 the reverb does not run; its values are kept.
  FRows.Custom(
      GroupBox1, [this] { GroupBox1->setEnabled(ReadOptionInteger(QStringLiteral("UseAudioCodecKind"), 1) != 0); }, [] {});
  // Called last, after the sliders and the custom row have been added to FRows.
  FormCreate();
}

void RegisterConfigFreeverbForm() {
  RegisterConfigPage(444, [](QWidget* owner, TConfigHost* host) { return new TConfigFreeverbForm(owner, host); });
}
