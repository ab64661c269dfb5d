/*
 * Builds the page that assigns file extensions and stream prefixes to playback engines and holds
 * the switches for filters and external audio. The table kEngines drives two loops in the
 * constructor, one creating a labelled edit per engine and one binding each edit to its setting.
 * LoadOption fills the widgets through those rows and then brings the one dependent check box into
 * line.
 */
#include "options/pages/ConfigMediaForm.h"
#include <QLabel>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// One engine's line on the page: the edit's object name, its visible label, the setting name and
// the extension list handed to the row.
struct TEngine {
  const char* edit;
  const char16_t* label;
  const char* option;
  const char16_t* extensions;
};
// The order must match the edits array in the constructor, which pairs entries by index. Lists may
// overlap: .RAM stands under both DirectShow and RealMedia.
constexpr TEngine kEngines[5] = {
    {"Edit4", u"DirectShow:", "DirectShowBaseString_", u".AVI .MPG MMS:// MMST:// .RMVB .RM .RAM .MP3 .AAC .MOV .MP4"},
    {"Edit5", u"RealMedia:", "RealMediaBaseString", u".RA .RM .RMJ .RMS .RAM .RMM .RMVB RTP:// RTSP://"},
    {"Edit6", u"Winamp:", "WinampBaseString", u"CDA:// LINEIN:// .NSV .NSA .AAC"},
    {"Edit7", u"QuickTime:", "QuickTimeString", u".MOV .QT .MQV"},
    {"Edit13", u"MPlayer:", "MPlayerString", u".NRG DVD://"},
};

}  // namespace

TConfigMediaForm::TConfigMediaForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigMediaForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("미디어/자체 코덱/필터"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* engines = new QGroupBox(QStringLiteral("재생 엔진별 확장자"), t);
  engines->setObjectName(QStringLiteral("GroupBox1"));
  auto* ef = new QFormLayout(engines);
  // Holds the addresses of the member pointers, so the loop can assign Edit4 to Edit7 and Edit13
  // although their numbers are not consecutive.
  QLineEdit** edits[5] = {&Edit4, &Edit5, &Edit6, &Edit7, &Edit13};
  for (int i = 0; i < 5; ++i) {
    *edits[i] = PageEdit(engines, kEngines[i].edit);
    ef->addRow(PageLabel(engines, (QByteArray("Label_") + kEngines[i].edit).constData(), kEngines[i].label), *edits[i]);
  }
  v->addWidget(engines);
  TntCheckBox39 = PageCheckBox(t, v, "TntCheckBox39", u"Shoucast 방송을 윈엠프 플러그인으로 연결");
  TntCheckBox40 = PageCheckBox(t, v, "TntCheckBox40", u"스마트 필터 연결을 사용합니다.");
  TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"자체 필터 그래프를 사용 합니다.");
  TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"오디오 파일을 자동으로 불러 옵니다.");
  CheckBox61 = PageCheckBox(t, v, "CheckBox61", u"자막 필터(DivXG400, DirectVOB) 사용을 금지합니다.");
  chkBuiltinSubtitlesFilter =
      PageCheckBox(t, v, "chkBuiltinSubtitlesFilter", u"Use the built-in PGS subtitle filter.(DirectVOB)");
  // Hidden from the user, yet it still has a row below and so takes part in loading.
  chkBuiltinSubtitlesFilter->hide();
  v->addStretch(1);

  for (int i = 0; i < 5; ++i)
    FRows.Text(QString::fromLatin1(kEngines[i].option), *edits[i], QString::fromUtf16(kEngines[i].extensions));
  FRows.Check(QStringLiteral("ShoucastToWinamp"), TntCheckBox39, false);
  FRows.Check(QStringLiteral("UseSmartConnect"), TntCheckBox40, A::InMemory);
  FRows.Check(QStringLiteral("UseAdvFilterGraph"), TntCheckBox1, A::InMemory);
  FRows.Check(QStringLiteral("AutoExternalAudio"), TntCheckBox2, A::InMemory);
  // The callback keeps the subtitle filter box enabled only while CheckBox61 is on.
  FRows.Check(QStringLiteral("RemoveCaptionFilter"), CheckBox61, A::InMemory,
              [this](bool on) { chkBuiltinSubtitlesFilter->setEnabled(on); });
  FRows.Check(QStringLiteral("PGSBuiltinSubtitlesFilter"), chkBuiltinSubtitlesFilter, true);
  FormCreate();
}

void TConfigMediaForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  FRows.Load();
  // Sets the enabled state directly from the loaded value, so it is right even if loading left
  // CheckBox61 unchanged and no toggle occurred.
  chkBuiltinSubtitlesFilter->setEnabled(CheckBox61->isChecked());
}

void RegisterConfigMediaForm() {
  RegisterConfigPage(8, [](QWidget* owner, TConfigHost* host) { return new TConfigMediaForm(owner, host); });
}
