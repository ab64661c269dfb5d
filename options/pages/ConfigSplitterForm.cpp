#include "options/pages/ConfigSplitterForm.h"
#include <QLineEdit>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/PageControls.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/GraphFilters.h"
#include "platform/win32/Program.h"

namespace {

struct TSplitterList {
  const char* option;
  const char* combo;
  const char* button;
  const char16_t* label;
  std::initializer_list<const char16_t*> items;
  DWORD kindBit;  // 0: no external entries
  int defaultKind;  // the codec kind of "시스템 기본으로  재생"; -1: none
};

const TSplitterList kLists[SplitterLists] = {
    {"ExtMP3Splitter", "TntComboBox4", "TntButton4", u"MP3:",
     {u"Zuv 내장 LAV Splitter(MP3) 사용", u"Zuv MP3 Splitter(BASS) 사용", u"Zuv 내장 MP3 Splitter 사용", u"MS MPEG1 Stream Splitter 사용",
      u"시스템 기본으로  재생"},
     0x80000, 19},
    {"ExtAACSplitter", "TntComboBox5", "TntButton5", u"AAC:",
     {u"Zuv 내장 LAV Splitter(AAC) 사용", u"Zuv 내장 AAC Splitter 사용", u"AAC parser 사용(aac_parser.ax)", u"시스템 기본으로  재생"},
     0, -1},
    {"ExtRMSplitter", "ComboBox3", "Button3", u"RealMedia:",
     {u"Zuv 내장 LAV Splitter(RealMedia) 사용", u"Zuv 내장 RealMedia Splitter 사용", u"시스템 기본으로  재생"}, 0x2000000, -1},
    {"ExtMKVSplitter", "ComboBox2", "Button2", u"Matroska:",
     {u"Zuv 내장 LAV Splitter(Matroska) 사용", u"Zuv 내장 MKV Splitter 사용", u"시스템 기본으로  재생"}, 0x800000, -1},
    {"ExtOGGSplitter", "ComboBox1", "Button1", u"OGG/OGM:",
     {u"Zuv 내장 LAV Splitter(OGG/OGM) 사용", u"Zuv 내장 OGG/OGM Splitter 사용", u"시스템 기본으로  재생"}, 0x20000, 17},
    {"MPEG1SeekFix", "TntComboBox23", "TntButton23", u"MPEG1:",
     {u"Zuv 내장 LAV Splitter(MPEG1/2) 사용", u"Zuv 내장 MPEG1/2 Splitter 사용", u"MS MPEG1 Stream Splitter 사용", u"시스템 기본으로  재생"},
     0x100, 8},
    {"MPEG2SeekFix", "ComboBox29", "Button29", u"MPEG2(PS):",
     {u"Zuv 내장 LAV Splitter(MPEG1/2) 사용", u"Zuv 내장 MPEG1/2 Splitter 사용", u"MS MPEG2 Spliltter 사용", u"시스템 기본으로  재생"},
     0x80, 7},
    {"ExtTPSplitter", "TntComboBox36", "TntButton36", u"MPEG TS:",
     {u"Zuv 내장 LAV Splitter(MPEG TS) 사용", u"Zuv 내장 MPEG TS Splitter 사용", u"시스템 기본으로  재생"}, 0x10000, 16},
    {"MPEG4Splitter", "TntComboBox16", "TntButton16", u"MOV/MP4:",
     {u"Zuv 내장 LAV Splitter(MOV/MP4) 사용", u"Zuv 내장 MOV/MP4 Splitter 사용", u"시스템 기본으로  재생"}, 0x200, 9},
    {"ExtFLVSplitter", "TntComboBox6", "TntButton6", u"FLV:",
     {u"Zuv 내장 LAV Splitter(FLV) 사용", u"Zuv 내장 FLV Splitter 사용", u"특별한 처리를 하지 않음"}, 0x4000000, -1},
    {"ExtEtcSplitter", "ComboEtc", "ButtonEtc", u"기타:", {u"Not Use", u"Zuv 내장 LAV Splitter(ETC) 사용"}, 0x1000000, -1},
};
constexpr int kEtc = 10;
constexpr GUID CLSID_LAVSplitter = "{171252A0-8820-4AFE-9DF8-5C92B2D66B04}"_guid;
constexpr LONGLONG kSettingsMerit = LONGLONG(0x10000) << 32;

TExtFilterCombo ComboOf(const TConfigSplitterForm& page, int n) {
  return {page.Lists[n], int(kLists[n].items.size()), kLists[n].kindBit};
}

}  // namespace

