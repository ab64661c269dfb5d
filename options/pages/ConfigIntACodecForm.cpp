/*
 * Builds three tabs that pick a decoder family, the formats and libraries of the player's own
 * decoder, and its output. The constructor creates the widgets and registers them in FRows, which
 * carries the loading and saving; the family choice drives ApplyFamily, which shows or hides the
 * other two tabs. LoadOption fills two of the layout combos once, loads the rows and applies the
 * family. The default, select and clear buttons change tick boxes found by object name through
 * Box. The settings buttons prefer the filter or decoder that is playing and otherwise use one
 * made for the purpose.
 */
#include "options/pages/ConfigIntACodecForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/AudioCodecPropForm.h"
#include "options/pages/PageControls.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/win32/Program.h"

namespace {

// A tick box and its option. Captions repeat ("Use DMO(권장)" appears twice), so code finds a box by
// its object name.
struct TCodecBox {
  const char* box;
  const char* option;
  const char16_t* caption;
  bool def;
};
// The boxes are laid out two to a row in this order. Up to "Use OggVorbis.DLL" each format is
// followed by the box for its library; from LPCM on each box is a format of its own. One entry
// inserted in the first part would split the pairs across rows.
const TCodecBox kBoxes[IntAudioCodecBoxes] = {
    {"CheckBox162", "CodecOLDWMA", u"Old WMA", true},         {"CheckBox243", "CodecOLDWMADLL", u"Use DMO(권장)", true},
    {"CheckBox163", "CodecWMA789", u"WMA7, 8, 9", true},      {"CheckBox244", "CodecWMA789DLL", u"Use DMO(권장)", true},
    {"CheckBox165", "CodecA52", u"AC3", true},                {"TntCheckBox10", "CodecA52DLL", u"Use LibA52.DLL", false},
    {"CheckBox189", "CodecDTS", u"DTS", true},                {"TntCheckBox11", "CodecDTSDLL", u"Use LibDTS.DLL", true},
    {"CheckBox164", "CodecMPG2", u"MP1/MP2", true},           {"CheckBox187", "CodecMPG2MAD", u"Use LibMAD.DLL(고품질)", true},
    {"CheckBox171", "CodecMPG3_1", u"MP3", true},             {"CheckBox188", "CodecMPG3MAD", u"Use LibMAD.DLL(고품질)", true},
    {"TntCheckBox2", "CodecAAC", u"AAC", true},               {"TntCheckBox3", "CodecAACReal", u"Use LibFAAD2.DLL", false},
    {"TntCheckBox5", "CodecOggVorbis", u"Vorbis", true},      {"TntCheckBox6", "CodecOggLibavcodec", u"Use OggVorbis.DLL(권장)", true},
    {"TntCheckBox1", "CodecMPEG2LPCM", u"LPCM", true},        {"TntCheckBox31", "CodecFLAC", u"FLAC", true},
    {"TntCheckBox32", "CodecADPCM", u"IMA ADPCM", true},      {"TntCheckBox33", "CodecAMR", u"AMR", true},
    {"TntCheckBox4", "CodecRealAudio", u"Real Audio(리얼 엔진)", true}, {"TntCheckBox7", "CodecTTA", u"TTA", false},
    {"TntCheckBox12", "CodecWavePack", u"Wave Pack", true},   {"CheckBox160", "Codec8PCM", u"8 Bits PCM(Test Only)", false},
    {"CheckBox200", "Codec16PCM", u"16 Bits PCM", false},     {"TntCheckBox25", "Codec24PCM", u"24 Bits PCM", false},
    {"TntCheckBox26", "Codec32PCM", u"32 Bits PCM", false},   {"TntCheckBox27", "CodecFloatPCM", u"32 Bits(Float) PCM", false},
};
// What the three buttons check and uncheck.
const char* const kSelectAll[] = {"CheckBox162", "CheckBox163", "CheckBox243", "CheckBox244", "CheckBox165",   "CheckBox189",
                                  "CheckBox164", "CheckBox171", "TntCheckBox2", "TntCheckBox5", "TntCheckBox6", "CheckBox200",
                                  "TntCheckBox1", "CheckBox160", "TntCheckBox4", "TntCheckBox31", "TntCheckBox32", "TntCheckBox33",
                                  "TntCheckBox7"};
// Boxes named in neither default list, such as CheckBox187 or TntCheckBox12, keep their state.
// Each name here must be an object name from kBoxes, since the pointer from Box is used without a
// test.
const char* const kDefaultOn[] = {"CheckBox162", "CheckBox163", "CheckBox243",  "CheckBox244",   "CheckBox165",   "CheckBox189",
                                  "CheckBox164", "CheckBox171", "TntCheckBox2", "TntCheckBox5",  "TntCheckBox6",  "TntCheckBox1",
                                  "TntCheckBox31", "TntCheckBox32", "TntCheckBox33", "TntCheckBox4", "TntCheckBox11"};
const char* const kDefaultOff[] = {"CheckBox200", "CheckBox160", "TntCheckBox3", "TntCheckBox7", "TntCheckBox10"};
// Library boxes that "전체 선택" leaves alone but "전체 해제" unticks: LibFAAD2, LibDTS and LibA52.
const char* const kClearAlso[] = {"TntCheckBox3", "TntCheckBox11", "TntCheckBox10"};

constexpr GUID CLSID_LAVAudio = "{E8E73B6B-4CB3-44A4-BE99-4F7BCB96E491}"_guid;
constexpr GUID CLSID_TemporaryAudioCodec = "{E1E7653A-BB1F-4ABE-8CCF-1393AB093E49}"_guid;

}  // namespace

