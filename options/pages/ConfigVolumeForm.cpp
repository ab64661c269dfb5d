#include "options/pages/ConfigVolumeForm.h"
#include <QLineEdit>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

struct TChannel {
  const char16_t* format;
  const char* button;
};
constexpr TChannel kChannels[6] = {{u"L 증폭도(%.1n%%):", "TntButton2"},   {u"R 증폭도(%.1n%%):", "TntButton4"},
                                   {u"C 증폭도(%.1n%%):", "TntButton3"},   {u"LFE 증폭도(%.1n%%):", "TntButton7"},
                                   {u"SL 증폭도(%.1n%%):", "TntButton5"}, {u"SR 증폭도(%.1n%%):", "TntButton6"}};

QSlider* GainRow(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, int low,
                 int high, const char* button, int def, QLabel*& madeLabel, QPushButton*& madeButton) {
  const TPageBar row = PageBarRow(parent, layout, bar, label, format, low, high, button, u"기본", def);
  madeLabel = row.label;
  madeButton = row.button;
  return row.bar;
}

}  // namespace

TConfigVolumeForm::TConfigVolumeForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigVolumeForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("음성 크기 조절"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  TrackBar14 = GainRow(t, v, "TrackBar14", "TntLabel1", u"기본 증폭도(%.1n%%):", 0, 4000, "Button10", 1000, TntLabel1, Button10);
  CheckBox132 = PageCheckBox(t, v, "CheckBox132", u"시스템 볼륨으로 소리를 조절합니다.");
  auto* ac3 = new QGroupBox(QStringLiteral("AC3/DTS"), t);
  ac3->setObjectName(QStringLiteral("GroupBox1"));
  auto* av = new QVBoxLayout(ac3);
  TntCheckBox1 = PageCheckBox(ac3, av, "TntCheckBox1", u"AC3/DTS 디코딩시 아래의 증폭도로 증폭 합니다.");
  StatusTrackBar1 =
      GainRow(ac3, av, "StatusTrackBar1", "TntLabel2", u"증폭도(%.1ndB):", 1, 400, "TntButton1", 200, TntLabel2, TntButton1);
  v->addWidget(ac3);
  auto* sepa = new QGroupBox(QStringLiteral("채널별 증폭"), t);
  sepa->setObjectName(QStringLiteral("GroupBox2"));
  auto* sv = new QVBoxLayout(sepa);
  TntCheckBox2 = PageCheckBox(sepa, sv, "TntCheckBox2", u"개별적인 채널의 볼륨 조절을 가능하게 합니다.");
  for (int i = 0; i < 6; ++i) {
    const QByteArray bar = "StatusTrackBar" + QByteArray::number(i + 2), label = "TntLabel" + QByteArray::number(i + 3);
    ChannelBars[i] = GainRow(sepa, sv, bar.constData(), label.constData(), kChannels[i].format, 0, 4000, kChannels[i].button,
                             1000, ChannelLabels[i], ChannelDefaults[i]);
    ChannelBars[i]->setProperty("Tag", i);
  }
  v->addWidget(sepa);
  auto* steps = new QFormLayout;
  v->addLayout(steps);
  SpinEdit33 = PageSpinBox(t, steps, "SpinEdit33", u"Volume Steps : ", 1, 10);
  v->addStretch(1);

  FRows.Number(QStringLiteral("AudioAmp"), TrackBar14, A::InMemory, [this](int value) { ShowFormatted(TntLabel1, value / 10.0); });
  FRows.Check(QStringLiteral("UseSysVolume"), CheckBox132, A::InMemory);
  FRows.Check(QStringLiteral("AudioUseAC3DTSAmp"), TntCheckBox1, A::InMemory);
  FRows.Number(QStringLiteral("AudioAC3DTSAmp"), StatusTrackBar1, A::InMemory,
               [this](int value) { ShowFormatted(TntLabel2, value / 10.0); });
  FRows.Check(QStringLiteral("AudioUsingSepaAmp"), TntCheckBox2, A::InMemory);
  for (int i = 0; i < 6; ++i)
    FRows.Number(QStringLiteral("AudioAmpSepa%1").arg(i), ChannelBars[i], A::InMemory,
                 [this, i](int value) { ShowFormatted(ChannelLabels[i], value / 10.0); });
  FRows.Number(QStringLiteral("AudioVolumeSteps"), SpinEdit33, A::StoredOnly);
  FormCreate();
}

void TConfigVolumeForm::ShowLabels() {
  ShowFormatted(TntLabel1, TrackBar14->value() / 10.0);
  ShowFormatted(TntLabel2, StatusTrackBar1->value() / 10.0);
  for (int i = 0; i < 6; ++i) ShowFormatted(ChannelLabels[i], ChannelBars[i]->value() / 10.0);
}

void TConfigVolumeForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  FRows.Load();
  ShowLabels();
}

void RegisterConfigVolumeForm() {
  RegisterConfigPage(56, [](QWidget* owner, TConfigHost* host) { return new TConfigVolumeForm(owner, host); });
}
