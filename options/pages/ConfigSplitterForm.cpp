/*
 * Lets the user pick a splitter for each container format, from a table that describes one combo
 * box and one settings button per row. FChoices builds those controls, refills them after the
 * external codec manager has run, and carries out loading and saving for the whole page. A second
 * tab holds switches for further splitters; it is kept hidden, but its check boxes are still bound
 * to their options.
 */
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
#include "pipeline/candidates/CodecKinds.h"
#include "platform/win32/Program.h"

namespace {

// A choice that carries the LAV splitter module and no codec kind, which is what the -1 stands for
// beside the real kinds passed by System.
TFixedChoice LAV(const char16_t* text) { return {text, -1, nullptr, &LAVSplitterModule}; }
// A system default choice tied to one codec kind. The AAC, RealMedia and Matroska lists offer the
// same wording through NoSettingsChoice, without a kind.
TFixedChoice System(int kind) { return {u"시스템 기본으로  재생", kind}; }

// Each row gives the option key, the object names of the combo box and button, the caption, the
// built-in choices in display order and a number. The non-zero numbers are distinct single bits;
// AAC has 0. The row order matters as well, because the constructor uses the same index for Lists
// and SettingsButtons. LAV leads each list except the last, where the first entry is "Not Use", so
// a position does not mean the same thing in every list.
const std::vector<TExtChoiceList> kLists = {
    {"ExtMP3Splitter", "TntComboBox4", "TntButton4", u"MP3:",
     {LAV(u"Zuv 내장 LAV Splitter(MP3) 사용"), NoSettingsChoice(u"Zuv MP3 Splitter(BASS) 사용"), NoSettingsChoice(u"Zuv 내장 MP3 Splitter 사용"),
      NoSettingsChoice(u"MS MPEG1 Stream Splitter 사용"), System(ckMpegAudioStream)},
     0x80000},
    {"ExtAACSplitter", "TntComboBox5", "TntButton5", u"AAC:",
     {LAV(u"Zuv 내장 LAV Splitter(AAC) 사용"), NoSettingsChoice(u"Zuv 내장 AAC Splitter 사용"), NoSettingsChoice(u"AAC parser 사용(aac_parser.ax)"),
      NoSettingsChoice(u"시스템 기본으로  재생")},
     0},
    {"ExtRMSplitter", "ComboBox3", "Button3", u"RealMedia:",
     {LAV(u"Zuv 내장 LAV Splitter(RealMedia) 사용"), NoSettingsChoice(u"Zuv 내장 RealMedia Splitter 사용"), NoSettingsChoice(u"시스템 기본으로  재생")},
     0x2000000},
    {"ExtMKVSplitter", "ComboBox2", "Button2", u"Matroska:",
     {LAV(u"Zuv 내장 LAV Splitter(Matroska) 사용"), NoSettingsChoice(u"Zuv 내장 MKV Splitter 사용"), NoSettingsChoice(u"시스템 기본으로  재생")}, 0x800000},
    {"ExtOGGSplitter", "ComboBox1", "Button1", u"OGG/OGM:",
     {LAV(u"Zuv 내장 LAV Splitter(OGG/OGM) 사용"), NoSettingsChoice(u"Zuv 내장 OGG/OGM Splitter 사용"), System(ckOgg)}, 0x20000},
    {"MPEG1SeekFix", "TntComboBox23", "TntButton23", u"MPEG1:",
     {LAV(u"Zuv 내장 LAV Splitter(MPEG1/2) 사용"), NoSettingsChoice(u"Zuv 내장 MPEG1/2 Splitter 사용"), NoSettingsChoice(u"MS MPEG1 Stream Splitter 사용"),
      System(ckMpeg1System)},
     0x100},
    {"MPEG2SeekFix", "ComboBox29", "Button29", u"MPEG2(PS):",
     {LAV(u"Zuv 내장 LAV Splitter(MPEG1/2) 사용"), NoSettingsChoice(u"Zuv 내장 MPEG1/2 Splitter 사용"), NoSettingsChoice(u"MS MPEG2 Spliltter 사용"),
      System(ckMpeg2Program)},
     0x80},
    {"ExtTPSplitter", "TntComboBox36", "TntButton36", u"MPEG TS:",
     {LAV(u"Zuv 내장 LAV Splitter(MPEG TS) 사용"), NoSettingsChoice(u"Zuv 내장 MPEG TS Splitter 사용"), System(ckMpeg2Transport)}, 0x10000},
    {"MPEG4Splitter", "TntComboBox16", "TntButton16", u"MOV/MP4:",
     {LAV(u"Zuv 내장 LAV Splitter(MOV/MP4) 사용"), NoSettingsChoice(u"Zuv 내장 MOV/MP4 Splitter 사용"), System(ckQuickTime)}, 0x200},
    {"ExtFLVSplitter", "TntComboBox6", "TntButton6", u"FLV:",
     {LAV(u"Zuv 내장 LAV Splitter(FLV) 사용"), NoSettingsChoice(u"Zuv 내장 FLV Splitter 사용"), NoSettingsChoice(u"특별한 처리를 하지 않음")}, 0x4000000},
    {"ExtEtcSplitter", "ComboEtc", "ButtonEtc", u"기타:", {NoSettingsChoice(u"Not Use"), LAV(u"Zuv 내장 LAV Splitter(ETC) 사용")}, 0x1000000},
};

}  // namespace

