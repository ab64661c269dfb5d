/*
 * Builds two tabs of options for on-screen messages, the corner clock, playback information and
 * seek thumbnails, and binds the controls to named options through FRows. Most rows are registered
 * to apply in memory as the user edits. Colours take a second path: a click on a swatch opens its
 * chooser through ColourClick, which then copies all four colours into memory. LoadOption and
 * SaveOption open the source or destination key around the whole set of rows, and ShowAlpha keeps
 * the number in the transparency label in step with its slider.
 */
#include "options/pages/ConfigEtcForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageFormat.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ColorPanel.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigEtcForm::TConfigEtcForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigEtcForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("메시지"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    TntCheckBox7 = PageCheckBox(t, v, "TntCheckBox7", u"메시지 보이기");
    CheckBox178 = PageCheckBox(t, v, "CheckBox178", u"오버레이/VMR 화면에 표시");
    auto* form = new QFormLayout;
    v->addLayout(form);
    Panel19 = PageColourRow(t, form, "Panel19", u"타이틀 메시지 색:");
    Panel16 = PageColourRow(t, form, "Panel16", u"상태 메시지 색:");
    Panel15 = PageColourRow(t, form, "Panel15", u"컨트롤 메시지 색:");
    FontComboBox3 = PageFontComboBox(t, form, "FontComboBox3", u"폰트:");
    // The grid pairs each mode with its own number. RadioButton2, automatic sizing, stands beside
    // SpinEdit1, and RadioButton1, the fixed font size, beside SpinEdit32. The numbers in the
    // names don't follow that pairing, so check both the grid and the rows below before moving a
    // control.
    auto* size = new QGridLayout;
    RadioButton2 = new QRadioButton(QStringLiteral("자동 크기 조절"), t);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1 = new QRadioButton(QStringLiteral("수동 폰트 크기"), t);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    SpinEdit1 = PageSpin(t, "SpinEdit1", 8, 100);
    SpinEdit32 = PageSpin(t, "SpinEdit32", 8, 40);
    size->addWidget(RadioButton2, 0, 0);
    size->addWidget(SpinEdit1, 0, 1);
    size->addWidget(PageLabel(t, "Label_SpinEdit1", u"자"), 0, 2);
    size->addWidget(RadioButton1, 1, 0);
    size->addWidget(SpinEdit32, 1, 1);
    v->addLayout(size);
    auto* margins = new QFormLayout;
    v->addLayout(margins);
    SpinEdit4 = PageSpinBox(t, margins, "SpinEdit4", u"왼쪽 여백:", 0, 100000);
    SpinEdit2 = PageSpinBox(t, margins, "SpinEdit2", u"윗쪽 여백:", 0, 100000);
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"재생 시작시 영상 하단에 파일 이름을 표시 합니다.");
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"재생시 Task progress bar에 진행률을 표시 합니다.");
    TntCheckBox5 = PageCheckBox(t, v, "TntCheckBox5", u"탐색시 Thumbnail을 보여줍니다.");
    auto* thumb = new QFormLayout;
    v->addLayout(thumb);
    SpinEdit6 = PageSpinBox(t, thumb, "SpinEdit6", u"높이 :", 1, 100000);
    // The thumbnail decoder has no second road here, so the retry box is kept hidden.
    TntCheckBox6 = PageCheckBox(t, v, "TntCheckBox6", u"Thumbnail추출 실패시 FFMPEG을 사용하여 재시도 합니다.");
    TntCheckBox6->hide();
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"OSD 재생 정보/오른쪽 위 시간 표시");
    auto* v = new QVBoxLayout(t);
    auto* clock = new QGroupBox(QStringLiteral("화면의 오른쪽 위 시간 표시"), t);
    clock->setObjectName(QStringLiteral("GroupBox1"));
    auto* cf = new QFormLayout(clock);
    TntComboBox1 = PageComboBox(clock, cf, "TntComboBox1", u"표시 조건:",
                                {u"표시하지 않음", u"Scroll Lock키가 켜져 있으면 표시", u"항상 표시 함"});
    TntComboBox17 = PageComboBox(clock, cf, "TntComboBox17", u"표시 종류:",
                                 {u"남은 시간", u"재생 시간", u"재생 시간/전체 시간", u"표시 하지 않음"});
    CheckBox107 = PageCheckBox(clock, cf, "CheckBox107", u"% 표시");
    TntComboBox2 = PageComboBox(clock, cf, "TntComboBox2", u"시간 포멧:",
                                {u"ampm h:mm:ss", u"ampm hh:mm:ss", u"H:mm:ss", u"HH:mm:ss", u"yyyy-MM-dd ampm h:mm:ss",
                                 u"yy-MM-dd ampm hh:mm:ss", u"yy-M-d H:mm:ss", u"yyyy-M-d HH:mm:ss"});
    // The listed formats are only suggestions: the user may type another one. For that reason the
    // option is bound as text and not as a position, and the list can be reordered without
    // changing a stored format.
    TntComboBox2->setEditable(true);
    TntCheckBox1 = PageCheckBox(clock, cf, "TntCheckBox1", u"현재 시간 표시");
    FontComboBox1 = PageFontComboBox(clock, cf, "FontComboBox1", u"폰트:");
    SpinEdit25 = PageSpinBox(clock, cf, "SpinEdit25", u"윗쪽 여백:", 0, 100000);
    SpinEdit26 = PageSpinBox(clock, cf, "SpinEdit26", u"오른쪽 여백:", 0, 100000);
    SpinEdit5 = PageSpinBox(clock, cf, "SpinEdit5", u"한줄당:", 8, 100);
    Panel1 = PageColourRow(clock, cf, "Panel1", u"색:");
    v->addWidget(clock);
    auto* info = new QGroupBox(QStringLiteral("OSD 재생정보"), t);
    info->setObjectName(QStringLiteral("GroupBox2"));
    auto* inf = new QFormLayout(info);
    FontComboBox2 = PageFontComboBox(info, inf, "FontComboBox2", u"폰트:");
    SpinEdit3 = PageSpinBox(info, inf, "SpinEdit3", u"한줄당:", 8, 150);
    v->addWidget(info);
    auto* common = new QGroupBox(QStringLiteral("공통 설정"), t);
    common->setObjectName(QStringLiteral("GroupBox3"));
    auto* cmf = new QFormLayout(common);
    // The caption is a format pattern, not finished text. ShowAlpha fills in the slider's value,
    // so the label has to be refreshed whenever that value changes.
    TntLabel8 = PageFormatLabel(common, "TntLabel8", u"투명도(%.0n%%):");
    StatusTrackBar1 = PageSlider(common, "StatusTrackBar1", 0, 255);
    cmf->addRow(TntLabel8, StatusTrackBar1);
    TntCheckBox2 = PageCheckBox(common, cmf, "TntCheckBox2", u"오버레이/VMR 화면에 표시");
    v->addWidget(common);
    v->addStretch(1);
  }

  FRows.Check(QStringLiteral("VisibleMessage"), TntCheckBox7, A::InMemory);
  FRows.Check(QStringLiteral("OverlayMessage"), CheckBox178, A::InMemory);
  // The rows of the swatches take no apply mode here; a newly chosen colour reaches memory through
  // ColourClick.
  FRows.Colour(QStringLiteral("TitleMsgColor"), Panel19);
  FRows.Colour(QStringLiteral("StateMsgColor"), Panel16);
  FRows.Colour(QStringLiteral("ControlMsgColor"), Panel15);
  FRows.Text(QStringLiteral("MessageFontName"), FontComboBox3, A::InMemory);
  // The order of the buttons gives the value: the fixed size comes first and automatic sizing
  // second, the reverse of their order on the page. Swapping them would turn the meaning of the
  // stored option around.
  FRows.Choice(QStringLiteral("MessageAutoSize"), {RadioButton1, RadioButton2}, A::InMemory);
  // Both sizes are kept, whichever mode is active, so switching between the modes doesn't lose the
  // other number. The fixed size allows 8 to 40, the automatic one 8 to 100.
  FRows.Number(QStringLiteral("MessageFontSize"), SpinEdit32, A::InMemory);
  FRows.Number(QStringLiteral("MessageAutoSizeVal"), SpinEdit1, A::InMemory);
  FRows.Number(QStringLiteral("MessageLeftPos"), SpinEdit4, A::InMemory);
  FRows.Number(QStringLiteral("MessageTopPos"), SpinEdit2, A::InMemory);
  FRows.Check(QStringLiteral("ShowStartMsg"), TntCheckBox3, A::InMemory);
  FRows.Check(QStringLiteral("ShowTaskProgressBar"), TntCheckBox4, A::InMemory);
  FRows.Check(QStringLiteral("ShowThumbnail"), TntCheckBox5, A::InMemory);
  FRows.Number(QStringLiteral("ShowThumbnailHeight"), SpinEdit6, A::InMemory);
  FRows.Check(QStringLiteral("ShowThumbnailFFMPEG"), TntCheckBox6, false);
  // The item's position is the meaning of the option: 0 hides the clock, 1 shows it while Scroll
  // Lock is on, 2 shows it permanently. New conditions therefore belong at the end of the list.
  FRows.Index(QStringLiteral("TimeDisplayCond"), TntComboBox1, A::InMemory);
  FRows.Index(QStringLiteral("TimeDisplay"), TntComboBox17, A::InMemory);
  FRows.Check(QStringLiteral("DisplayPercent"), CheckBox107, A::InMemory);
  FRows.Text(QStringLiteral("DisplayTimeFormat"), TntComboBox2, A::InMemory);
  FRows.Check(QStringLiteral("DisplayNowTime"), TntCheckBox1, A::InMemory);
  FRows.Text(QStringLiteral("TimeDisplayFont"), FontComboBox1, A::InMemory, {}, true);
  FRows.Number(QStringLiteral("TimeDisplayVMargin"), SpinEdit25, A::InMemory);
  FRows.Number(QStringLiteral("TimeDisplayHMargin"), SpinEdit26, A::InMemory);
  FRows.Number(QStringLiteral("TimeDisplayAutoSizeVal"), SpinEdit5, A::InMemory);
  FRows.Colour(QStringLiteral("TimeDisplayColor"), Panel1);
  FRows.Text(QStringLiteral("PlaybackInfoFont"), FontComboBox2, A::InMemory);
  FRows.Number(QStringLiteral("PlaybackInfoAutoSzVal"), SpinEdit3, A::InMemory);
  // The callback redraws the label with each new value, so the number follows the slider while it
  // is dragged.
  FRows.Number(QStringLiteral("PlaybackInfoAlpha"), StatusTrackBar1, A::InMemory, [this](int value) { ShowAlpha(value); });
  FRows.Check(QStringLiteral("OverlayInfoMessage"), TntCheckBox2, A::InMemory);

  // The panel is captured by value, so each connection keeps its own swatch after the loop has
  // moved on.
  for (TColorPanel* panel : {Panel19, Panel16, Panel15, Panel1})
    connect(panel, &QPushButton::clicked, this, [this, panel] { ColourClick(panel); });
  FormCreate();
}