TConfigIntACodecForm::TConfigIntACodecForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigIntACodecForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("기본"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* family = new QGroupBox(QStringLiteral("코덱 종류"), t);
    family->setObjectName(QStringLiteral("GroupBox1"));
    auto* fv = new QVBoxLayout(family);
    rbLAV = PageRadio(family, fv, "rbLAV", u"Use Zuv Built-in LAV Audio Codec");
    rbZuv = PageRadio(family, fv, "rbZuv", u"Use Zuv Audio Codec");
    rbDisable = PageRadio(family, fv, "rbDisable", u"ALL Disable");
    BtnLAVSet = PageButton(family, "BtnLAVSet", u"Audio Codec Setting");
    fv->addWidget(BtnLAVSet, 0, Qt::AlignLeft);
    v->addWidget(family);
    v->addStretch(1);
  }
  {
    // The tabs must be made in this order, because ApplyFamily addresses them by index: this one
    // is 1 and the output tab is 2.
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"코덱 설정");
    auto* v = new QVBoxLayout(t);
    auto* grid = new QGridLayout;
    v->addLayout(grid);
    for (int i = 0; i < IntAudioCodecBoxes; ++i) {
      CodecBoxes[i] = new QCheckBox(QString::fromUtf16(kBoxes[i].caption), t);
      CodecBoxes[i]->setObjectName(QString::fromLatin1(kBoxes[i].box));
      grid->addWidget(CodecBoxes[i], i / 2, i % 2);
      FRows.Check(QString::fromLatin1(kBoxes[i].option), CodecBoxes[i], kBoxes[i].def);
    }
    auto* speakers = new QFormLayout;
    v->addLayout(speakers);
    // The position in this table is the tag passed to SpeakerSettingsClick, so the order here and
    // the codec choice there belong together.
    const std::tuple<const char*, const char16_t*, const char*, const char*> layouts[3] = {
        {"ComboBox10", u"AC3 스피커 구성", "TntButton1", "CodecAC3OutMode"},
        {"ComboBox20", u"DTS 스피커 구성", "TntButton2", "CodecDTSOutMode"},
        {"ComboBox14", u"그외 스피커 구성", "TntButton3", "CodecMPEGOutMode"}};
    QComboBox** boxes[3] = {&ComboBox10, &ComboBox20, &ComboBox14};
    for (int n = 0; n < 3; ++n) {
      const auto& [combo, label, button, option] = layouts[n];
      auto* row = new QHBoxLayout;
      *boxes[n] = new QComboBox(t);
      (*boxes[n])->setObjectName(QString::fromLatin1(combo));
      SpeakerButtons[n] = PageButton(t, button, u"...");
      row->addWidget(*boxes[n], 1);
      row->addWidget(SpeakerButtons[n]);
      speakers->addRow(PageLabel(t, (QByteArray("Label_") + combo).constData(), label), row);
      // n is captured by value, so each button keeps its own tag after the loop has ended.
      connect(SpeakerButtons[n], &QPushButton::clicked, this, [this, n] { SpeakerSettingsClick(n); });
    }
    // The rows of the three combos work by index into this list, so moving an entry would change
    // what a stored number means. Only ComboBox10 is filled here; LoadOption copies its items to
    // the other two.
    ComboBox10->addItems({QStringLiteral("입력 (원본)그대로 출력"), QStringLiteral("1/0 - mono"), QStringLiteral("2/0 - stereo"),
                          QStringLiteral("3/0 - 3 front"), QStringLiteral("2/1 - surround"), QStringLiteral("3/1 - surround"),
                          QStringLiteral("2/2 - quadro"), QStringLiteral("3/2 - 5 channels"), QStringLiteral("1/0+LFE 1.1 mono"),
                          QStringLiteral("2/0+LFE 2.1 stereo"), QStringLiteral("3/0+LFE 3.1 front"),
                          QStringLiteral("2/1+LFE 3.1 surround"), QStringLiteral("3/1+LFE 4.1 surround"),
                          QStringLiteral("2/2+LFE 4.1 quadro"), QStringLiteral("3/2+LFE 5.1 channels"),
                          QStringLiteral("Dolby Surround/ProLogic"), QStringLiteral("Dolby ProLogic II"),
                          QStringLiteral("S/PDIF(passthrough - Digital out)"), QStringLiteral("Dolby Decoder(virtual 5ch)"),
                          QStringLiteral("Dolby Decoder(virtual 6ch)"), QStringLiteral("Virtual Headphone mode 1(2ch)"),
                          QStringLiteral("Virtual Headphone mode 2(2ch)")});
    for (int n = 0; n < 3; ++n) {
      // The default 2 is "2/0 - stereo", counting from 0 for "입력 (원본)그대로 출력".
      TOptionRows::OutsideDefault(QString::fromLatin1(std::get<3>(layouts[n])), std::int32_t(2));
      FRows.Index(QString::fromLatin1(std::get<3>(layouts[n])), *boxes[n], A::StoredOnly);
    }
    // A layout chosen for AC-3 or DTS takes that format on.
    connect(ComboBox10, qOverload<int>(&QComboBox::activated), this, [this] { Box("CheckBox165")->setChecked(true); });
    // activated is sent for the user's choice and not by setCurrentIndex, so loading a stored
    // layout does not tick the format's box.
    connect(ComboBox20, qOverload<int>(&QComboBox::activated), this, [this] { Box("CheckBox189")->setChecked(true); });
    auto* buttons = new QHBoxLayout;
    Button67 = PageButton(t, "Button67", u"기본 값");
    Button66 = PageButton(t, "Button66", u"전체 선택");
    Button68 = PageButton(t, "Button68", u"전체 해제");
    for (QPushButton* b : {Button67, Button66, Button68}) buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"출력 설정");
    auto* v = new QVBoxLayout(t);
    auto* mode = new QGroupBox(QStringLiteral("출력"), t);
    mode->setObjectName(QStringLiteral("GroupBox2"));
    auto* mv = new QVBoxLayout(mode);
    OutputModes[0] = PageRadio(mode, mv, "TntRadioButton1", u"일반 적인 PCM출력(권장)");
    OutputModes[1] = PageRadio(mode, mv, "TntRadioButton2", u"AC3(Dolby Digital)로 압축, S/PDIF출력");
    OutputModes[2] = PageRadio(mode, mv, "TntRadioButton3", u"LPCM 출력");
    v->addWidget(mode);
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntComboBox1 = PageComboBox(t, form, "TntComboBox1", u"출력 비트:", {u"16 비트(권장)", u"24 비트", u"32 비트", u"32 비트(실수)"});
    ComboBox2 = PageComboBox(t, form, "ComboBox2", u"AC3 압축 비트레이트:",
                             {u"32K bps", u"40K bps", u"48K bps", u"56K bps", u"64K bps", u"80K bps", u"96K bps", u"112K bps",
                              u"128K bps", u"160K bps", u"192K bps", u"224K bps", u"256K bps", u"320K bps", u"384K bps", u"448K bps",
                              u"512K bps", u"576K bps", u"640K bps(권장)"});
    TntCheckBox8 = PageCheckBox(t, v, "TntCheckBox8", u"AC3/DTS/LPCM/AAC일경우 PCM입력을 받지 않습니다.");
    TntCheckBox9 = PageCheckBox(t, v, "TntCheckBox9", u"AC3로 압축해서 S/PDIF출력을 하는 필터를 사용합니다.");
    v->addStretch(1);
  }
  // The callback's tag is 0 for LAV, 1 for the player's own decoder and 2 for none, the same
  // numbers that LoadOption works out.
  FRows.Choice(QStringLiteral("UseAudioCodecKind"), {rbLAV, rbZuv, rbDisable}, A::StoredOnly, [this](int tag) { ApplyFamily(tag); });
  FRows.Choice(QStringLiteral("AudioOutputMode"), {OutputModes[0], OutputModes[1], OutputModes[2]}, A::StoredOnly, {}, true);
  TOptionRows::OutsideDefault(QStringLiteral("AudioOutputBits"), std::int32_t(0));
  // Index 18 is the last entry of ComboBox2, 640K bps; index 0 in the line above is 16 bits.
  TOptionRows::OutsideDefault(QStringLiteral("AudioAC3Encodebps"), std::int32_t(18));
  FRows.Index(QStringLiteral("AudioOutputBits"), TntComboBox1, A::StoredOnly);
  FRows.Index(QStringLiteral("AudioAC3Encodebps"), ComboBox2, A::StoredOnly);
  FRows.Check(QStringLiteral("AudioAC3DTSPCMNot"), TntCheckBox8, true);
  FRows.Check(QStringLiteral("AudioAC3ReEncode"), TntCheckBox9, A::StoredOnly);
  connect(Button67, &QPushButton::clicked, this, [this] { DefaultsClick(); });
  connect(Button66, &QPushButton::clicked, this, [this] { SelectAllClick(); });
  connect(Button68, &QPushButton::clicked, this, [this] { ClearAllClick(); });
  connect(BtnLAVSet, &QPushButton::clicked, this, [this] { LAVSettingsClick(); });
  FormCreate();
}

