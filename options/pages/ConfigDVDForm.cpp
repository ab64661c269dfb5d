/*
 * Builds the two tabs of disc playback options and ties their controls to stored settings. Simple
 * controls become rows of FRows that read and write by option name, while the radio groups, the
 * folder and the languages use custom rows with their own load and save functions. The five
 * decoder boxes are made by FDecoders from the table kDecoders, and LoadOption and SaveOption hand
 * it the source and destination keys. Language lists are filled in the constructor, but the audio
 * renderers join their box at the first LoadOption.
 */
#include "options/pages/ConfigDVDForm.h"
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/ExtChoiceRows.h"
#include "options/pages/PageControls.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/SystemLocales.h"

namespace {

// The order of the entries is a contract with the constructor, which matches them by position with
// its array of boxes and with FDecoders.Buttons. Entry 3, for example, is DTS and ends up in
// ComboBox24 and TntButton5. An entry moved or inserted here needs the same change there.
const std::vector<TExtChoiceList> kDecoders = {
    {"DVDVideoDecoder", "ComboBox19", "TntButton2", u"MP2 비디오:",
     {{u"Mpeg2DecFilter.ax(권장)", -1, nullptr, &Mpeg2DecModule}, SystemChoice(ckMpeg2Video)}, 0x2},
    {"DVDAudioMP2Decoder", "ComboBox22", "TntButton3", u"MP2 오디오:", {SystemChoice(ckMpeg2Audio)}, 0x10},
    {"DVDAudioAC3Decoder", "ComboBox23", "TntButton4", u"AC3 오디오:", {SystemChoice(ckAc3)}, 0x20},
    {"DVDAudioDTSDecoder", "ComboBox24", "TntButton5", u"DTS 오디오:", {SystemChoice(ckDts)}, 0x40},
    {"DVDAudioLPCMDecoder", "TntComboBox6", "TntButton6", u"LPCM 오디오:", {SystemChoice(ckDvdLpcm)}, 0x40000},
};
}  // namespace

