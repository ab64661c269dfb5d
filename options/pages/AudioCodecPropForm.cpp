/*
 * Edits the settings of the built-in audio decoder and a set of audio option variables in one
 * dialog. The constructor builds the controls and connects them; FormShow copies the current
 * values into them with Tag set, so that handlers do not take the filling for user input. Decoder
 * changes apply and are saved at once, and many of them start a timer that runs FormShow again to
 * refresh the format labels. The option variables change in memory at once and are written to the
 * store when the dialog ends.
 */
#include "options/pages/AudioCodecPropForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/pages/PageControls.h"

namespace {

// Adds a slider row with its reset button and hands back both parts: the slider as the result, the
// label through madeLabel, because the handlers rewrite the label with each new value.
QSlider* BarRow(QWidget* parent, QVBoxLayout* layout, const char* bar, const char* label, const char16_t* format, int low, int high,
                const char* button, int def, QLabel*& madeLabel) {
  const TPageBar row = PageBarRow(parent, layout, bar, label, format, low, high, button, u"R", def);
  madeLabel = row.label;
  return row.bar;
}

QString FormatText(int rate, int channels, int bits) { return QStringLiteral("%1Hz, %2Ch, %3Bits").arg(rate).arg(channels).arg(bits); }

}  // namespace

TAudioCodecPropForm::TAudioCodecPropForm(QWidget* owner, TConfigHost* host) : TModalDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("AudioCodecPropForm"));
  setWindowTitle(QStringLiteral("내장 오디오 코덱 설정"));
  auto* v = new QVBoxLayout(this);
  Label5 = PageLabel(this, "Label5", u"");
  Label6 = PageLabel(this, "Label6", u"");
  Label7 = PageLabel(this, "Label7", u"");
  for (QLabel* l : {Label5, Label6, Label7}) v->addWidget(l);
  auto* form = new QFormLayout;
  v->addLayout(form);
  // The item position is the decoder's output mode: it goes to SetOutMode as it is, and
  // ModeEnabling tests for 18, 19 and 20. Inserting or moving an item would change the meaning of
  // stored modes.
  ComboBox10 = PageComboBox(this, form, "ComboBox10", u"스피커 구성",
                            {u"입력 (원본)그대로 출력", u"1/0 - mono", u"2/0 - stereo", u"3/0 - 3 front", u"2/1 - surround",
                             u"3/1 - surround", u"2/2 - quadro", u"3/2 - 5 channels", u"1/0+LFE 1.1 mono", u"2/0+LFE 2.1 stereo",
                             u"3/0+LFE 3.1 front", u"2/1+LFE 3.1 surround", u"3/1+LFE 4.1 surround", u"2/2+SW 4.1 quadro",
                             u"3/2+SW 5.1 channels", u"Dolby Surround/ProLogic", u"Dolby ProLogic II",
                             u"S/PDIF(passthrough - Digital out)", u"Dolby Decoder(virtual 5ch)", u"Dolby Decoder(virtual 6ch)",
                             u"Virtual Headphone mode 1(2ch)", u"Virtual Headphone mode 2(2ch)"});
  TntComboBox3 = PageComboBox(this, form, "TntComboBox3", u"출력 비트:", {u"16 Bits(권장)", u"24 Bits", u"32 Bits", u"32 Bits(Float)"});
  auto* mixer = new QGroupBox(QStringLiteral("믹서"), this);
  mixer->setObjectName(QStringLiteral("GroupBox1"));
  auto* mv = new QVBoxLayout(mixer);
  TntCheckBox5 = PageCheckBox(mixer, mv, "TntCheckBox5", u"자동 이득 조절(권장)");
  CheckBox3 = PageCheckBox(mixer, mv, "CheckBox3", u"Expand stereo");
  CheckBox4 = PageCheckBox(mixer, mv, "CheckBox4", u"Voice control");
  TntCheckBox3 = PageCheckBox(mixer, mv, "TntCheckBox3", u"부스트 오디오");
  TntCheckBox4 = PageCheckBox(mixer, mv, "TntCheckBox4", u"매트릭스 노멀라이징");
  // The sliders count in percent while the mixer holds factors: 150 here is 1.5 there.
  Levels[0] = BarRow(mixer, mv, "TrackBar72", "TntLabel1", u"Voice(%.0n%%):", 0, 300, "TntButton5", 100, LevelLabels[0]);
  Levels[1] = BarRow(mixer, mv, "StatusTrackBar4", "TntLabel2", u"Surround(%.0n%%):", 0, 300, "TntButton6", 100, LevelLabels[1]);
  Levels[2] = BarRow(mixer, mv, "StatusTrackBar5", "TntLabel3", u"LFE(%.0n%%):", 0, 300, "TntButton7", 100, LevelLabels[2]);
  v->addWidget(mixer);
  auto* resample = new QGroupBox(QStringLiteral("오디오 리샘플링"), this);
  resample->setObjectName(QStringLiteral("GroupBox2"));
  auto* rf = new QFormLayout(resample);
  TntComboBox1 = PageComboBox(resample, rf, "TntComboBox1", u"",
                              {u"원본 그대로 출력", u"44,100Hz로 변환", u"48,000Hz로 변환", u"96,000Hz로 변환", u"22,050Hz로 변환",
                               u"24,000Hz로 변환", u"11,025Hz로 변환", u"12,000Hz로 변환", u"8,000Hz로 변환"});
  TntComboBox2 = PageComboBox(resample, rf, "TntComboBox2", u"",
                              {u"기본 품질 변환", u"가장 빠른 변환(avc)", u"보통 품질 변환(avc - 권장)", u"높은 품질 변환(avc)",
                               u"높은 품질 변환(sinc)", u"보통 품질 변환(sinc)", u"가장 빠른 변환(sinc)", u"기본 품질 변환(zoh)",
                               u"기본 품질 변환(linear)"});
  SpinEdit3 = PageSpinBox(resample, rf, "SpinEdit3", u"", 8000, 100000);
  TntCheckBox6 = PageCheckBox(resample, rf, "TntCheckBox6", u"샘플링 레이트보다 작을 때만 사용");
  v->addWidget(resample);
  auto* own = new QGroupBox(QStringLiteral("기타"), this);
  own->setObjectName(QStringLiteral("GroupBox3"));
  auto* ov = new QVBoxLayout(own);
  TrackBar53 = BarRow(own, ov, "TrackBar53", "TntLabel4", u"Dolby Decoder real ch delay(%.0nms):", 0, 200, "TntButton1", 20, DolbyLabel);
  StatusTrackBar1 = BarRow(own, ov, "StatusTrackBar1", "TntLabel5", u"Headphone distance(%.0n):", 0, 100, "TntButton2", 10, HeadphoneLabel);
  TntCheckBox1 = PageCheckBox(own, ov, "TntCheckBox1", u"LFE Redirection(Output have LFE channel only)");
  StatusTrackBar2 = BarRow(own, ov, "StatusTrackBar2", "TntLabel6", u"Low frequency(%.0nhz):", 0, 300, "TntButton3", 180, LFEFreqLabel);
  StatusTrackBar2->setPageStep(10);
  // The slider counts hundredths of a decibel: -200 is shown as -2.00 dB.
  StatusTrackBar3 = BarRow(own, ov, "StatusTrackBar3", "TntLabel7", u"Gain(%.2n dB):", -1000, 1000, "TntButton4", -200, LFEGainLabel);
  TntCheckBox2 = PageCheckBox(own, ov, "TntCheckBox2", u"Cut off Low frequency left/right channel ");
  v->addWidget(own);
  Button1 = PageButton(this, "Button1", u"확인(&O)");
  v->addWidget(Button1, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
  // Each start begins the second anew, so a quick series of changes leads to a single refresh
  // after the last one.
  Timer1.setSingleShot(true);
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] { FormShow(); });

  // The decoder's values.
  connect(ComboBox10, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // FormShow holds Tag at 1 while it fills the controls, and the dialog can also be open without
    // a decoder; in both cases there is nothing to set.
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->SetOutMode(index);
    // Reads the combo box, which already shows the new index, so it does not depend on what the
    // decoder made of the mode.
    ModeEnabling();
    FZuvACodec->SaveSpeaker();
    Timer1.start();
  });
  connect(TntComboBox3, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->FOutputBits = index;
    DecoderChanged(true, true);
  });
  // Connects a mixer box to its setter and saves after each change. clicked comes from the user
  // alone, not from setChecked in FormShow, so no check of Tag is needed.
  const auto mixerBox = [this](QCheckBox* box, auto set) {
    connect(box, &QCheckBox::clicked, this, [this, set](bool on) {
      if (!FZuvACodec) return;
      set(FZuvACodec->FPcmMixer, on);
      FZuvACodec->SaveSpeaker();
    });
  };
  mixerBox(TntCheckBox5, [](TMixer& m, bool on) { m.Fauto_gain = on; });
  mixerBox(CheckBox3, [](TMixer& m, bool on) { m.Fexpand_stereo = on; });
  mixerBox(CheckBox4, [](TMixer& m, bool on) { m.Fvoice_control = on; });
  mixerBox(TntCheckBox3, [](TMixer& m, bool on) { m.SetBoost(on); });
  mixerBox(TntCheckBox4, [](TMixer& m, bool on) {
    m.Fmatrix_normal = on;
    // The matrix is computed from the mixer's fields, so it has to be worked out again after one
    // of them is set directly.
    m.calc_matrix();
  });
  for (int i = 0; i < 3; ++i)
    connect(Levels[i], &QSlider::valueChanged, this, [this, i](int value) {
      // The label follows each change, even while FormShow fills the slider; only the decoder part
      // below is held back by Tag.
      ShowFormatted(LevelLabels[i], value);
      if (Tag != 0 || !FZuvACodec) return;
      // The slider's row picks the field: 0 is the voice level, 1 surround, 2 LFE. A slider at 250
      // stores 2.5, and the matrix is recomputed before the save.
      TMixer& m = FZuvACodec->FPcmMixer;
      (i == 0 ? m.Fclev : i == 1 ? m.Fslev : m.Flfelev) = float(value) / 100;
      m.calc_matrix();
      FZuvACodec->SaveSpeaker();
    });
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->FACAudioResample = index;
    DecoderChanged(true, true);
  });
  connect(TntComboBox2, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->FACResampleMode = index;
    // A new conversion quality is saved without setting the output mode again.
    DecoderChanged(false, true);
  });
  connect(SpinEdit3, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->FACResampleLimit = value;
    // The limit matters only while its box is ticked, so the output mode is set again only then.
    DecoderChanged(TntCheckBox6->isChecked(), true);
  });
  connect(TntCheckBox6, &QCheckBox::clicked, this, [this](bool on) {
    if (Tag != 0 || !FZuvACodec) return;
    FZuvACodec->FACResampleUseLimit = on;
    // Item 0 leaves the rate as it is, so without a chosen conversion the box changes nothing that
    // needs the mode set again.
    DecoderChanged(TntComboBox1->currentIndex() > 0, true);
  });
  // The dialog's own values, in memory at once, decoder or not.
  connect(TrackBar53, &QSlider::valueChanged, this, [this](int value) {
    // These handlers do not look at Tag, so they also run while FormShow fills the sliders. They
    // then write back the value just read, or the nearest one the slider's range allows.
    ShowFormatted(DolbyLabel, value);
    AudioDolbyDecVal = value;
  });
  connect(StatusTrackBar1, &QSlider::valueChanged, this, [this](int value) {
    ShowFormatted(HeadphoneLabel, value);
    AudioHeadphoneDim = value;
  });
  // toggled also fires for setChecked, so the dependent controls follow when FormShow changes the
  // box.
  connect(TntCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    AudioLFEUse = on;
    LFEEnabling();
  });
  connect(StatusTrackBar2, &QSlider::valueChanged, this, [this](int value) {
    ShowFormatted(LFEFreqLabel, value);
    AudioLFEfreq = value;
  });
  connect(StatusTrackBar3, &QSlider::valueChanged, this, [this](int value) {
    ShowFormatted(LFEGainLabel, value / 100.0);
    AudioLFEgain = value;
  });
  connect(TntCheckBox2, &QCheckBox::toggled, this, [](bool on) { AudioLFEcutLR = on; });
  // Translation comes last because it needs all controls and their texts in place; without a host
  // the built-in texts stay.
  if (FHost) FHost->TranslateForm(this);
}

