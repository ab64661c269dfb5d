/*
 * Builds the general settings page with its four tabs, and can move all settings between the
 * registry and an INI file. Most controls are bound to named options through FRows, which loads
 * and saves them together. The storage switch, the dialog text colour and the camera names are
 * handled by hand in LoadOption and SaveOption. Saving first changes the store if the storage box
 * asks for it, and then writes the page into whichever store is current. FInitFolder,
 * FInitCaptionFolder and FFontColor hold the values that pass between the controls and those
 * methods.
 */
#include "options/pages/ConfigBasicForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "controls/SkinLabel.h"
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/RegistryCopy.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/ConfigForm.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "platform/vcl/ColorDialog.h"

// The tabs are built first, each in its own block so that t, v and form can be reused, and the
// rows follow once the controls they name exist. The order of the entries in a combo box matters,
// because Index rows work with the position and not with the text.
TConfigBasicForm::TConfigBasicForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigBasicForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("기본 설정"));
  // Tab "기본 설정".
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntComboBox2 = PageComboBox(t, form, "TntComboBox2", u"파일 열기:",
                         {u"선택한 파일만 열기", u"비슷한 파일 같이 열기(권장)", u"폴더의 모든 파일 같이 열기"});
    TntCheckBox9 = PageCheckBox(t, v, "TntCheckBox9", u"재생 목록의 처음과 끝에서 파일 찾아서 열기");
    TntCheckBox29 = PageCheckBox(t, v, "TntCheckBox29", u"파일을 열때 쓰레드를 사용합니다.(화면 얼림 방지)");
    TntCheckBox48 = PageCheckBox(t, v, "TntCheckBox48", u"환경을 ZuvCfg.INI에 저장(조금느림)");
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"작업 표시줄에서 숨기고 트레이 아이콘에 나오게 합니다.");
    TntCheckBox6 = PageCheckBox(t, v, "TntCheckBox6", u"일치 하는 자막이 없을시 폴더내의 자막 파일 읽기");
    TntCheckBox30 = PageCheckBox(t, v, "TntCheckBox30", u"최소화할 때 트레이로 보냅니다.");
    TntCheckBox8 = PageCheckBox(t, v, "TntCheckBox8", u"트레이에서 비디오 재생시 화면을 복귀 합니다.");
    TntCheckBox36 = PageCheckBox(t, v, "TntCheckBox36", u"멀티 미디어 키보드 기능 지원");
    TntCheckBox37 = PageCheckBox(t, v, "TntCheckBox37", u"멀티 미디어 키보드로 볼륨조절 기능 이용하기");
    // An option that widens another stands beside it.
    QHBoxLayout* row = PageRow(v);
    TntCheckBox194 = PageCheckBox(t, row, "TntCheckBox194", u"재생 위치를 기억 합니다.");
    TntCheckBox7 = PageCheckBox(t, row, "TntCheckBox7", u"오디오 파일에서도 동작 합니다.");
    TntCheckBox112 = PageCheckBox(t, v, "TntCheckBox112", u"파일 닫으면 기본 크기로");
    TntCheckBox10 = PageCheckBox(t, v, "TntCheckBox10", u"중복 실행 금지");
    CheckBox5 = PageCheckBox(t, v, "CheckBox5", u"마우스 커서 숨기기");
    TntCheckBox257 = PageCheckBox(t, v, "TntCheckBox257", u"OLE Drag && Drop 사용");
    CheckBox4 = PageCheckBox(t, v, "CheckBox4", u"화면 보호기 실행 금지");
    row = PageRow(v);
    TntCheckBox11 = PageCheckBox(t, row, "TntCheckBox11", u"자석 윈도우 기능을 사용");
    ckbDeskTopPlayListOnly = PageCheckBox(t, row, "ckbDeskTopPlayListOnly", u"Desktop,Playlist only");
    CheckBox77 = PageCheckBox(t, v, "CheckBox77", u"고급 메뉴 사용");
    chkUseTablet = PageCheckBox(t, v, "chkUseTablet", u"Intel 2 in 1 Mode (Tablet PC)");
    v->addStretch(1);
  }
  // Tab "처음 실행시".
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"처음 실행시");
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntComboBox19 = PageComboBox(t, form, "TntComboBox19", u"초기 파일 열기:",
                          {u"동작없음(권장)", u"최근 폴더 열기", u"이어서 재생", u"특정 폴더 열기", u"이어서 재생(음악 모드에서만)",
                           u"최근 폴더 열기(극장모드 열기)", u"특정 폴더 열기(극장모드 열기)"});
    TntComboBox1 = PageComboBox(t, form, "TntComboBox1", u"초기 화면 상태:",
                         {u"동작없음(권장)", u"전체 화면으로 시작", u"시스템 트레이에서 시작", u"사용자 위치/크기 정의 1에서 시작"});
    // Makes a folder edit whose text is mirrored into a member at each change. The connection
    // outlives this constructor, so field must refer to a member and never to a local.
    auto folder = [&](const char* name, const char16_t* label, QString& field) {
      QLineEdit* edit = PageDirectoryEdit(t, form, name, label);
      connect(edit, &QLineEdit::textChanged, this, [&field](const QString& text) { field = text; });
      return edit;
    };
    DirectoryEdit1 = folder("DirectoryEdit1", u"초기 동영상 폴더:", FInitFolder);
    DirectoryEdit2 = folder("DirectoryEdit2", u"초기 자막 폴더:", FInitCaptionFolder);
    CheckBox102 = PageCheckBox(t, v, "CheckBox102", u"이전 위치로 복구");
    CheckBox135 = PageCheckBox(t, v, "CheckBox135", u"이전 크기로 복구");
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"윈도우의 줌(전체 화면) 상태를 기억 합니다.");
    v->addStretch(1);
  }
  // Tab "대화 상자 설정".
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"대화 상자 설정");
    auto* v = new QVBoxLayout(t);
    // The caption is a format text; ShowScale puts the slider's value into it.
    Label94 = PageFormatLabel(t, "Label94", u"크기(%.0n%%):");
    auto* row = new QHBoxLayout;
    TrackBar47 = new QSlider(Qt::Horizontal, t);
    TrackBar47->setObjectName(QStringLiteral("TrackBar47"));
    // The scale is a percentage. QSlider clamps what it is given to this range, so a value of 30
    // would show as 50.
    TrackBar47->setRange(50, 200);
    TrackBar47->setTickInterval(10);
    TrackBar47->setTickPosition(QSlider::TicksBelow);
    Button50 = new QPushButton(QStringLiteral("기본"), t);
    Button50->setObjectName(QStringLiteral("Button50"));
    row->addWidget(TrackBar47, 1);
    row->addWidget(Button50);
    v->addWidget(Label94);
    v->addLayout(row);
    auto* colour = new QHBoxLayout;
    Panel19 = new QPushButton(t);
    Panel19->setObjectName(QStringLiteral("Panel19"));
    Panel19->setFixedSize(48, 20);
    colour->addWidget(Panel19);
    TntCheckBox5 = new QCheckBox(QStringLiteral("색상 변경을 사용합니다."), t);
    TntCheckBox5->setObjectName(QStringLiteral("TntCheckBox5"));
    colour->addWidget(TntCheckBox5, 1);
    v->addLayout(colour);
    v->addStretch(1);
  }
  // Tab "RealSense™": no gesture library exists here, so its lists stay empty and its choices
  // are only kept.
  {
    QWidget* t = PageTab(MainPageControl, "tsRealSense", u"RealSense™");
    auto* v = new QVBoxLayout(t);
    chkUseRealSense = PageCheckBox(t, v, "chkUseRealSense", u"Use RealSense™");
    auto* form = new QFormLayout;
    v->addLayout(form);
    cbRSCameraList = PageComboBox(t, form, "cbRSCameraList", u"Camera:", {});
    cbRSModuleList = PageComboBox(t, form, "cbRSModuleList", u"Module:", {});
    chkUseRSPreview = PageCheckBox(t, v, "chkUseRSPreview", u"Main Preview");
    chkShowJoint = PageCheckBox(t, v, "chkShowJoint", u"Show Joint");
    chkShowBone = PageCheckBox(t, v, "chkShowBone", u"Show Skeleton");
    chkMirrorView = PageCheckBox(t, v, "chkMirrorView", u"Mirror");
    v->addStretch(1);
  }

  FRows.Index(QStringLiteral("OpenWithFileMode"), TntComboBox2, A::InMemory);
  FRows.Check(QStringLiteral("FindPrevNextFile"), TntCheckBox9, A::StoredOnly);
  FRows.Check(QStringLiteral("GraphUseThread2"), TntCheckBox29, A::InMemory);
  // The tray icon is updated at once when the user changes the box, but not while the page is
  // loading, when the box merely takes over the stored state.
  FRows.Check(QStringLiteral("ForceUseTrayIcon"), TntCheckBox1, A::InMemory, [this](bool) {
    if (!FIsLoading && FHost) FHost->TrayIconProcess();
  });
  FRows.Check(QStringLiteral("AutoLoadingCaption"), TntCheckBox6, A::InMemory);
  FRows.Check(QStringLiteral("MinToTray"), TntCheckBox30, A::InMemory);
  FRows.Check(QStringLiteral("RestoreTrayVideo"), TntCheckBox8, A::InMemory);
  FRows.Check(QStringLiteral("UseMultimediaKeyBoard"), TntCheckBox36, A::InMemory);
  FRows.Check(QStringLiteral("UseMultimediaKeyVolume"), TntCheckBox37, A::InMemory);
  FRows.Check(QStringLiteral("SaveFilePosition"), TntCheckBox194, A::InMemory);
  FRows.Check(QStringLiteral("SaveFilePositionWithAudio"), TntCheckBox7, A::InMemory);
  FRows.Check(QStringLiteral("RestoreNormal"), TntCheckBox112, A::InMemory);
  FRows.Check(QStringLiteral("SingleInstance"), TntCheckBox10, true);  // read at start-up
  FRows.Check(QStringLiteral("HideMouse"), CheckBox5, A::InMemory);
  FRows.Check(QStringLiteral("AdvancedDragDrop"), TntCheckBox257, A::StoredOnly);
  // The page's first fill leaves the running screen-saver prevention alone.
  FRows.Check(QStringLiteral("PreventScrSave"), CheckBox4, A::StoredOnly, [this](bool on) {
    if (!FIsFirst) SetNamedOption(QStringLiteral("PreventScrSave"), on);
  });
  // The box beside it narrows the sticky windows and has a meaning only while they are on, so it
  // is enabled and disabled along with them.
  FRows.Check(QStringLiteral("UseStickyWindow"), TntCheckBox11, A::InMemory,
              [this](bool on) { ckbDeskTopPlayListOnly->setEnabled(on); });
  FRows.Check(QStringLiteral("Sticky4DesktopPlayList"), ckbDeskTopPlayListOnly, A::InMemory);
  FRows.Check(QStringLiteral("AdvancedMenu"), CheckBox77, A::InMemory);
  FRows.Check(QStringLiteral("UseTabletPC"), chkUseTablet, A::InMemory);
  FRows.Index(QStringLiteral("InitOperation_1"), TntComboBox19, A::StoredOnly, [this](int index) {
    // Positions 3 and 6 are the two entries that open a specific folder. Adding or moving entries
    // in TntComboBox19 means changing these numbers too.
    if (index != 3 && index != 6) return;
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Please select folder."), FInitFolder);
    // A cancelled dialog returns an empty string, and the previous folder then stays.
    if (!chosen.isEmpty()) FInitFolder = chosen;
    // The InitFolder row is bound to the edit, so the chosen folder has to be put there to be
    // saved. The edit's own handler then writes the same text back to FInitFolder.
    DirectoryEdit1->setText(FInitFolder);
  });
  FRows.Index(QStringLiteral("StartWindowState"), TntComboBox1, A::StoredOnly);
  FRows.Text(QStringLiteral("InitFolder"), DirectoryEdit1, A::StoredOnly);
  FRows.Text(QStringLiteral("InitCaptionFolder"), DirectoryEdit2, QString());
  FRows.Check(QStringLiteral("RestorePos"), CheckBox102, A::StoredOnly);
  FRows.Check(QStringLiteral("RestoreSize"), CheckBox135, A::StoredOnly);
  FRows.Check(QStringLiteral("RestoreFullState"), TntCheckBox4, A::StoredOnly);
  // The label follows each move of the slider. The settings window gets the new scale only from a
  // change made after loading, and only if that window exists.
  FRows.Number(QStringLiteral("FormScaleValue"), TrackBar47, A::StoredOnly, [this](int value) {
    ShowScale(value);
    if (ConfigFormInstance && !FIsLoading) ConfigFormInstance->FFormScaleVal = value;
  });
  FRows.Check(QStringLiteral("FormDefFontColorUse"), TntCheckBox5, A::InMemory);
  FRows.Check(QStringLiteral("UseRealSense"), chkUseRealSense, false);
  FRows.Check(QStringLiteral("UseRSPreview"), chkUseRSPreview, false);
  FRows.Check(QStringLiteral("ShowRSJoint"), chkShowJoint, true);
  FRows.Check(QStringLiteral("ShowRSBone"), chkShowBone, true);
  FRows.Check(QStringLiteral("ShowRSMirror"), chkMirrorView, true);

  // Going through the slider keeps the label and the row's handler in step, just as if it had been
  // dragged to 100.
  connect(Button50, &QPushButton::clicked, this, [this] { TrackBar47->setValue(100); });
  connect(Panel19, &QPushButton::clicked, this, [this] {
    QColor chosen = ColorOf(TColor(FFontColor));
    // Cancelling leaves the colour, the panel and the check box as they were.
    if (!ChooseColor(this, chosen)) return;
    FFontColor = ValueOfColor(chosen);
    // The running value changes right away, while FFontColor keeps the copy that SaveOption
    // writes.
    FormDefFontColorVal = FFontColor;
    ShowFontColour();
    // Choosing a colour also ticks the box that turns the colour change on.
    TntCheckBox5->setChecked(true);
  });
  FormCreate();
}

