/*
 * Builds the page in its constructor and leaves the traffic of values to rows: each control is
 * registered in FRows under the option it stands for. The effect controls go through TEffectRows,
 * the speed controls straight to FRows with a choice between in-memory and stored-only handling.
 * One spin box brings its own load and save code, because its unit differs from that of its
 * option. FormCreate comes last, when the controls and their rows exist.
 */
#include "options/pages/ConfigABasicFilterForm.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigABasicFilterForm::TConfigABasicFilterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigABasicFilterForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("기본 음성 필터"));
  auto* v = new QVBoxLayout(MainTabSheet);
  TEffectRows rows(FRows);
  auto* basic = new QGroupBox(QStringLiteral("기본적인 처리"), MainTabSheet);
  basic->setObjectName(QStringLiteral("GroupBox1"));
  auto* bv = new QVBoxLayout(basic);
  bv->addWidget(PageLabel(basic, "Label1", u"기본적인 음성 처리입니다."));
  const struct {
    const char* box;
    const char16_t* caption;
    const char* option;
  } boxes[] = {{"CheckBox50", u"왼쪽 채널 없애기", "AudioRmLeft"},  {"CheckBox51", u"오른쪽 채널 없애기", "AudioRmRight"},
               {"CheckBox52", u"좌우 바꾸기", "AudioSwapRL"},       {"CheckBox53", u"좌우 평균화", "AudioMergeRL"},
               {"CheckBox54", u"음성 감쇠 필터", "AudioRemoveVoice"}, {"CheckBox76", u"음성 강조 필터", "AudioAmpVoice"},
               {"CheckBox81", u"3D 효과", "Audio3DEffect"}};
  // The table's order is the order on screen, and a further box needs just one more entry with
  // object name, caption and option. Nothing here makes the boxes exclude each other, so removing
  // the left and the right channel can both be ticked.
  for (const auto& b : boxes) rows.Box(basic, bv, b.box, b.caption, b.option);
  rows.Bar(basic, bv, "TrackBar37", "Label_TrackBar37", u"수준(%.0n):", "Audio3DVolume", 1, 10000, nullptr, 5000);
  rows.Box(basic, bv, "CheckBox122", u"위상 반전", "AduioPhaseInvert");
  v->addWidget(basic);

  auto* pitch = new QGroupBox(QStringLiteral("피치(조그셔틀)"), MainTabSheet);
  pitch->setObjectName(QStringLiteral("GroupBox2"));
  auto* pv = new QVBoxLayout(pitch);
  const TPageBar shuttle = PageBarRow(pitch, pv, "TrackBar16", nullptr, nullptr, 10, 4000, "Button25", u"기본", 1000);
  TrackBar16 = shuttle.bar;
  TrackBar16->setValue(1000);  // normal speed: a fill that finds it shows no message
  pv->addWidget(PageLabel(pitch, "Label_TrackBar16_Scale", u"0.1X        1X        2X        3X        4X"));
  // The speed changes at once and the new speed shows on the video.
  FRows.Number(QStringLiteral("AudioPitch"), TrackBar16, A::InMemory, [this](int position) {
    // FHost may be null; then no message is shown. The bar counts in tenths of a percent, so 1000
    // is reported as 100, and 1255 as 125 because the division drops the rest.
    if (FHost) FHost->LocalTextEffect(FormatMessageText(ZogSuttleMsg, position / 10));
  });
  auto* tempo = PageCheckBox(pitch, pv, "CheckBox174", u"템포 필터 사용(음높이가 변하지 않습니다.)");
  FRows.Check(QStringLiteral("AudioUseDSPTempo"), tempo, A::InMemory);
  auto* old = PageCheckBox(pitch, pv, "TntCheckBox3", u"옛날 방식의 템포 필터를 사용 합니다.");
  FRows.Check(QStringLiteral("AudioUseOldTempo"), old, A::InMemory);
  auto* octave = PageCheckBox(pitch, pv, "TntCheckBox2", u"속도 조절 대신 음정(octave)조절을 사용 합니다.");
  // The {} leaves the fourth argument empty so that the fifth can be given.
  FRows.Check(QStringLiteral("FAudioUsePitch"), octave, A::InMemory, {}, true);
  auto* reset = PageCheckBox(pitch, pv, "TntCheckBox1", u"프로그램 시작시 초기값으로 설정 합니다.");
  FRows.Check(QStringLiteral("AudioPitchReset"), reset, A::StoredOnly);
  auto* form = new QFormLayout;
  pv->addLayout(form);
  SpinEdit1 = PageSpinBox(pitch, form, "SpinEdit1", u"- 사용자 정의 값(%)[단축키 : Shift + Num /]", 1, 400);
  // Shown in percent, kept in tenths of a percent.
  connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this,
          [](int value) { SetNamedOption(QStringLiteral("AudioPitchConfig"), std::int32_t(value * 10)); });
  // A custom row, since the units differ: a stored 1500 loads as 150 and is saved as 1500 again;
  // with nothing stored, 2000 gives 200. Loading a number other than the one in the box fires
  // valueChanged, so the in-memory option follows the store.
  FRows.Custom(
      SpinEdit1, [this] { SpinEdit1->setValue(ReadOptionInteger(QStringLiteral("AudioPitchConfig"), 2000) / 10); },
      [this] { SettingsStore->WriteInteger(QStringLiteral("AudioPitchConfig"), SpinEdit1->value() * 10); });
  v->addWidget(pitch);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigABasicFilterForm() {
  RegisterConfigPage(43, [](QWidget* owner, TConfigHost* host) { return new TConfigABasicFilterForm(owner, host); });
}
