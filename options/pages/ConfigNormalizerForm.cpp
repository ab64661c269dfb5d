/*
 * Builds a settings page with groups for the dynamic compressor, the automatic volume and the bass
 * and treble enhancers, using TEffectRows to create controls and register them with FRows. While
 * building the second group, the constructor collects the widgets that depend on the chosen
 * algorithm in FFirstAlgorithmOnly. AlgorithmRule enables or disables that set from the list's
 * current index, both when the list changes and through a custom row.
 */
#include "options/pages/ConfigNormalizerForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include <algorithm>
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigNormalizerForm::TConfigNormalizerForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigNormalizerForm")) {
  MainPageControl->setTabText(0, QStringLiteral("동적 압축/자동 볼륨 조절"));
  auto* v = new QVBoxLayout(MainTabSheet);
  TEffectRows rows(FRows);

  auto* dyn = new QGroupBox(QStringLiteral("동적 압축(Dynamic Compressor)"), MainTabSheet);
  dyn->setObjectName(QStringLiteral("GroupBox1"));
  auto* dv = new QVBoxLayout(dyn);
  rows.Box(dyn, dv, "TntCheckBox20", u"사용", "AudioUseDynCompress");
  rows.Bars(dyn, dv,
       {{"TrackBar74", "Label_TrackBar74", u"Attack Time(%.0n):", "AudioDynAttack2", 50, 3000, "TntButton9", 50},
        {"TrackBar75", "Label_TrackBar75", u"Decay Time(%.0n):", "AudioDynDecay2", 10, 3000, "TntButton10", 500},
        {"TrackBar76", "Label_TrackBar76", u"Threshold(%.0n):", "AudioDynThreshold2", -10000, 0, "TntButton11", -1200},
        {"TrackBar44", "Label_TrackBar44", u"Ratio(%.0n):", "AudioDynRatio2", 10, 200, "TntButton12", 20},
        {"TrackBar60", "Label_TrackBar60", u"Gain(%.0n):", "AudioDynGain2", 0, 1000, "TntButton13", 0}});
  v->addWidget(dyn);

  auto* norm = new QGroupBox(QStringLiteral("자동 볼륨 조절(Normalizer)"), MainTabSheet);
  norm->setObjectName(QStringLiteral("GroupBox2"));
  auto* nv = new QVBoxLayout(norm);
  rows.Box(norm, nv, "CheckBox214", u"사용", "AudioUseAutoGain_2");
  auto* form = new QFormLayout;
  nv->addLayout(form);
  ComboBox14 = rows.Combo(norm, form, "ComboBox14", u"", "AudioAutoGainType", {u"기존 알고리즘(권장)", u"단일 증폭 알고리즘", u"복수 증폭 알고리즘"},
                          [this](int index) {
                            // Puts the index in the named option before the dependent controls are
                            // updated. The handler takes over this step, so dropping the line
                            // would leave a new choice affecting the page but not the option.
                            SetNamedOption(QStringLiteral("AudioAutoGainType"), std::int32_t(index));
                            AlgorithmRule();
                          });
  // A bar brings a label and a reset button, and all three go into the set, so no live button is
  // left beside a disabled bar. Two bars and the two boxes below make eight widgets.
  for (const TPageBar& b : rows.Bars(norm, nv,
                                {{"TrackBar66", "Label_TrackBar66", u"이득(%.0n):", "AudioAutoGain", 0, 100, "Button77", 75},
                                 {"TrackBar67", "Label_TrackBar67", u"Smoothness(%.0n):", "AudioAGSmooth", 5, 10, "Button78", 8}}))
    FFirstAlgorithmOnly.insert(FFirstAlgorithmOnly.end(), {b.bar, b.label, b.button});
  FFirstAlgorithmOnly.push_back(rows.Box(norm, nv, "CheckBox215", u"고품질 믹싱(실수 연산)", "AudioAGUseHQMix"));
  FFirstAlgorithmOnly.push_back(rows.Box(norm, nv, "CheckBox216", u"부스트 오디오", "AudioAGUseBoost"));
  // This row moves no value itself: its first callback reapplies AlgorithmRule and its second does
  // nothing. It is registered after the list's own row and after the dependent widgets have been
  // collected.
  FRows.Custom(ComboBox14, [this] { AlgorithmRule(); }, [] {});
  v->addWidget(norm);

  auto* other = new QGroupBox(QStringLiteral("기타"), MainTabSheet);
  other->setObjectName(QStringLiteral("GroupBox3"));
  auto* ov = new QVBoxLayout(other);
  // Each switch beside its bar.
  const auto switched = [&](const char* box, const char16_t* caption, const char* option, const TEffectRows::TBarSpec& bar) {
    QHBoxLayout* row = PageRow(ov);
    QCheckBox* made = rows.Box(other, row, box, caption, option);
    auto* barColumn = new QVBoxLayout;
    row->addLayout(barColumn, 1);
    rows.Bars(other, barColumn, {bar});
    return made;
  };
  QCheckBox* bass = switched("CheckBox217", u"True Bass", "AudioUseTrueBass",
                             {"TrackBar68", "Label_TrackBar68", u"%.0n", "AudioTrueBass", 0, 5000, "Button79", 0});
  QCheckBox* treble = switched("CheckBox218", u"Treble Enhancer", "AudioUseTrebleEnhance",
                               {"TrackBar69", "Label_TrackBar69", u"%.0n", "AudioTrebleEnhance", 0, 5000, "Button80", 0});
  v->addWidget(other);
  v->addStretch(1);
  FormCreate();
  // The two bars start level, in the language's widths.
  const int wide = std::max(bass->sizeHint().width(), treble->sizeHint().width());
  bass->setMinimumWidth(wide);
  treble->setMinimumWidth(wide);
}

// Index 0 enables the collected widgets, any other index disables them. Disabling leaves their
// values alone, so they reappear unchanged when the first algorithm is chosen again.
void TConfigNormalizerForm::AlgorithmRule() {
  const bool first = ComboBox14->currentIndex() == 0;
  for (QWidget* w : FFirstAlgorithmOnly) w->setEnabled(first);
}

void RegisterConfigNormalizerForm() {
  RegisterConfigPage(45, [](QWidget* owner, TConfigHost* host) { return new TConfigNormalizerForm(owner, host); });
}
