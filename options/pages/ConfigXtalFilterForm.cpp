/*
 * Lays out three groups of sound filter controls and ties each control to a named option. All work
 * is done in the constructor: TEffectRows creates the controls and registers them with the page's
 * FRows, and the page adds no loading or saving code of its own. A new control therefore needs
 * only a further row here with its option name, range and reset value.
 */
#include "options/pages/ConfigXtalFilterForm.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigXtalFilterForm::TConfigXtalFilterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigXtalFilterForm")) {
  MainPageControl->setTabText(0, QStringLiteral("음맑게/대역통과/잡음제거"));
  auto* v = new QVBoxLayout(MainTabSheet);
  // This helper may be local: it keeps only a reference to FRows, and the rows and handlers it
  // registers do not refer back to it.
  TEffectRows rows(FRows);
  auto* xtal = new QGroupBox(QStringLiteral("Crystality 필터"), MainTabSheet);
  xtal->setObjectName(QStringLiteral("GroupBox1"));
  auto* xv = new QVBoxLayout(xtal);
  // A missing value shows what the effect menu left in memory.
  rows.Box(xtal, xv, "TntCheckBox45", u"사용", "AudioXtalUse", true);
  // The two numbers after the option are the range, and the last one is the value of the reset
  // button. The first bar, for example, runs from 0 to 100 and resets to 28.
  rows.Bars(xtal, xv,
            {{"StatusTrackBar2", "Label_StatusTrackBar2", u"Bandwidth extender(%.0n):", "AudioXtalbext_level", 0, 100, "TntButton20", 28},
             {"StatusTrackBar3", "Label_StatusTrackBar3", u"Extender's hpf(%.0n):", "AudioXtalfilter_level", 1, 3, "TntButton21", 3},
             {"StatusTrackBar4", "Label_StatusTrackBar4", u"Harmonic booster(%.0n):", "AudioXtalharmonics_level", 0, 100, "TntButton22", 43},
             {"StatusTrackBar5", "Label_StatusTrackBar5", u"Echo volume(%.0n):", "AudioXtalecho_level", 0, 100, "TntButton23", 11},
             {"StatusTrackBar6", "Label_StatusTrackBar6", u"Echo feedback(%.0n):", "AudioXtalfeedback_level", 0, 100, "TntButton24", 30},
             {"StatusTrackBar7", "Label_StatusTrackBar7", u"Extra stereo(%.0n):", "AudioXtalstereo_level", 0, 100, "TntButton25", 11}},
            true);
  v->addWidget(xtal);

  auto* band = new QGroupBox(QStringLiteral("Bandpass 필터"), MainTabSheet);
  band->setObjectName(QStringLiteral("GroupBox2"));
  auto* bv = new QVBoxLayout(band);
  rows.Box(band, bv, "CheckBox212", u"사용", "AudioUseBandPass");
  // The null label leaves the slider without a caption, so the empty format goes unused. The first
  // 1 and 10000 are the range; the second pair is both the reset position and the fallback for
  // missing values, which spans the whole range.
  LevelSlider3 = rows.Level(band, bv, "LevelSlider3", nullptr, u"", "Button61", "AudioHighPassCutoff", "AudioLowPassCutoff", 1, 10000,
                            1, 10000);
  v->addWidget(band);

  auto* noise = new QGroupBox(QStringLiteral("잡음 제거"), MainTabSheet);
  noise->setObjectName(QStringLiteral("GroupBox3"));
  auto* nv = new QVBoxLayout(noise);
  rows.Box(noise, nv, "TntCheckBox1", u"사용", "AudioUseDeNoise");
  rows.Bar(noise, nv, "StatusTrackBar1", "Label_StatusTrackBar1", u"임계값(%.0n):", "AudioDeNoiseVal", 1, 64, "TntButton1", 10);
  v->addWidget(noise);
  // The stretch takes the spare height, keeping the groups together at the top.
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigXtalFilterForm() {
  RegisterConfigPage(44, [](QWidget* owner, TConfigHost* host) { return new TConfigXtalFilterForm(owner, host); });
}
