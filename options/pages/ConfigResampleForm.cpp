/*
 * Builds the audio resampler and output format page and registers it under number 445. Its
 * controls are tied to options through TEffectRows and FRows, and the base class loads and saves
 * them. One extra row stores nothing: at load it enables or disables the two output combos
 * according to a setting that belongs to another page.
 */
#include "options/pages/ConfigResampleForm.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

namespace {
// Shown in both groups, since each depends on the same filter mode.
constexpr char16_t CopyModeNote[] = u"이 기능은 음성 처리 필터가 \"기본 음성 필터 - Copy Transform\" 모드일 때만 동작합니다.";
}

TConfigResampleForm::TConfigResampleForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigResampleForm")) {
  MainPageControl->setTabText(0, QStringLiteral("리샘플러/출력"));
  auto* v = new QVBoxLayout(MainTabSheet);
  TEffectRows rows(FRows);
  auto* resample = new QGroupBox(QStringLiteral("리샘플러"), MainTabSheet);
  resample->setObjectName(QStringLiteral("GroupBox1"));
  auto* rv = new QVBoxLayout(resample);
  QLabel* note = PageLabel(resample, "Label1", CopyModeNote);
  note->setWordWrap(true);
  rv->addWidget(note);
  auto* rf = new QFormLayout;
  rv->addLayout(rf);
  // The combos are given captions without values, so the position stands for the choice: 0 keeps
  // the source rate, 1 is 44,100 Hz. Keep the order and add new entries at the end.
  rows.Combo(resample, rf, "TntComboBox1", u"", "AFResampleRate",
             {u"원본 그대로 출력", u"44,100Hz로 변환", u"48,000Hz로 변환", u"96,000Hz로 변환", u"22,050Hz로 변환", u"24,000Hz로 변환",
              u"11,025Hz로 변환", u"12,000Hz로 변환", u"8,000Hz로 변환"});
  rows.Combo(resample, rf, "TntComboBox2", u"", "AFResampleMode",
             {u"기본 품질 변환", u"가장 빠른 변환(avc)", u"보통 품질 변환(avc - 권장)", u"높은 품질 변환(avc)", u"높은 품질 변환(sinc)",
              u"보통 품질 변환(sinc)", u"가장 빠른 변환(sinc)", u"기본 품질 변환(zoh)", u"기본 품질 변환(linear)"});
  // The second choice uses the sampling rate typed in the spin box below as its threshold.
  rows.Radios(resample, rv, "AFResampleIf",
              {{"RadioButton1", u"항상 사용합니다."}, {"RadioButton2", u"아래의 샘플링 레이트보다 작으면 사용합니다."}});
  auto* bf = new QFormLayout;
  rv->addLayout(bf);
  // The threshold in Hz, 8000 to 100000. It stays editable under either radio button.
  QSpinBox* below = PageSpinBox(resample, bf, "SpinEdit3", u"", 8000, 100000);
  FRows.Number(QStringLiteral("AFResampleIfVal"), below, TRowApply::InMemory);
  v->addWidget(resample);

  auto* output = new QGroupBox(QStringLiteral("출력"), MainTabSheet);
  output->setObjectName(QStringLiteral("GroupBox2"));
  auto* ov = new QVBoxLayout(output);
  QLabel* outputNote = PageLabel(output, "Label2", CopyModeNote);
  outputNote->setWordWrap(true);
  ov->addWidget(outputNote);
  auto* of = new QFormLayout;
  ov->addLayout(of);
  TntComboBox3 = rows.Combo(output, of, "TntComboBox3", u"출력 비트:", "AFOutputBits",
                            {u"변경 하지 않음(권장)", u"16 비트", u"24 비트", u"32 비트", u"32 비트(실수)"});
  TntComboBox4 = rows.Combo(output, of, "TntComboBox4", u"출력 모드:", "AFOutputMode",
                            {u"입력 (원본)그대로 출력(권장)", u"1/0 - mono", u"2/0 - stereo", u"3/0 - 3 front", u"2/1 - surround",
                             u"3/1 - surround", u"2/2 - quadro", u"3/2 - 5 channels", u"1/0+LFE 1.1 mono", u"2/0+LFE 2.1 stereo",
                             u"3/0+LFE 3.1 front", u"2/1+LFE 3.1 surround", u"3/1+LFE 4.1 surround", u"2/2+LFE 4.1 quadro",
                             u"3/2+LFE 5.1 channels", u"Dolby Surround/ProLogic", u"Dolby ProLogic II", u"Dolby Decoder(virtual 5ch)",
                             u"Dolby Decoder(virtual 6ch)", u"Virtual Headphone mode 1(2ch)", u"Virtual Headphone mode 2(2ch)"});
  v->addWidget(output);
  v->addStretch(1);
  // The own audio decoder's choice of page 15 leaves the output format to the built-in decoder.
  FRows.Custom(
      output,
      [this] {
        // Any value but 0 leaves the two combos usable, and so does a missing one, which reads as
        // 1. This runs only when the rows load, so a change made on the other page shows at the
        // next load.
        const bool own = ReadOptionInteger(QStringLiteral("UseAudioCodecKind"), 1) != 0;
        TntComboBox3->setEnabled(own);
        TntComboBox4->setEnabled(own);
      },
      [] {});
  FormCreate();
}

void RegisterConfigResampleForm() {
  RegisterConfigPage(445, [](QWidget* owner, TConfigHost* host) { return new TConfigResampleForm(owner, host); });
}