// FChoices takes a reference to work with FRows, which is a base class member and therefore
// already built at this point.
TConfigSplitterForm::TConfigSplitterForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSplitterForm")), FChoices(this, host, FRows) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("Splitter 필터"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    // The table is indexed without a bounds check, so SplitterLists may not exceed its number of
    // rows, now 11.
    for (int n = 0; n < SplitterLists; ++n) {
      Lists[n] = FChoices.Add(t, form, kLists[size_t(n)]);
      // Relies on Add appending exactly one button per call: after the call for row n, the button
      // for that row is at index n.
      SettingsButtons[n] = FChoices.Buttons[size_t(n)];
    }
    TntButton3 = PageButton(t, "TntButton3", u"외부 코덱/필터 사용자 정의");
    v->addWidget(TntButton3, 0, Qt::AlignLeft);
    v->addStretch(1);
    connect(TntButton3, &QPushButton::clicked, this, [this] {
      // The lists are refilled just when the manager reports true; otherwise the combo boxes stay
      // untouched.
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
    // Hiding these boxes does not unbind them. They still get rows below, so their keys remain
    // part of the page. The Dirac box is left out of this list and is governed by the file test
    // further down.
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
  // Looked up once, when the page is built. If the filter file appears in or leaves the program
  // folder later, the box keeps its state until the page is created again.
  TntCheckBox44->setEnabled(QFileInfo::exists(GetProgramFolder() + QStringLiteral("DiracSplitter.ax")));
  MainPageControl->setTabVisible(1, false);
  FormCreate();
}

void TConfigSplitterForm::showEvent(QShowEvent* event) {
  // Returns to the splitter lists on each show. The second tab is hidden again before the base
  // class handles the event, so nothing done since construction can leave it visible.
  MainPageControl->setCurrentIndex(0);
  MainPageControl->setTabVisible(1, false);
  TBaseConfigForm::showEvent(event);
}

void TConfigSplitterForm::FillExtFilterCombos() { FChoices.Fill(); }

// Reads from FSrcRegKey, while SaveOption writes to FDstRegKey. The two are separate members, so
// do not assume that a save lands where the values came from. Both calls go through FChoices,
// which was given FRows in the constructor.
void TConfigSplitterForm::LoadOption() { FChoices.Load(FSrcRegKey); }

void TConfigSplitterForm::SaveOption() { FChoices.Save(FDstRegKey); }

void RegisterConfigSplitterForm() {
  // Registers a factory under page number 10. The lambda captures nothing, so owner and host come
  // from whoever calls it.
  RegisterConfigPage(10, [](QWidget* owner, TConfigHost* host) { return new TConfigSplitterForm(owner, host); });
}
