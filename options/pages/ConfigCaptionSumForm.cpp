/*
 * Builds a three-tab page for merged subtitles, external subtitle handling and speech output. Its
 * rows put changes into the options in memory, and some handlers also push the value into the live
 * subtitle model or the test voice, each of which may be absent and is tested before use.
 * LoadOption fills the voice list first and then loads the rows, because the stored voice is an
 * index into that list. Test creates the voice that the rate and volume sliders adjust from then
 * on. No shared redraw is set here, so a row that needs one asks for it in its own handler.
 */
#include "options/pages/ConfigCaptionSumForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "options/pages/SpeechVoiceList.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Creates a titled group, adds it to the given layout and returns it still without an inner
// layout, which the caller has to supply.
QGroupBox* Group(QWidget* parent, QLayout* layout, const char* name, const char16_t* title) {
  auto* g = new QGroupBox(QString::fromUtf16(title), parent);
  g->setObjectName(QString::fromLatin1(name));
  layout->addWidget(g);
  return g;
}

// A slider with its formatted label and a button that puts its default back.
QSlider* DefaultedSlider(QWidget* parent, QFormLayout* form, const char* name, const char16_t* format, int low, int high,
                         QLabel*& label, QPushButton*& reset, const char* resetName) {
  // Hands the label and the button back through its reference parameters. The button is not
  // connected here, since the default differs per slider: the constructor connects one to 0 and
  // the other to 100. The label starts with the bare format text, and ShowFormatted puts the
  // number in later.
  QSlider* s = PageSlider(parent, name, low, high);
  label = PageFormatLabel(parent, (QByteArray("Label_") + name).constData(), format);
  reset = PageButton(parent, resetName, u"기본");
  auto* row = new QHBoxLayout;
  row->addWidget(s, 1);
  row->addWidget(reset);
  form->addRow(label, row);
  return s;
}

}  // namespace