void TConfigBasicForm::ShowScale(int value) { ShowFormatted(Label94, value); }

void TConfigBasicForm::ShowFontColour() {
  // A value with anything in its top byte is a system colour and has no fixed RGB of its own, so
  // the panel keeps its normal look. 0x000000FF has a zero top byte and is painted; 0xFF000008
  // gives 0xFF and is not. The unsigned cast keeps the shift from dragging the sign along.
  const bool system = (std::uint32_t(FFontColor) >> 24) != 0;
  Panel19->setStyleSheet(system ? QString() : QStringLiteral("background-color: %1").arg(ColorOf(TColor(FFontColor)).name()));
}

// Fills the page from the source key. If the key can't be opened, the controls keep what they
// show.
void TConfigBasicForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  FRows.Load();
  // The box shows which store is in use now, not a stored option, because SaveOption compares it
  // with this same variable.
  TntCheckBox48->setChecked(UseIniSettings);
  // Without a stored colour the one in use is shown.
  FFontColor = ReadOptionInteger(QStringLiteral("FormDefFontColorVal"), FormDefFontColorVal);
  ShowFontColour();
  // A slider sends no change signal when it is set to the value it already has, so the label is
  // written here in any case.
  ShowScale(TrackBar47->value());
  // Likewise, a check box set to its present state sends no toggled signal, and the dependent box
  // could be left in the wrong state.
  ckbDeskTopPlayListOnly->setEnabled(TntCheckBox11->isChecked());
}