// Searches the whole form, so object names have to stay unique on the page. An unknown name gives
// null.
QCheckBox* TConfigIntACodecForm::Box(const char* name) const { return findChild<QCheckBox*>(QString::fromLatin1(name)); }

// Runs from the family row and at the end of LoadOption. Tag 1 also moves to the codec tab, so
// loading the page with that family lands there and not on the first tab.
void TConfigIntACodecForm::ApplyFamily(int tag) {
  MainPageControl->setTabVisible(1, tag == 1);
  MainPageControl->setTabVisible(2, tag == 1);
  if (tag == 1) MainPageControl->setCurrentIndex(1);
  BtnLAVSet->setEnabled(tag == 0);
  // Disabling everything unticks the format boxes as well, even straight after they were loaded.
  // Going back to another family does not bring the ticks back.
  if (tag == 2) ClearAllClick();
}

void TConfigIntACodecForm::DefaultsClick() {
  for (const char* name : kDefaultOn) Box(name)->setChecked(true);
  for (const char* name : kDefaultOff) Box(name)->setChecked(false);
}

void TConfigIntACodecForm::SelectAllClick() {
  for (const char* name : kSelectAll) Box(name)->setChecked(true);
}

// Boxes in neither list, such as the two LibMAD ones, keep their state.
void TConfigIntACodecForm::ClearAllClick() {
  for (const char* name : kSelectAll) Box(name)->setChecked(false);
  for (const char* name : kClearAlso) Box(name)->setChecked(false);
}