void TAudioCodecPropForm::showEvent(QShowEvent* event) {
  // The controls are filled before the window appears, and again each time it is shown.
  FormShow();
  TModalDialog::showEvent(event);
}

// Sets the mode the decoder already has once more, after another of its fields was changed.
// Callers must have checked that there is a decoder.
void TAudioCodecPropForm::ReapplyMode() { FZuvACodec->SetOutMode(FZuvACodec->GetOutMode()); }

// The common end of the decoder handlers: set the mode again if asked, then save, then plan the
// refresh. The new field value must already be stored, and FZuvACodec must not be null.
void TAudioCodecPropForm::DecoderChanged(bool reapply, bool timer) {
  if (reapply) ReapplyMode();
  FZuvACodec->SaveSpeaker();
  if (timer) Timer1.start();
}

// Fills all controls from the decoder and the option variables. It runs on showing and again from
// the timer, so it must be repeatable. Without a decoder, its controls keep what they show and
// only the option part is filled.
void TAudioCodecPropForm::FormShow() {
  Tag = 1;
  if (TFFAudioCodec* c = FZuvACodec) {
    // Outside a filter graph there are no formats to report, so the three labels are emptied while
    // the settings below are still shown.
    if (c->GetFilterGraph()) {
      Label5->setText(c->GetCodecTag() + c->GetCodecInfo());
      Label6->setText(FormatText(int(c->FInFmt.nSamplesPerSec), c->FInFmt.nChannels, c->FInRawBps));
      Label7->setText(FormatText(int(c->FOutFmt.nSamplesPerSec), c->FOutFmt.nChannels, c->FOutFmt.wBitsPerSample));
    } else
      for (QLabel* l : {Label5, Label6, Label7}) l->clear();
    ComboBox10->setCurrentIndex(c->GetOutMode());
    TntComboBox3->setCurrentIndex(c->FOutputBits);
    const TMixer& m = c->FPcmMixer;
    TntCheckBox5->setChecked(m.Fauto_gain);
    CheckBox3->setChecked(m.Fexpand_stereo);
    CheckBox4->setChecked(m.Fvoice_control);
    TntCheckBox3->setChecked(m.FBoost);
    TntCheckBox4->setChecked(m.Fmatrix_normal);
    const float levels[3] = {m.Fclev, m.Fslev, m.Flfelev};
    // Turns factors back into percent. Rounding matters because value / 100 is often not exact as
    // a float, and cutting off could lose a step on each refresh.
    for (int i = 0; i < 3; ++i) Levels[i]->setValue(int(std::lround(levels[i] * 100)));
    TntComboBox1->setCurrentIndex(c->FACAudioResample);
    TntComboBox2->setCurrentIndex(c->FACResampleMode);
    SpinEdit3->setValue(c->FACResampleLimit);
    TntCheckBox6->setChecked(c->FACResampleUseLimit);
  }
  // setValue sends no signal when the value stays the same, so the labels are written here in any
  // case.
  for (int i = 0; i < 3; ++i) ShowFormatted(LevelLabels[i], Levels[i]->value());
  TrackBar53->setValue(AudioDolbyDecVal);
  StatusTrackBar1->setValue(AudioHeadphoneDim);
  TntCheckBox1->setChecked(AudioLFEUse);
  StatusTrackBar2->setValue(AudioLFEfreq);
  StatusTrackBar3->setValue(AudioLFEgain);
  TntCheckBox2->setChecked(AudioLFEcutLR);
  ShowFormatted(DolbyLabel, TrackBar53->value());
  ShowFormatted(HeadphoneLabel, StatusTrackBar1->value());
  ShowFormatted(LFEFreqLabel, StatusTrackBar2->value());
  ShowFormatted(LFEGainLabel, StatusTrackBar3->value() / 100.0);
  ModeEnabling();
  LFEEnabling();
  // The slider keeps its value within -1000 to 1000. If the variable held 5000 and the slider
  // already stood at 1000, no signal would come, so the variable is brought in line here.
  AudioLFEgain = StatusTrackBar3->value();
  // Handlers reach the decoder again from here on. A return added above this line would leave its
  // controls without effect.
  Tag = 0;
}