// Moves every setting to the other store. Flag values ("__") go too, and the settings file goes
// only once everything has been copied out of it.
void TConfigBasicForm::SwitchSettingsStorage() {
  const bool toIni = TntCheckBox48->isChecked();
  bool whole = false;
  {
    // Both stores are opened side by side, the current one as source. The block closes them before
    // the shared store is shut down and the file removed.
    TZuvRegistry from(UseIniSettings), to(toIni);
    from.SetRootKey(HKEY_CURRENT_USER);
    to.SetRootKey(HKEY_CURRENT_USER);
    whole = CopyRegistryKey(from, to, SettingsRegistryKey, SettingsRegistryKey, true);
  }
  // After an incomplete copy nothing changes: UseIniSettings and the old store stay in use, and
  // SaveOption goes on writing there.
  if (!whole) return;
  UseIniSettings = toIni;
  // The old store is closed before its file is deleted, and the new one is created only at the
  // end, after the flag has changed. When moving to the INI file, this method deletes nothing from
  // the registry.
  FinalizeSettingsStore();
  if (!toIni) {
    DiscardSharedSettingsIni();
    QFile::remove(GetConfigIniFile());
  }
  CreateSettingsStore();
}

void TConfigBasicForm::SaveOption() {
  // This has to come first. The switch replaces the settings store, so a key opened before it
  // would belong to the old one, and the page's new values would miss the store used from now on.
  if (TntCheckBox48->isChecked() != UseIniSettings) SwitchSettingsStorage();
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  FRows.Save();
  // Writes the store really in use rather than the state of the box, so a switch that failed isn't
  // recorded as done.
  SettingsStore->WriteBool(QStringLiteral("ConfigUseIni"), UseIniSettings);
  SettingsStore->WriteInteger(QStringLiteral("FormDefFontColorVal"), FFontColor);
  SettingsStore->WriteString(QStringLiteral("RSCameraName"), cbRSCameraList->currentText());
  SettingsStore->WriteString(QStringLiteral("RSModuleName"), cbRSModuleList->currentText());
  // No control on this page stands for this option; it is set to true with each save that gets
  // this far.
  SettingsStore->WriteBool(QStringLiteral("RestoreAudioPos"), true);
}

void RegisterConfigBasicForm() {
  RegisterConfigPage(0, [](QWidget* owner, TConfigHost* host) { return new TConfigBasicForm(owner, host); });
}