void TConfigIntACodecForm::LAVSettingsClick() {
  // A filter already in the playing graph shows its own dialog, so the user edits the running
  // instance. The ComPtr gives up its reference when this block is left.
  if (ComPtr<IBaseFilter> running = FHost->MediaGraphFilter(QStringLiteral("LAV Audio Codec"))) {
    FHost->ShowFilterDialog(this, running.Get());
    return;
  }
  // With no running filter, a candidate is described by its class id and its file under the
  // program folder. LONGLONG is applied before the shift, because shifting a 32-bit int by 32 bits
  // is undefined.
  ShowCandidateSettings(this, FHost,
                        new TDLLGraphFilter(CLSID_LAVAudio, nullptr, QStringLiteral("LAV Audio Codec"),
                                            GetProgramFolder() + QStringLiteral("Core/LAVAudio.ax"), (LONGLONG(0x10000) << 32) | 10));
}

// The playing decoder when it decodes that kind of format (changes are heard at once), else a
// temporary decoder of the kind that only edits and stores its settings.
void TConfigIntACodecForm::SpeakerSettingsClick(int tag) {
  // The page is saved before either decoder is used, so a layout just picked in a combo is already
  // stored when LoadSpeaker runs below.
  SaveOption();
  const std::uint32_t codec = tag == 0 ? kAudioIdAC3 : tag == 1 ? kAudioIdDTS : 0;
  TAudioCodecPropForm dialog(parentWidget(), FHost);
  TFFAudioCodec* playing = FHost->PlayingAudioCodec();
  // Bit 23 of the codec id is masked off before the comparison, so an AC-3 id with that bit set
  // still counts as AC-3.
  const std::uint32_t id = playing ? playing->FcodecId & 0xFF7FFFFFu : 0;
  // Tag 2 has codec 0 and accepts any playing format except AC-3 and DTS. With AC-3 playing, tag 0
  // edits the playing decoder, while tags 1 and 2 go on to the temporary one.
  if (playing && (id == codec || (codec == 0 && id != kAudioIdAC3 && id != kAudioIdDTS))) {
    dialog.FZuvACodec = playing;
    dialog.ShowModal();
    return;
  }
  auto* temporary = new TFFAudioCodec(QStringLiteral("1"), false, CLSID_TemporaryAudioCodec);
  // This reference keeps the temporary decoder alive while the dialog is open; the release at the
  // end gives it up.
  temporary->NonDelegatingAddRef();
  // The kind is set first, as LoadSpeaker takes no argument that would name it.
  temporary->FcodecId = codec;
  temporary->LoadSpeaker();
  dialog.FZuvACodec = temporary;
  dialog.ShowModal();
  // The dialog object lives until the function returns, longer than the reference released below,
  // so its pointer is cleared first and its destructor cannot meet a freed decoder.
  dialog.FZuvACodec = nullptr;
  temporary->NonDelegatingRelease();
}

void TConfigIntACodecForm::LoadOption() {
  // The other two layouts take the first one's items (and so its language).
  if (!FLayoutsCopied) {
    // Copying comes before the rows load, because an empty combo box cannot take a stored index.
    // The flag keeps a second load from adding the items twice.
    FLayoutsCopied = true;
    for (QComboBox* box : {ComboBox20, ComboBox14})
      for (int i = 0; i < ComboBox10->count(); ++i) box->addItem(ComboBox10->itemText(i));
  }
  // The family stays 0, LAV, when the key does not open or a row throws while loading, and
  // ApplyFamily still runs after either.
  int family = 0;
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) {
      FRows.Load();
      family = rbZuv->isChecked() ? 1 : rbDisable->isChecked() ? 2 : 0;
    }
  } catch (...) {
  }
  ApplyFamily(family);
}

void RegisterConfigIntACodecForm() {
  RegisterConfigPage(15, [](QWidget* owner, TConfigHost* host) { return new TConfigIntACodecForm(owner, host); });
}