// Enables what the chosen mode can use: the mixer for any mode but 0, the delay for the two Dolby
// decoder modes 18 and 19, the headphone distance for mode 20 but not 21. With no selection the
// index is -1 and all of it is disabled.
void TAudioCodecPropForm::ModeEnabling() {
  const int mode = ComboBox10->currentIndex();
  for (QWidget* w : {static_cast<QWidget*>(TntCheckBox5), static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(CheckBox4),
                     static_cast<QWidget*>(TntCheckBox3), static_cast<QWidget*>(TntCheckBox4)})
    w->setEnabled(mode > 0);
  for (int i = 0; i < 3; ++i) {
    Levels[i]->setEnabled(mode > 0);
    LevelLabels[i]->setEnabled(mode > 0);
  }
  TrackBar53->setEnabled(mode == 18 || mode == 19);
  DolbyLabel->setEnabled(mode == 18 || mode == 19);
  StatusTrackBar1->setEnabled(mode == 20);
  HeadphoneLabel->setEnabled(mode == 20);
}

// Besides enabling the controls, this copies the box into AudioLFEUse, so box and variable agree
// even when setChecked changed nothing and sent no signal.
void TAudioCodecPropForm::LFEEnabling() {
  const bool on = TntCheckBox1->isChecked();
  AudioLFEUse = on;
  for (QWidget* w : {static_cast<QWidget*>(LFEFreqLabel), static_cast<QWidget*>(StatusTrackBar2),
                     static_cast<QWidget*>(LFEGainLabel), static_cast<QWidget*>(StatusTrackBar3), static_cast<QWidget*>(TntCheckBox2)})
    w->setEnabled(on);
}

// The dialog's six values go to the default option area, whichever set is selected.
void TAudioCodecPropForm::done(int result) {
  // Accepting and rejecting both end here, so the values are stored either way. The timer is
  // stopped first, so that no pending refresh fills the controls after closing.
  Timer1.stop();
  {
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OptionArea"), false);
    // If the area cannot be opened, the values still hold in memory for this run but are not
    // stored. The inner block releases the key before the base class ends the dialog.
    if (key.Open()) {
      SettingsStore->WriteInteger(QStringLiteral("AudioDolbyDecVal"), AudioDolbyDecVal);
      SettingsStore->WriteInteger(QStringLiteral("AudioHeadphoneDim"), AudioHeadphoneDim);
      SettingsStore->WriteBool(QStringLiteral("AudioLFEUse"), AudioLFEUse);
      SettingsStore->WriteInteger(QStringLiteral("AudioLFEfreq"), AudioLFEfreq);
      SettingsStore->WriteInteger(QStringLiteral("AudioLFEgain"), AudioLFEgain);
      SettingsStore->WriteBool(QStringLiteral("AudioLFEcutLR"), AudioLFEcutLR);
    }
  }
  TModalDialog::done(result);
}