void TConfigEtcForm::ShowAlpha(int value) { ShowFormatted(TntLabel8, value); }

// Confirmed or not, all four swatches go into memory again.
void TConfigEtcForm::ColourClick(TColorPanel* panel) {
  // The main window stays disabled as long as this object lives. Its destructor enables the window
  // again at the end of the method, after the colours are in memory, and would also do so if an
  // exception left the method early.
  struct TMainDisabled {
    TConfigHost* host;
    explicit TMainDisabled(TConfigHost* h) : host(h) { host->SetMainEnabled(false); }
    ~TMainDisabled() { host->SetMainEnabled(true); }
  } disabled(FHost);
  panel->Choose();
  // Each colour is passed as a signed 32-bit integer, the type these named options are set with
  // here. A swatch added to the page needs its own line in this block as well as a place in the
  // list of connected panels.
  SetNamedOption(QStringLiteral("TitleMsgColor"), std::int32_t(Panel19->Color()));
  SetNamedOption(QStringLiteral("ControlMsgColor"), std::int32_t(Panel15->Color()));
  SetNamedOption(QStringLiteral("StateMsgColor"), std::int32_t(Panel16->Color()));
  SetNamedOption(QStringLiteral("TimeDisplayColor"), std::int32_t(Panel1->Color()));
}

void TConfigEtcForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  // When the source key can't be opened, the controls and the label keep what they show. The block
  // stays open until the method ends, so it covers the loading of all rows.
  if (!key.Open()) return;
  FRows.Load();
  // A slider emits no change when it is set to the value it already has. If the loaded
  // transparency equals the current position, the callback may never run, and without this call
  // the label would still show its raw pattern.
  ShowAlpha(StatusTrackBar1->value());
}

void TConfigEtcForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  // Nothing is written unless the destination key opens. FDstRegKey can differ from the key that
  // LoadOption reads, so saving isn't bound to the place the values came from.
  if (!key.Open()) return;
  FRows.Save();
}

void RegisterConfigEtcForm() {
  // The lambda captures nothing and only describes how to make the page; the form and its controls
  // come into being when it is called with an owner and a host.
  RegisterConfigPage(7, [](QWidget* owner, TConfigHost* host) { return new TConfigEtcForm(owner, host); });
}