TConfigDVDForm::TConfigDVDForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigDVDForm")), FDecoders(this, host, FRows) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("DVD 기본 설정"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* path = new QGroupBox(QStringLiteral("DVD 경로"), t);
    path->setObjectName(QStringLiteral("GroupBox1"));
    auto* pv = new QVBoxLayout(path);
    TntRadioButton1 = PageRadio(path, pv, "TntRadioButton1", u"기본적인 경로를 사용합니다.");
    TntRadioButton2 = PageRadio(path, pv, "TntRadioButton2", u"사용자가 정의한 경로를 사용합니다.");
    auto* pf = new QFormLayout;
    pv->addLayout(pf);
    DirectoryEdit1 = PageDirectoryEdit(path, pf, "DirectoryEdit1", u"");
    v->addWidget(path);
    // Qt makes radio buttons exclusive among siblings, so the resume choice has a group box apart
    // from the path choice. In one common parent, picking a resume mode would clear the path
    // button.
    auto* resume = new QGroupBox(QStringLiteral("이어 보기"), t);
    resume->setObjectName(QStringLiteral("GroupBox2"));
    auto* rv = new QVBoxLayout(resume);
    TntRadioButton3 = PageRadio(resume, rv, "TntRadioButton3", u"항상 처음부터 재생 합니다.");
    TntRadioButton4 = PageRadio(resume, rv, "TntRadioButton4", u"이전에 본 장면부터 재생 합니다.");
    TntRadioButton5 = PageRadio(resume, rv, "TntRadioButton5", u"재생하기전에 사용자에게 물어 봅니다.");
    v->addWidget(resume);
    auto* lang = new QGroupBox(QStringLiteral("기본 언어"), t);
    lang->setObjectName(QStringLiteral("GroupBox3"));
    auto* lf = new QFormLayout(lang);
    TntComboBox1 = PageComboBox(lang, lf, "TntComboBox1", u"메뉴:", {});
    TntComboBox2 = PageComboBox(lang, lf, "TntComboBox2", u"오디오:", {});
    TntComboBox3 = PageComboBox(lang, lf, "TntComboBox3", u"자막:", {});
    v->addWidget(lang);
    auto* nav = new QFormLayout;
    v->addLayout(nav);
    TntComboBox4 = PageComboBox(t, nav, "TntComboBox4", u"DVD 네비게이터:",
                                {u"기본 네비게이터(강력 권장)", u"InterVideo DVD Navigator", u"Cyberlink DVD Navigator",
                                 u"Cyberlink DVD Navigator v6+", u"NVIDIA Navigator", u"Nero DVD Navigator"});
    TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"DVD재생시 영상 처리 필터를 사용하지 않습니다.");
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"DVD재생시 음성 처리 필터를 사용하지 않습니다.");
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"DVD재생시 자막을 기본적으로 출력 합니다.");
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"디코더/렌더러");
    auto* v = new QVBoxLayout(t);
    auto* dec = new QGroupBox(QStringLiteral("디코더"), t);
    dec->setObjectName(QStringLiteral("GroupBox4"));
    auto* df = new QFormLayout(dec);
    // The order follows kDecoders, not the member names: LPCM is the fifth entry, so TntComboBox6
    // stands last.
    QComboBox** boxes[5] = {&ComboBox19, &ComboBox22, &ComboBox23, &ComboBox24, &TntComboBox6};
    for (int n = 0; n < 5; ++n) *boxes[n] = FDecoders.Add(dec, df, kDecoders[size_t(n)]);
    TntButton2 = FDecoders.Buttons[0];
    TntButton3 = FDecoders.Buttons[1];
    TntButton4 = FDecoders.Buttons[2];
    TntButton5 = FDecoders.Buttons[3];
    TntButton6 = FDecoders.Buttons[4];
    CheckBox246 = PageCheckBox(dec, df, "CheckBox246", u"DVD 재생 시 내장 비디오 코덱 사용");
    CheckBox247 = PageCheckBox(dec, df, "CheckBox247", u"DVD 재생 시 내장 오디오 코덱 사용");
    TntButton1 = PageButton(dec, "TntButton1", u"외부 코덱 사용자 정의");
    df->addRow(TntButton1);
    v->addWidget(dec);
    auto* ren = new QGroupBox(QStringLiteral("렌더러"), t);
    ren->setObjectName(QStringLiteral("GroupBox5"));
    auto* rf = new QFormLayout(ren);
    ComboBox11 = PageComboBox(ren, rf, "ComboBox11", u"비디오 렌더러:",
                              {u"기본값 사용", u"Overlay Mixer", u"VMR7(Windowed Mode)", u"VMR9(Windowed Mode)",
                               u"VMR7(Renderless Mode)", u"VMR9(Renderless Mode)", u"Torvik's Video Renderer",
                               u"Enhanced Video Renderer", u"Enhanced Video Renderer(C/A)", u"Reruved's Video Renderer"});
    TntComboBox5 = PageComboBox(ren, rf, "TntComboBox5", u"오디오 렌더러:", {u"기본값 사용"});
    v->addWidget(ren);
    v->addStretch(1);
  }
  FillLanguages();

  // Typing a folder chooses the user's path.
  connect(DirectoryEdit1, &QLineEdit::textChanged, this, [this] { TntRadioButton2->setChecked(true); });
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    // The decoder boxes are refilled only when the codec manager returns true, because they also
    // offer the external filters it edits.
    if (RunExtCodecManager(this, FHost)) FillDecoderCombos();
  });

  // Resuming is the one number here whose default is 1, which selects TntRadioButton4; the others
  // default to 0. These values match the fallbacks passed to ReadOptionInteger below and must
  // change together with them. The string_view makes the comparison one of text, not of pointers.
  for (const char* name : {"DVDUsingPath", "DVDContinuePlay", "DVDMenuLang", "DVDAudioLang", "DVDSubtitleLang", "DVDNavigator",
                           "DVDVideoDecoder", "DVDAudioMP2Decoder", "DVDAudioAC3Decoder", "DVDAudioDTSDecoder",
                           "DVDAudioLPCMDecoder"})
    TOptionRows::OutsideDefault(QString::fromLatin1(name), std::int32_t(std::string_view(name) == "DVDContinuePlay" ? 1 : 0));
  for (const char* name : {"DVDNotuseVidTrans", "DVDNotuseAudTrans", "DVDShowCaption", "UseVideoCodecDVD", "UseAudioCodecDVD"})
    TOptionRows::OutsideDefault(QString::fromLatin1(name), false);
  // Only a stored 1 selects the user's folder. Any other number falls back to the standard path
  // and is saved as 0.
  FRows.Custom(
      TntRadioButton1, [this] { (ReadOptionInteger(QStringLiteral("DVDUsingPath"), 0) == 1 ? TntRadioButton2 : TntRadioButton1)->setChecked(true); },
      [this] { SettingsStore->WriteInteger(QStringLiteral("DVDUsingPath"), TntRadioButton2->isChecked() ? 1 : 0); });
  // The path is read after its radio button: the text's change selects the user's path only when
  // a path was stored.
  FRows.Custom(
      DirectoryEdit1,
      [this] {
        const QString path = ReadOptionString(QStringLiteral("DVDPathName"), QString());
        // With its signals blocked, setText doesn't reach the handler that checks TntRadioButton2.
        // Otherwise a stored folder would select the user's path even where DVDUsingPath says 0.
        const QSignalBlocker quiet(DirectoryEdit1);
        DirectoryEdit1->setText(path);
      },
      [this] { SettingsStore->WriteString(QStringLiteral("DVDPathName"), DirectoryEdit1->text()); });
  FRows.Custom(
      TntRadioButton3,
      [this] {
        // 0 starts from the beginning, 2 asks, and everything else resumes. A stray 7 therefore
        // shows as resume and is saved as 1.
        const int v = ReadOptionInteger(QStringLiteral("DVDContinuePlay"), 1);
        (v == 0 ? TntRadioButton3 : v == 2 ? TntRadioButton5 : TntRadioButton4)->setChecked(true);
      },
      [this] {
        SettingsStore->WriteInteger(QStringLiteral("DVDContinuePlay"),
                                    TntRadioButton3->isChecked() ? 0 : TntRadioButton5->isChecked() ? 2 : 1);
      });
  const std::pair<const char*, QComboBox*> languages[] = {
      {"DVDMenuLang", TntComboBox1}, {"DVDAudioLang", TntComboBox2}, {"DVDSubtitleLang", TntComboBox3}};
  for (const auto& [name, box] : languages) {
    // The name is copied into both lambdas, because they outlive this loop and its array.
    const QString option = QString::fromLatin1(name);
    FRows.Custom(
        box,
        [box = box, option] {
          // findData gives -1 for an id that none of the items holds, and max turns that into item
          // 0, the default language. If 1042 is stored but not listed, the box shows the default
          // and the next save writes 0.
          const int index = box->findData(ReadOptionInteger(option, 0));
          box->setCurrentIndex(std::max(index, 0));
        },
        [box = box, option] {
          // A box with nothing selected leaves the stored language as it was.
          if (box->currentIndex() >= 0) SettingsStore->WriteInteger(option, box->currentData().toInt());
        });
  }
  // The position in the box is what this option means, so a new navigator belongs at the end of
  // the list; inserting one earlier would shift what stored numbers select.
  FRows.Index(QStringLiteral("DVDNavigator"), TntComboBox4, A::StoredOnly);
  FRows.Check(QStringLiteral("DVDNotuseVidTrans"), TntCheckBox2, A::StoredOnly);
  FRows.Check(QStringLiteral("DVDNotuseAudTrans"), TntCheckBox3, A::StoredOnly);
  FRows.Check(QStringLiteral("DVDShowCaption"), TntCheckBox4, A::StoredOnly);
  FRows.Check(QStringLiteral("UseVideoCodecDVD"), CheckBox246, A::StoredOnly);
  FRows.Check(QStringLiteral("UseAudioCodecDVD"), CheckBox247, A::StoredOnly);
  FRows.Index(QStringLiteral("DVDVideoDevice"), ComboBox11, A::StoredOnly);
  // Position 0 is the default renderer and position n is entry n - 1 of FARenList, so the stored
  // number depends on the order of the system's list.
  FRows.Index(QStringLiteral("DVDAudioDevice"), TntComboBox5, A::StoredOnly);
  FormCreate();
  // LoadOption dereferences this list, so it must not run before this line.
  FARenList = std::make_unique<TSystemFilterList>(CLSID_AudioRendererCategory);
}