TConfigCaptionSumForm::TConfigCaptionSumForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigCaptionSumForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("통합 자막"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    TntCheckBox8 = PageCheckBox(t, v, "TntCheckBox8", u"통합 자막을 동시에 출력합니다.");
    auto* lines = new QHBoxLayout;
    TntCheckBox47 = new QCheckBox(QStringLiteral("기준 언어의 문단 줄수를 고정합니다."), t);
    TntCheckBox47->setObjectName(QStringLiteral("TntCheckBox47"));
    SpinEdit34 = PageSpin(t, "SpinEdit34", 1, 20);
    auto* unit = new QLabel(QStringLiteral("줄"), t);
    unit->setObjectName(QStringLiteral("Label_SpinEdit34"));
    lines->addWidget(TntCheckBox47);
    lines->addWidget(SpinEdit34);
    lines->addWidget(unit);
    lines->addStretch(1);
    v->addLayout(lines);
    TntCheckBox30 = PageCheckBox(t, v, "TntCheckBox30", u"다중 자막을 통합 자막(Class)으로 처리 합니다.");
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"두번째 자막 위치에 자막을 자동으로 출력 합니다.");
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"외부 자막/기타");
    auto* v = new QVBoxLayout(t);
    QGroupBox* outside = Group(t, v, "GroupBox1", u"외부 자막 처리 모듈 사용");
    auto* ov = new QVBoxLayout(outside);
    auto* use = new QHBoxLayout;
    TntCheckBox2 = new QCheckBox(QStringLiteral("사용합니다."), outside);
    TntCheckBox2->setObjectName(QStringLiteral("TntCheckBox2"));
    TntEdit2 = PageEdit(outside, "TntEdit2");
    use->addWidget(TntCheckBox2);
    use->addWidget(TntEdit2, 1);
    ov->addLayout(use);
    TntCheckBox4 = PageCheckBox(outside, ov, "TntCheckBox4", u"기본 자막 스타일을 강제로 적용");
    TntCheckBox5 = PageCheckBox(outside, ov, "TntCheckBox5", u"실시간 렌더링");
    TntCheckBox11 = PageCheckBox(outside, ov, "TntCheckBox11", u"자막의 위치를 비디오 안쪽에 위치 시킵니다.");
    QGroupBox* sync = Group(t, v, "GroupBox2", u"자막 밀기/당기기 간격");
    auto* sf = new QFormLayout(sync);
    // The first interval starts at 10, while the second may go down to 0.
    SpinEdit3 = PageSpinBox(sync, sf, "SpinEdit3", u"첫번째:", 10, 1000000);
    SpinEdit4 = PageSpinBox(sync, sf, "SpinEdit4", u"두번째:", 0, 1000000);
    CheckBox177 = PageCheckBox(t, v, "CheckBox177", u"SMI 자막에 설정된 기본 자막색을 사용합니다.");
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntEdit1 = PageEdit(t, "TntEdit1");
    auto* langLabel = new QLabel(QStringLiteral("기본자막언어(예 KRCC등):"), t);
    langLabel->setObjectName(QStringLiteral("Label_TntEdit1"));
    form->addRow(langLabel, TntEdit1);
    auto* stop = new QHBoxLayout;
    TntCheckBox1 = new QCheckBox(QStringLiteral("자막 종료 시간을 자동으로 처리 합니다."), t);
    TntCheckBox1->setObjectName(QStringLiteral("TntCheckBox1"));
    SpinEdit1 = PageSpin(t, "SpinEdit1", 1, 20000);
    SpinEdit1->setSuffix(QStringLiteral(" ms"));
    stop->addWidget(TntCheckBox1);
    stop->addWidget(SpinEdit1);
    stop->addStretch(1);
    v->addLayout(stop);
    auto* cc = new QFormLayout;
    v->addLayout(cc);
    TntComboBox2 = PageComboBox(t, cc, "TntComboBox2", u"Closed Caption(CC) 처리:",
                                {u"처리하지 않습니다.(권장)", u"텍스트(자막으)로 처리 합니다.", u"이미지로 처리 합니다."});
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"음성 텍스트 변환(TTS)");
    auto* v = new QVBoxLayout(t);
    TntCheckBox6 = PageCheckBox(t, v, "TntCheckBox6", u"자막 출력시 사용합니다.");
    TntCheckBox7 = PageCheckBox(t, v, "TntCheckBox7", u"메시지 출력시 사용합니다.");
    TntCheckBox10 = PageCheckBox(t, v, "TntCheckBox10", u"재생 시작시 제목을 출력 합니다.");
    auto* form = new QFormLayout;
    v->addLayout(form);
    // Starts without items; LoadOption fills it with the voices of the host's list.
    TntComboBox1 = PageComboBox(t, form, "TntComboBox1", u"음성 엔진:", {});
    StatusTrackBar3 = DefaultedSlider(t, form, "StatusTrackBar3", u"속도(%.0n):", -10, 10, Label_StatusTrackBar3, TntButton3, "TntButton3");
    // The doubled percent sign is the format's way of printing a single one after the number.
    StatusTrackBar9 =
        DefaultedSlider(t, form, "StatusTrackBar9", u"볼륨(%.0n%%):", 0, 100, Label_StatusTrackBar9, TntButton9, "TntButton9");
    auto* test = new QHBoxLayout;
    TntEdit3 = PageEdit(t, "TntEdit3");
    TntEdit3->setText(QStringLiteral("You have selected Sample TTS Voice as the computer's default voice."));
    Button4 = PageButton(t, "Button4", u"테스트");
    test->addWidget(TntEdit3, 1);
    test->addWidget(Button4);
    v->addLayout(test);
    v->addStretch(1);
  }

  // Ignores its argument, which is why the parameter is auto: the same handler fits rows whatever
  // type of value they report.
  auto refresh = [this](auto) { RefreshCaption(false); };
  FRows.Check(QStringLiteral("CaptionPutAllLang"), TntCheckBox8, A::InMemory, refresh);
  // The option alone would not reach subtitles that are already loaded, so the flag is also set in
  // the model before the redraw. Drawing first would still show the old line count.
  FRows.Check(QStringLiteral("CaptionUseFixLine"), TntCheckBox47, A::InMemory, [this](bool on) {
    if (TSmiAnalysis* model = Model()) model->FUseParamFix = on;
    RefreshCaption(false);
  });
  FRows.Number(QStringLiteral("CaptionCntFixLine"), SpinEdit34, A::InMemory, [this](int lines) {
    if (TSmiAnalysis* model = Model()) model->FParamFixVal = lines;
    RefreshCaption(false);
  });
  // No handler and no redraw here: a change only updates the option.
  FRows.Check(QStringLiteral("CaptionMultiMode"), TntCheckBox30, A::InMemory);
  FRows.Check(QStringLiteral("CaptionSecAutoSelect"), TntCheckBox3, A::InMemory, refresh);
  FRows.Check(QStringLiteral("CaptionUseExternalExt"), TntCheckBox2, A::InMemory);
  FRows.Text(QStringLiteral("CaptionExternalExtStr"), TntEdit2, A::InMemory);
  FRows.Check(QStringLiteral("CaptionExternalForceStyle"), TntCheckBox4, A::InMemory);
  FRows.Check(QStringLiteral("CaptionExternalRTRender"), TntCheckBox5, A::InMemory);
  FRows.Check(QStringLiteral("CaptionExternalOnVid"), TntCheckBox11, A::InMemory);
  FRows.Number(QStringLiteral("CaptionSyncFirst"), SpinEdit3, A::InMemory);
  FRows.Number(QStringLiteral("CaptionSyncSecond"), SpinEdit4, A::InMemory);
  // The redraw depends on the host reporting a base colour for the subtitle; without one the
  // switch only changes the option.
  FRows.Check(QStringLiteral("CaptionUseAltColor"), CheckBox177, A::InMemory, [this](bool) {
    if (FHost && FHost->SubtitleBaseColourSet()) RefreshCaption(false);
  });
  // Its default is the language's class list.
  FRows.Text(QStringLiteral("CaptionDefLang2"), TntEdit1, CaptionDefClassStr);
  connect(TntEdit1, &QLineEdit::textChanged, this, [this](const QString& classes) {
    SetNamedOption(QStringLiteral("CaptionDefLang2"), classes);
    if (TSmiAnalysis* model = Model()) model->SetDefaultClass(classes);
  });
  // These two stop-time rows update the option and the model but ask for no redraw.
  FRows.Check(QStringLiteral("CaptionUseAutoStop"), TntCheckBox1, A::InMemory, [this](bool on) {
    if (TSmiAnalysis* model = Model()) model->FUseAutoStop = on;
  });
  FRows.Number(QStringLiteral("CaptionAutoStopTime"), SpinEdit1, A::InMemory, [this](int ms) {
    if (TSmiAnalysis* model = Model()) model->FAutoStopTime = ms;
  });
  FRows.Index(QStringLiteral("CaptionCCToSub"), TntComboBox2, A::InMemory);
  FRows.Check(QStringLiteral("TTSUsingSubtitle"), TntCheckBox6, A::InMemory);
  FRows.Check(QStringLiteral("TTSUsingMessage"), TntCheckBox7, A::InMemory);
  FRows.Check(QStringLiteral("TTSUsingTitle"), TntCheckBox10, A::InMemory);
  // An index beyond the voices picks the first; a negative one picks none.
  FRows.Custom(
      TntComboBox1,
      [this] {
        // With three voices listed, a stored 2 selects the third, a stored 5 falls back to the
        // first, and -1 clears the selection. With an empty list there is nothing to select.
        const int index = ReadOptionInteger(QStringLiteral("TTSVoiceIndex"), 0);
        if (TntComboBox1->count() > 0) TntComboBox1->setCurrentIndex(index < TntComboBox1->count() ? index : 0);
        if (index < 0) TntComboBox1->setCurrentIndex(-1);
      },
      [this] { SettingsStore->WriteInteger(QStringLiteral("TTSVoiceIndex"), TntComboBox1->currentIndex()); });
  // activated is emitted only for a choice made by the user. Clearing and refilling the list in
  // LoadOption changes the current index too, and must not overwrite the chosen voice in memory.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this,
          [](int index) { SetNamedOption(QStringLiteral("TTSVoiceIndex"), std::int32_t(index)); });
  // Also adjusts the voice left by the last test, so moving the slider can be heard without
  // pressing the button again. Before the first test there is no voice and only the label and the
  // option follow.
  FRows.Number(QStringLiteral("TTSVoiceRate"), StatusTrackBar3, A::InMemory, [this](int rate) {
    ShowFormatted(Label_StatusTrackBar3, rate);
    if (FVoice) FVoice->SetRate(rate);
  });
  FRows.Number(QStringLiteral("TTSVoiceVolume"), StatusTrackBar9, A::InMemory, [this](int volume) {
    ShowFormatted(Label_StatusTrackBar9, volume);
    if (FVoice) FVoice->SetVolume(volume);
  });
  // Moves the slider only; label, option and voice follow through the row's handler, as if the
  // user had dragged it.
  connect(TntButton3, &QPushButton::clicked, this, [this] { StatusTrackBar3->setValue(0); });
  connect(TntButton9, &QPushButton::clicked, this, [this] { StatusTrackBar9->setValue(100); });
  connect(Button4, &QPushButton::clicked, this, [this] { Test(); });
  FormCreate();
}