TConfigSplitterForm::TConfigSplitterForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigSplitterForm")), FRows(this) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("Splitter 필터"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    for (int n = 0; n < SplitterLists; ++n) {
      auto* row = new QHBoxLayout;
      Lists[n] = new QComboBox(t);
      Lists[n]->setObjectName(QString::fromLatin1(kLists[n].combo));
      for (const char16_t* item : kLists[n].items) Lists[n]->addItem(QString::fromUtf16(item));
      SettingsButtons[n] = PageButton(t, kLists[n].button, u"...");
      row->addWidget(Lists[n], 1);
      row->addWidget(SettingsButtons[n]);
      form->addRow(PageLabel(t, (QByteArray("Label_") + kLists[n].combo).constData(), kLists[n].label), row);
      FRows.Index(QString::fromLatin1(kLists[n].option), Lists[n], A::StoredOnly);
      connect(SettingsButtons[n], &QPushButton::clicked, this, [this, n] { SettingsClick(n); });
    }
    TntButton3 = PageButton(t, "TntButton3", u"외부 코덱/필터 사용자 정의");
    v->addWidget(TntButton3, 0, Qt::AlignLeft);
    v->addStretch(1);
    connect(TntButton3, &QPushButton::clicked, this, [this] {
      if (RunExtCodecManager(this, FHost)) FillExtFilterCombos();
    });
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"기타 Splitter");
    auto* v = new QVBoxLayout(t);
    CheckBox182 = PageCheckBox(t, v, "CheckBox182", u"AVI의 DTS/AC3 Splitter 사용");
    TntCheckBox44 = PageCheckBox(t, v, "TntCheckBox44", u"Dirac Splitter 사용(DiracSplitter.ax)");
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"RAGDT Splitter 사용");
    TntCheckBox42 = PageCheckBox(t, v, "TntCheckBox42", u"RoQ Splitter 사용");
    TntCheckBox43 = PageCheckBox(t, v, "TntCheckBox43", u"NUT Splitter 사용");
    TntCheckBox63 = PageCheckBox(t, v, "TntCheckBox63", u"DSM Splitter 사용");
    TntCheckBox41 = PageCheckBox(t, v, "TntCheckBox41", u"MPEG TS 연속 재생");
    for (QCheckBox* hidden : {CheckBox182, TntCheckBox1, TntCheckBox42, TntCheckBox43, TntCheckBox63, TntCheckBox41}) hidden->hide();
    v->addStretch(1);
    FRows.Check(QStringLiteral("UseAVI2DTSAC3"), CheckBox182, A::StoredOnly);
    FRows.Check(QStringLiteral("UseDiracSource"), TntCheckBox44, A::StoredOnly);
    FRows.Check(QStringLiteral("UseRagdtSource"), TntCheckBox1, false);
    FRows.Check(QStringLiteral("UseRoqSource"), TntCheckBox42, false);
    FRows.Check(QStringLiteral("UseNutSource"), TntCheckBox43, false);
    FRows.Check(QStringLiteral("UseDSMSource"), TntCheckBox63, false);
    FRows.Check(QStringLiteral("TPContinousPlayback"), TntCheckBox41, A::StoredOnly);
  }
  TntCheckBox44->setEnabled(QFileInfo::exists(GetProgramFolder() + QStringLiteral("DiracSplitter.ax")));
  MainPageControl->setTabVisible(1, false);
  FormCreate();
}

void TConfigSplitterForm::showEvent(QShowEvent* event) {
  MainPageControl->setCurrentIndex(0);
  MainPageControl->setTabVisible(1, false);
  TBaseConfigForm::showEvent(event);
}

void TConfigSplitterForm::FillExtFilterCombos() {
  for (int n = 0; n < SplitterLists; ++n)
    if (kLists[n].kindBit) ::FillExtFilterCombos({ComboOf(*this, n)});
}

void TConfigSplitterForm::SettingsClick(int n) {
  const int item = Lists[n]->currentIndex();
  const TExtFilterCombo combo = ComboOf(*this, n);
  TBaseGraphFilter* candidate = nullptr;
  if (item == (n == kEtc ? 1 : 0))
    candidate = new TDLLGraphFilter(CLSID_LAVSplitter, nullptr, QStringLiteral("Zuv Built-in LAV Splitter"),
                                    GetProgramFolder() + QStringLiteral("Core/LAVSplitter.ax"), kSettingsMerit);
  else if (kLists[n].defaultKind >= 0 && item == combo.fixedCount - 1)
    candidate = GetDefaultCodecFilter(kLists[n].defaultKind);
  else if (kLists[n].kindBit)
    candidate = ExtFilterOfItem(combo, item, kSettingsMerit);
  ShowCandidateSettings(this, FHost, candidate);
}

void TConfigSplitterForm::LoadOption() {
  try {
    FillExtFilterCombos();
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) FRows.Load();
  } catch (...) {
  }
}

void TConfigSplitterForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (key.Open()) FRows.Save();
}

void RegisterConfigSplitterForm() {
  RegisterConfigPage(10, [](QWidget* owner, TConfigHost* host) { return new TConfigSplitterForm(owner, host); });
}