// Defined here because the header only declares TSystemFilterList, and unique_ptr needs the
// complete type to delete it.
TConfigDVDForm::~TConfigDVDForm() = default;

// "기본 언어" first, then every system locale by name; the same list in all three boxes.
void TConfigDVDForm::FillLanguages() {
  std::vector<TSystemLocale> locales = SystemLocales();
  std::sort(locales.begin(), locales.end(), [](const TSystemLocale& a, const TSystemLocale& b) {
    return QString::localeAwareCompare(a.name, b.name) < 0;
  });
  for (QComboBox* box : {TntComboBox1, TntComboBox2, TntComboBox3}) {
    box->clear();
    // The 0 stored with this item is also the fallback of the language rows, so an option that was
    // never written selects it.
    box->addItem(DefaultDVDLanguage, 0);
    for (const TSystemLocale& l : locales) box->addItem(l.name, l.id);
  }
}

void TConfigDVDForm::FillDecoderCombos() { FDecoders.Fill(); }

void TConfigDVDForm::LoadOption() {
  // The box is filled once, as each later load would append the same renderers again. It happens
  // before the values are loaded, so that a number above 0 has an item to select.
  if (!FRenderersListed) {
    FRenderersListed = true;
    for (int i = 0; i < FARenList->Count(); ++i) TntComboBox5->addItem(FARenList->GetFilterName(i));
  }
  FDecoders.Load(FSrcRegKey);
}

void TConfigDVDForm::SaveOption() { FDecoders.Save(FDstRegKey); }

void RegisterConfigDVDForm() {
  RegisterConfigPage(453, [](QWidget* owner, TConfigHost* host) { return new TConfigDVDForm(owner, host); });
}