TConfigCaptionSumForm::~TConfigCaptionSumForm() = default;

// Asked from the host at each use rather than kept, as the model can differ or be missing from one
// change to the next. Callers have to test for null.
TSmiAnalysis* TConfigCaptionSumForm::Model() const { return FHost ? FHost->SubtitleModel() : nullptr; }

void TConfigCaptionSumForm::LoadOption() {
  // An exception from listing voices or reading settings ends the loading here without leaving the
  // method; the page then keeps what was filled in up to that point.
  try {
    if (FHost) {
      TVoiceList& voices = FHost->VoiceList();
      // The list belongs to the host and is filled in place, so voices are enumerated only while
      // it is empty, and later loads reuse it.
      if (voices.empty()) EnumSpeechVoices(voices);
      TntComboBox1->clear();
      for (const TVoiceEntry& voice : voices) TntComboBox1->addItem(voice.Name);
    }
    TStoreKeyBlock key(FSrcRegKey, true);
    // Without the settings key the rows keep their present values, but the voices are already
    // listed.
    if (!key.Open()) return;
    FRows.Load();
    // A slider that already stands at the loaded value emits no change, so its handler may not
    // run; without these calls the label could go on showing the raw format text.
    ShowFormatted(Label_StatusTrackBar3, StatusTrackBar3->value());
    ShowFormatted(Label_StatusTrackBar9, StatusTrackBar9->value());
  } catch (...) {
  }
}

void TConfigCaptionSumForm::Test() {
  const QString text = TntEdit3->text();
  // Lets go of the previous voice before the next one is created, so two never exist side by side.
  FVoice.reset();
  FVoice = CreateSpeechVoice();
  // Speech may be unavailable, in which case the button does nothing.
  if (!FVoice) return;
  const int index = TntComboBox1->currentIndex();
  // The box and the host's list share their order, so the index leads to the voice's token. With
  // no selection, -1, or an index past the list, no voice is set and the new object keeps the one
  // it came with.
  if (FHost && index >= 0 && index < int(FHost->VoiceList().size())) FVoice->SetVoice(FHost->VoiceList()[std::size_t(index)].Token);
  FVoice->SetRate(StatusTrackBar3->value());
  FVoice->SetVolume(StatusTrackBar9->value());
  // The call returns while the speech goes on, so the voice is held in a member and not in a local
  // variable, which would be destroyed at the end of this method.
  FVoice->SpeakAsync(text);
}

void RegisterConfigCaptionSumForm() {
  // Ties page number 454 to a function that builds the form when asked.
  RegisterConfigPage(454, [](QWidget* owner, TConfigHost* host) { return new TConfigCaptionSumForm(owner, host); });
}
