/*
 * Shows the entries of a subtitle model as a virtual list, with one tab bar for models and one for
 * the classes of the chosen model, and hosts an editor panel below it. The list knows a row count;
 * MapRow turns a row into a class and entry, and RowTime and RowText read through it. UpdateSmi
 * rebuilds class tabs, rows and the merged view, and must run after the model or its entries
 * change, since FTotalList keeps entry numbers rather than text. Playback state, models and sync
 * shifts come from SubtitleWindowHost, which may be null.
 */
#include "subtitles/windows/CaptionExplorer.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <malloc.h>
#include "controls/StickyWindow.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/windows/SubtitleWindowHost.h"

// The form deletes itself on closing, and the QPointer then turns null by itself; test it before
// use.
QPointer<TCaptionExplorerForm> CaptionExplorerForm;

namespace {

// Row times from here on are no times: rows without a time of their own.
constexpr std::int64_t kUntimed = 1572864000;  // $5DC00000
// Model tab names longer than this are cut in SmiToList, and such tabs get the full file name as a
// tool tip.
constexpr int kNameLimit = 20;

// HintText is merely stored here; showEvent makes it the tool tip once LoadLanguage has run.
// NoFocus leaves the keyboard with the list or memo while buttons are clicked.
QToolButton* speedButton(QWidget* parent, const char* name, const char* caption, const char* hint, int tag = 0) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(caption));
  b->setProperty("HintText", QString::fromUtf8(hint));
  b->setProperty("Tag", tag);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setFixedSize(22, 22);
  return b;
}

QFrame* swatch(QWidget* parent, const char* name, const char* hint) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setProperty("HintText", QString::fromUtf8(hint));
  f->setFrameShape(QFrame::Box);
  f->setFixedSize(18, 18);
  f->setAutoFillBackground(true);
  return f;
}

// The frame fills its own background, and that fill uses the Window role, so changing this one
// palette entry recolours the swatch.
void paintSwatch(QFrame* f, std::int32_t colour) {
  QPalette p = f->palette();
  p.setColor(QPalette::Window, ColorOfValue(colour));
  f->setPalette(p);
}

}  // namespace

// Division drops the milliseconds towards zero: 3725000 gives "01:02:05", -1500 gives "-00:00:01",
// and -500 gives "00:00:00" without a sign. Hours are padded to two digits but grow beyond them,
// as in "100:00:00".
QString ExplorerTimeText(std::int64_t ms) {
  const std::int64_t v = ms / 1000, a = v < 0 ? -v : v;
  return QStringLiteral("%1%2:%3:%4")
      .arg(v < 0 ? QStringLiteral("-") : QString())
      .arg(a / 3600, 2, 10, QChar(u'0'))
      .arg(a / 60 % 60, 2, 10, QChar(u'0'))
      .arg(a % 60, 2, 10, QChar(u'0'));
}

// The size set here doubles as the default for a missing stored size, because readSettings passes
// the current width and height as fallbacks. Stored settings are applied at the first showing, not
// here.
TCaptionExplorerForm::TCaptionExplorerForm(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("CaptionExplorerForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("자막 탐색/편집"));
  buildControls();
  resize(446, 520);
  FSticky = new TStickyWindow(this);
  FSticky->SetSlack(10);
}

TCaptionExplorerForm::~TCaptionExplorerForm() = default;

// Widgets are created and given their starting values first, and signals are connected at the end.
// Connecting earlier would let a setValue reach applyFont or HeaderControl1Resize while ListBox1
// and HeaderControl1 do not exist yet.
void TCaptionExplorerForm::buildControls() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  FlatSpeedButton1 = speedButton(Panel1, "FlatSpeedButton1", "M", "자막 제어 메뉴를 부릅니다.");
  FlatSpeedButton2 = speedButton(Panel1, "FlatSpeedButton2", "F", "자막 위치를 자동으로 찾습니다.");
  FlatSpeedButton3 = speedButton(Panel1, "FlatSpeedButton3", "G", "현재 출력 중인 자막 위치를 찾습니다.");
  FlatSpeedButton5 = speedButton(Panel1, "FlatSpeedButton5", "R", "자막 동기화를 초기화 합니다.");
  FlatSpeedButton6 = speedButton(Panel1, "FlatSpeedButton6", "S", "선택된 자막으로 동기화를 맞춥니다.");
  FlatSpeedButton7 = speedButton(Panel1, "FlatSpeedButton7", "A", "구간 반복시 시작 시간을 선택합니다.");
  FlatSpeedButton8 = speedButton(Panel1, "FlatSpeedButton8", "B", "구간 반복시 종료 시간을 선택합니다.");
  FlatSpeedButton9 = speedButton(Panel1, "FlatSpeedButton9", "ON", "구간 반복을 시작/종료 합니다.");
  FlatSpeedButton10 = speedButton(Panel1, "FlatSpeedButton10", "TS", "전체 자막의 동기화 시간을 조절 합니다.");
  FlatSpeedButton11 = speedButton(Panel1, "FlatSpeedButton11", "SS", "선택된 자막의 동기화 시간을 조절 합니다.");
  FlatSpeedButton12 = speedButton(Panel1, "FlatSpeedButton12", "[", "자막의 동기화 시간을 -0.5초로 설정 합니다.", 3);
  FlatSpeedButton13 = speedButton(Panel1, "FlatSpeedButton13", "]", "자막의 동기화 시간을 +0.5초로 설정 합니다.", 4);
  FlatSpeedButton4 = speedButton(Panel1, "FlatSpeedButton4", "L", "자막 언어 선택 메뉴를 호출 합니다.");
  FlatSpeedButton14 = speedButton(Panel1, "FlatSpeedButton14", "<", "이전 자막 위치로 이동 합니다.", 13);
  FlatSpeedButton15 = speedButton(Panel1, "FlatSpeedButton15", ">", "다음 자막 위치로 이동 합니다.", 14);
  FlatSpeedButton16 = speedButton(Panel1, "FlatSpeedButton16", "/", "현재 자막을 반복 재생 합니다.");
  FlatSpeedButton21 = speedButton(Panel1, "FlatSpeedButton21", "E", "자막 편집기를 토글 합니다.");
  FlatSpeedButton22 = speedButton(Panel1, "FlatSpeedButton22", "V", "고급 자막 열기/저장 메뉴를 호출 합니다");
  FlatSpeedButton9->setFixedWidth(26);
  FlatSpeedButton2->setCheckable(true);
  FlatSpeedButton2->setChecked(true);
  FlatSpeedButton21->setCheckable(true);
  Panel3 = swatch(Panel1, "Panel3", "배경색을 정합니다.");
  Panel4 = swatch(Panel1, "Panel4", "글자색을 정합니다.");
  Panel2 = swatch(Panel1, "Panel2", "선택 되었을때의 색을 정합니다.");
  FontComboBox1 = new QFontComboBox(Panel1);
  FontComboBox1->setObjectName(QStringLiteral("FontComboBox1"));
  FontComboBox1->setProperty("HintText", QStringLiteral("자막 탐색기의 폰트를 설정 합니다."));
  FontComboBox1->setMaximumWidth(140);
  SpinEdit1 = new QSpinBox(Panel1);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setProperty("HintText", QStringLiteral("자막 탐색기의 폰트 크기를 설정 합니다."));
  // The range also limits what readSettings can restore: a stored size of 40 becomes 30.
  SpinEdit1->setRange(8, 30);
  SpinEdit1->setValue(9);
  SpinEdit8 = new QSpinBox(Panel1);
  SpinEdit8->setObjectName(QStringLiteral("SpinEdit8"));
  SpinEdit8->setProperty("HintText", QStringLiteral("자막 탐색기의 글자 높이를 설정 합니다."));
  SpinEdit8->setRange(8, 50);
  SpinEdit8->setValue(14);

  auto* tools = new QVBoxLayout(Panel1);
  tools->setContentsMargins(2, 2, 2, 2);
  tools->setSpacing(1);
  auto* row1 = new QHBoxLayout;
  row1->setSpacing(0);
  for (QToolButton* b : {FlatSpeedButton1, FlatSpeedButton2, FlatSpeedButton3, FlatSpeedButton5, FlatSpeedButton6,
                         FlatSpeedButton7, FlatSpeedButton8, FlatSpeedButton9, FlatSpeedButton10, FlatSpeedButton11,
                         FlatSpeedButton12, FlatSpeedButton13, FlatSpeedButton4, FlatSpeedButton14, FlatSpeedButton15,
                         FlatSpeedButton16, FlatSpeedButton21, FlatSpeedButton22})
    row1->addWidget(b);
  row1->addStretch();
  auto* row2 = new QHBoxLayout;
  row2->setSpacing(3);
  for (QWidget* w : std::initializer_list<QWidget*>{Panel3, Panel4, Panel2, FontComboBox1, SpinEdit1, SpinEdit8})
    row2->addWidget(w);
  row2->addStretch();
  tools->addLayout(row1);
  tools->addLayout(row2);

  CaptionListTab = new QTabBar(this);
  CaptionListTab->setObjectName(QStringLiteral("CaptionListTab"));
  CaptionListTab->setExpanding(false);
  CaptionListTab->setDrawBase(false);
  CaptionClassTab = new QTabBar(this);
  CaptionClassTab->setObjectName(QStringLiteral("CaptionClassTab"));
  CaptionClassTab->setExpanding(false);
  CaptionClassTab->setDrawBase(false);

  HeaderControl1 = new QHeaderView(Qt::Horizontal, this);
  HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
  // A QHeaderView takes its sections from a model, so this one has no rows and serves just to
  // supply three titled columns.
  auto* headerModel = new QStandardItemModel(0, 3, HeaderControl1);
  const char* titles[] = {"시간", "내용", "싱크"};
  for (int i = 0; i < 3; ++i) headerModel->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(titles[i]));
  HeaderControl1->setModel(headerModel);
  // Disabled and fixed, the header cannot be dragged or clicked; HeaderControl1Resize sets its
  // widths.
  HeaderControl1->setEnabled(false);
  HeaderControl1->setSectionResizeMode(QHeaderView::Fixed);
  HeaderControl1->setStretchLastSection(false);
  HeaderControl1->setFixedHeight(18);

  ListBox1 = new TVirtualListBox(this, true);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFont(QFont(QStringLiteral("굴림"), 9));
  ListBox1->SetItemHeight(14);
  // Without tracking, mouse moves arrive only while a button is held, and updateListHint would not
  // follow the cursor.
  ListBox1->setMouseTracking(true);
  ListBox1->viewport()->installEventFilter(this);
  ListBox1->OnDrawItem = [this](QPainter& c, int row, const QRect& r, bool sel) { drawItem(c, row, r, sel); };
  ListBox1->OnDblClick = [this] { SeekToItem(); };
  ListBox1->OnClick = [this] { ListBox1Click(); };
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

  // The editor panel: its tools over the memo.
  Panel5 = new QWidget(this);
  Panel5->setObjectName(QStringLiteral("Panel5"));
  Panel6 = new QWidget(Panel5);
  Panel6->setObjectName(QStringLiteral("Panel6"));
  FlatSpeedButton17 = speedButton(Panel6, "FlatSpeedButton17", "N", "새로운 클래스를 만듭니다.");
  FlatSpeedButton18 = speedButton(Panel6, "FlatSpeedButton18", "A", "현재 재생 시간으로 빈 자막을 추가 합니다.", -1);
  FlatSpeedButton19 = speedButton(Panel6, "FlatSpeedButton19", "I", "선택된 시간+1ms 로 빈 자막을 삽입 합니다.", 1);
  FlatSpeedButton20 = speedButton(Panel6, "FlatSpeedButton20", "D", "선택된 자막을 삭제 합니다.");
  FlatSpeedButton23 = speedButton(Panel6, "FlatSpeedButton23", "P", "일지 정지/재생을 토글 합니다.");
  SpinEdit2 = new QSpinBox(Panel6);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->setProperty("HintText", QStringLiteral("자막의 시작 시간을 ms단위로 입력 합니다."));
  // The range spans the whole int, so no 32-bit start time, negative ones included, is clamped
  // when it is shown.
  SpinEdit2->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  SpinEdit2->setMinimumWidth(90);
  // With tracking off, valueChanged waits for Enter, a step or loss of focus. Typing 1500 would
  // otherwise call StartTimeEdited for 1, 15 and 150 on the way.
  SpinEdit2->setKeyboardTracking(false);
  auto* msLabel = new QLabel(QStringLiteral("ms"), Panel6);
  msLabel->setObjectName(QStringLiteral("TntLabel1"));
  TntComboBox1 = new QComboBox(Panel6);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setProperty("HintText", QStringLiteral("자막의 클래스를 선택 합니다."));
  TntComboBox1->setMinimumWidth(80);
  TntLabel2 = new QLabel(QStringLiteral("0ms"), Panel6);
  TntLabel2->setObjectName(QStringLiteral("TntLabel2"));
  auto* editTools = new QHBoxLayout(Panel6);
  editTools->setContentsMargins(2, 1, 2, 1);
  editTools->setSpacing(1);
  for (QWidget* w : std::initializer_list<QWidget*>{FlatSpeedButton17, FlatSpeedButton18, FlatSpeedButton19,
                                                    FlatSpeedButton20, FlatSpeedButton23, SpinEdit2, msLabel,
                                                    TntComboBox1})
    editTools->addWidget(w);
  editTools->addStretch();
  editTools->addWidget(TntLabel2);
  Memo1 = new QPlainTextEdit(Panel5);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(ListBox1->font());
  auto* editor = new QVBoxLayout(Panel5);
  editor->setContentsMargins(0, 0, 0, 0);
  editor->setSpacing(0);
  editor->addWidget(Panel6);
  editor->addWidget(Memo1);

  auto* listArea = new QWidget(this);
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  listLayout->addWidget(HeaderControl1);
  listLayout->addWidget(ListBox1);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(listArea);
  Splitter1->addWidget(Panel5);
  // Extra window height goes to the list, while the editor keeps its own.
  Splitter1->setStretchFactor(0, 1);
  Panel5->hide();

  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFrameShape(QFrame::StyledPanel);
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(Panel1);
  form->addWidget(CaptionListTab);
  form->addWidget(CaptionClassTab);
  form->addWidget(Splitter1, 1);
  form->addWidget(StatusBar1);

  CaptionPopupMenu = new QMenu(this);
  CaptionPopupMenu->setObjectName(QStringLiteral("CaptionPopupMenu"));
  const auto item = [this](const char* name, const char* caption, auto action) {
    QAction* a = CaptionPopupMenu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, action);
    return a;
  };
  item("N3", "선택 영역 구간 반복", [this] { RepeatSelection(); });
  item("N288", "선택 영역 자막 내용 복사", [this] { CopySelection(); });
  CaptionPopupMenu->addSeparator();
  item("N1", "자막을 다른이름으로 저장...", [] { if (SubtitleWindowHost) SubtitleWindowHost->CaptionMenuCommand(701); });
  item("N2", "자막을 재구성해서 저장...", [] { if (SubtitleWindowHost) SubtitleWindowHost->CaptionMenuCommand(702); });
  CaptionPopupMenu->addSeparator();
  item("N6", "선택 영역의 처음으로 이동", [this] { GoToSelectionStart(); });
  item("N7", "선택 영역의 끝으로 이동", [this] { GoToSelectionEnd(); });
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { CaptionPopupMenu->popup(ListBox1->viewport()->mapToGlobal(p)); });

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  // Media time comes in units of 100 ns, so dividing by 10000 gives milliseconds: 15000000 shows
  // as "1500ms". The host is asked for it just while the editor panel is visible.
  connect(Timer1, &QTimer::timeout, this, [this] {
    if (Panel5->isVisible() && SubtitleWindowHost)
      TntLabel2->setText(QString::number(SubtitleWindowHost->GetMediaCurrentTime() / 10000) + QStringLiteral("ms"));
  });
  Timer1->start();

  // The buttons.
  const auto popupBelow = [](QToolButton* b, const char* menu) {
    if (SubtitleWindowHost) SubtitleWindowHost->PopupMainMenu(QString::fromLatin1(menu), b->mapToGlobal(QPoint(0, b->height())));
  };
  // The handler outlives buildControls, so it captures popupBelow by copy; a reference to that
  // local would dangle at the first click.
  connect(FlatSpeedButton1, &QToolButton::clicked, this, [=, this] { popupBelow(FlatSpeedButton1, "CaptionControlMenu"); });
  connect(FlatSpeedButton4, &QToolButton::clicked, this, [=, this] {
    popupBelow(FlatSpeedButton4, "CaptionLangMenu");
    PrintSyncPrint();
  });
  connect(FlatSpeedButton22, &QToolButton::clicked, this, [=, this] { popupBelow(FlatSpeedButton22, "CaptionAdvSaveMenu"); });
  connect(FlatSpeedButton3, &QToolButton::clicked, this, [this] { GoToPlayingEntry(); });
  connect(FlatSpeedButton5, &QToolButton::clicked, this, [this] { ResetSync(); });
  connect(FlatSpeedButton6, &QToolButton::clicked, this, [this] { SyncToSelection(); });
  connect(FlatSpeedButton7, &QToolButton::clicked, this, [this] { SetRepeatStart(); });
  connect(FlatSpeedButton8, &QToolButton::clicked, this, [this] { SetRepeatEnd(); });
  connect(FlatSpeedButton9, &QToolButton::clicked, this, [this] { RepeatSelection(); });
  connect(FlatSpeedButton16, &QToolButton::clicked, this, [this] { RepeatSelection(); });
  connect(FlatSpeedButton10, &QToolButton::clicked, this, [this] { ShowSyncDialog(false); });
  connect(FlatSpeedButton11, &QToolButton::clicked, this, [this] { ShowSyncDialog(true); });
  connect(FlatSpeedButton12, &QToolButton::clicked, this, [this] { ShiftSync(3); });
  connect(FlatSpeedButton13, &QToolButton::clicked, this, [this] { ShiftSync(4); });
  // The command number is read from the button's Tag at the click: 13 for FlatSpeedButton14 and 14
  // for FlatSpeedButton15.
  for (QToolButton* b : {FlatSpeedButton14, FlatSpeedButton15})
    connect(b, &QToolButton::clicked, this, [b] { if (SubtitleWindowHost) SubtitleWindowHost->PlayMenuCommand(b->property("Tag").toInt()); });
  // toggled, unlike clicked, also fires on setChecked, so restoring the button in readSettings
  // opens the editor as a click does.
  connect(FlatSpeedButton21, &QToolButton::toggled, this, [this](bool on) { ShowEditor(on); });
  connect(FlatSpeedButton17, &QToolButton::clicked, this, [this] { NewClass(); });
  connect(FlatSpeedButton18, &QToolButton::clicked, this, [this] { AddAtPlayingTime(); });
  connect(FlatSpeedButton19, &QToolButton::clicked, this, [this] { InsertAfter(); });
  connect(FlatSpeedButton20, &QToolButton::clicked, this, [this] { DeleteEntry(); });
  connect(FlatSpeedButton23, &QToolButton::clicked, this, [this] { TogglePause(); });
  // MemoTag is tested when the text changes, not when the posted call runs. Code that fills the
  // memo itself can therefore set it to 1 just around the fill and put it back at once.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    // Posted: a burst of changes is applied once the keystroke is handled.
    if (MemoTag != 1) QMetaObject::invokeMethod(this, [this] { ApplyEdit(false); }, Qt::QueuedConnection);
  });
  connect(SpinEdit2, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
    if (SpinTag != 1) StartTimeEdited();
  });
  // activated reports a choice made by the user. The setCurrentIndex calls in UpdateSmi and
  // CaptionClassTabChange do not raise it, so following the shown class never runs ClassChosen.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { ClassChosen(); });
  // A QFrame has no click signal, so presses on the swatches are caught in eventFilter.
  for (QFrame* f : {Panel2, Panel3, Panel4}) f->installEventFilter(this);
  connect(FontComboBox1, &QFontComboBox::currentFontChanged, this, [this] { applyFont(); });
  connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this] { applyFont(); });
  connect(SpinEdit8, qOverload<int>(&QSpinBox::valueChanged), this, [this](int h) {
    ListBox1->SetItemHeight(h);
    HeaderControl1Resize();
  });
  connect(CaptionListTab, &QTabBar::currentChanged, this, [this] { UpdateSmi(true); });
  connect(CaptionClassTab, &QTabBar::currentChanged, this, [this] { CaptionClassTabChange(); });
  connect(CaptionListTab, &QTabBar::tabMoved, this, [this](int from, int to) { MoveModelTab(from, to); });
  connect(CaptionClassTab, &QTabBar::tabMoved, this, [this](int from, int to) { MoveClassTab(from, to); });
  // The filters let eventFilter see the press and release that frame a tab drag, while tabMoved
  // reports the moves in between.
  CaptionListTab->installEventFilter(this);
  CaptionClassTab->installEventFilter(this);
}

// The setup runs once per window, guarded by FSettingsRead. LoadLanguage comes before the loop
// that copies HintText into tool tips, so the hints are taken as it leaves them, and readSettings
// comes before keepOnWorkArea, which corrects the restored position.
void TCaptionExplorerForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FSettingsRead) return;
  FSettingsRead = true;
  HeaderControl1Resize();
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
  readSettings();
  keepOnWorkArea();
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant hint = w->property("HintText");
    if (hint.isValid()) w->setToolTip(hint.toString());
  }
  if (SubtitleWindowHost) SubtitleWindowHost->RequestMenuRefresh();
  ListBox1->setFocus();
}

// Each value has a default for a missing entry. The key names must match those in writeSettings
// letter for letter, odd spellings included, or the stored value is no longer found.
void TCaptionExplorerForm::readSettings() {
  TOptionAreaKey key;
  key.Open();
  FBackColor = key.Integer(QStringLiteral("CaptionExpColor1"), 0);
  FTextColor = key.Integer(QStringLiteral("CaptionExpColor2"), 0xFFFFFF);
  FPlayColor = key.Integer(QStringLiteral("CaptionExpColor3"), 255);
  paintSwatch(Panel3, FBackColor);
  paintSwatch(Panel4, FTextColor);
  paintSwatch(Panel2, FPlayColor);
  resize(key.Integer(QStringLiteral("CaptionExpWidth"), width()), key.Integer(QStringLiteral("CaptionExpHeight"), height()));
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
  // The size is restored first because the default position centres the window by its current
  // width and height: 446 wide on a 1920 pixel screen starting at 0 gives x = 737.
  move(key.Integer(QStringLiteral("CaptionExpLeft"), screen.x() + (screen.width() - width()) / 2),
       key.Integer(QStringLiteral("CaptionExpTop"), screen.y() + (screen.height() - height()) / 2));
  // Blocked so that the font change does not run applyFont while the stored size is still unread.
  FontComboBox1->blockSignals(true);
  FontComboBox1->setCurrentFont(QFont(key.String(QStringLiteral("CaptionFontName"), QStringLiteral("굴림"))));
  FontComboBox1->blockSignals(false);
  SpinEdit1->setValue(key.Integer(QStringLiteral("CaptionFontSize"), 9));
  SpinEdit8->setValue(key.Integer(QStringLiteral("CaptionItemHeight"), 14));
  FEditHeight = key.Integer(QStringLiteral("CaptionExpEditHeight"), 150);
  FlatSpeedButton2->setChecked(key.Bool(QStringLiteral("CaptionExpAuto"), true));
  const bool editor = key.Bool(QStringLiteral("CaptionExpEditVisble"), false);
  key.Close();
  // Called explicitly because the spin box signals a change of value alone: with a stored size of
  // 9, equal to the starting value, and the font box blocked, nothing else would apply the font.
  applyFont();
  repaintList();
  FlatSpeedButton21->setChecked(editor);
  if (editor) ShowEditor(true);
}

void TCaptionExplorerForm::writeSettings() {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteInteger(QStringLiteral("CaptionExpColor1"), FBackColor);
  key.WriteInteger(QStringLiteral("CaptionExpColor2"), FTextColor);
  key.WriteInteger(QStringLiteral("CaptionExpColor3"), FPlayColor);
  key.WriteBool(QStringLiteral("CaptionExpAuto"), FlatSpeedButton2->isChecked());
  key.WriteInteger(QStringLiteral("CaptionExpWidth"), width());
  key.WriteInteger(QStringLiteral("CaptionExpHeight"), height());
  key.WriteInteger(QStringLiteral("CaptionExpLeft"), x());
  key.WriteInteger(QStringLiteral("CaptionExpTop"), y());
  key.WriteString(QStringLiteral("CaptionFontName"), FontComboBox1->currentFont().family());
  key.WriteInteger(QStringLiteral("CaptionFontSize"), SpinEdit1->value());
  key.WriteInteger(QStringLiteral("CaptionItemHeight"), SpinEdit8->value());
  // A hidden panel has no meaningful height to save, so the last known one in FEditHeight is
  // written instead.
  key.WriteInteger(QStringLiteral("CaptionExpEditHeight"), Panel5->isVisible() ? Panel5->height() : FEditHeight);
  key.WriteBool(QStringLiteral("CaptionExpEditVisble"), FlatSpeedButton21->isChecked());
}

// A window moved off its screen keeps 60 pixels on it.
void TCaptionExplorerForm::keepOnWorkArea() {
  // The screen under the window's centre is used, or the primary one when the centre lies on none.
  // With the left edge of the area at 0, a 446 wide window at x = -500 ends at -54, short of 60,
  // and is moved to -386.
  QScreen* screen = QGuiApplication::screenAt(geometry().center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QPoint p = pos();
  if (p.x() + width() < area.left() + 60) p.setX(area.left() + 60 - width());
  if (p.y() + height() < area.top() + 60) p.setY(area.top() + 60 - height());
  if (p.x() > area.right() - 60) p.setX(area.right() - 60);
  if (p.y() > area.bottom() - 60) p.setY(area.bottom() - 60);
  move(p);
}

void TCaptionExplorerForm::closeEvent(QCloseEvent* event) {
  // Settings are saved while the window is still shown. Once it is hidden, Panel5 would no longer
  // count as visible and its current height would be lost.
  writeSettings();
  QWidget::closeEvent(event);
  malloc_trim(0);
  if (SubtitleWindowHost) SubtitleWindowHost->RequestMenuRefresh();
}

// Escape closes the window before the host is asked. Other keys go to the host unless an edit has
// the focus, so typing into the memo or a spin box does not trigger main window shortcuts.
void TCaptionExplorerForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // Keys the window does not use are the main window's: its play, seek and subtitle keys.
  if (!IsFocusedEdit() && SubtitleWindowHost && SubtitleWindowHost->MainWindowShortCut(*event)) return;
  QWidget::keyPressEvent(event);
}

void TCaptionExplorerForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  HeaderControl1Resize();
  repaintList();
}

// The outer columns are as wide as sample texts in the list's font, and the middle one takes the
// rest: with 60 and 100 in a 400 pixel viewport it gets 240, and never less than 0. It has to run
// again whenever the font or the viewport width changes.
void TCaptionExplorerForm::HeaderControl1Resize() {
  if (HeaderControl1->count() < 3) return;
  const QFontMetrics fm(ListBox1->font());
  const int time = fm.horizontalAdvance(QStringLiteral("000:00:000")), sync = fm.horizontalAdvance(QStringLiteral("000000000000 ms0"));
  HeaderControl1->resizeSection(0, time);
  HeaderControl1->resizeSection(2, sync);
  HeaderControl1->resizeSection(1, std::max(0, ListBox1->viewport()->width() - time - sync));
}

// The list font is set before the header is measured, since HeaderControl1Resize reads it. Row
// height is not derived from the font; SpinEdit8 sets it separately.
void TCaptionExplorerForm::applyFont() {
  QFont font = FontComboBox1->currentFont();
  font.setPointSize(SpinEdit1->value());
  ListBox1->setFont(font);
  Memo1->setFont(font);
  HeaderControl1Resize();
  repaintList();
}

void TCaptionExplorerForm::chooseColour(QFrame* f) {
  // A reference to the field behind the clicked swatch, so the assignment below updates the right
  // colour. A cancelled dialog leaves it as it was, and writeSettings stores it when the window
  // closes.
  std::int32_t& value = f == Panel3 ? FBackColor : f == Panel4 ? FTextColor : FPlayColor;
  QColor colour = ColorOfValue(value);
  if (!ChooseColor(this, colour)) return;
  value = ValueOfColor(colour);
  paintSwatch(f, value);
  repaintList();
}

bool TCaptionExplorerForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress)
    for (QFrame* f : {Panel2, Panel3, Panel4})
      if (watched == f) {
        // The press is swallowed here, so the frame and its parents do not handle it as well.
        chooseColour(f);
        return true;
      }
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseMove)
    updateListHint(static_cast<QMouseEvent*>(event)->position().toPoint());
  // A tab drag runs from the press to the release.
  if (watched == CaptionListTab || watched == CaptionClassTab) {
    if (event->type() == QEvent::MouseButtonPress) FTabDragging = true;
    if (event->type() == QEvent::MouseButtonRelease) {
      FTabDragging = false;
      // The filter sees the release before the tab bar does. Queuing FinishTabMove lets the bar
      // complete its own drag handling first.
      QMetaObject::invokeMethod(this, [this] { FinishTabMove(); }, Qt::QueuedConnection);
    }
  }
  if (watched == CaptionListTab && event->type() == QEvent::ToolTip) {
    updateModelTabHint(static_cast<QHelpEvent*>(event)->pos());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// A row whose text does not fit its column shows it whole at the cursor.
void TCaptionExplorerForm::updateListHint(QPoint at) {
  const int row = ListBox1->ItemAtPos(at);
  int cls = 0, entry = 0;
  QString hint;
  if (row >= 0 && MapRow(row, cls, entry)) {
    // Rows with a time are measured against the text column, untimed ones against almost the whole
    // list width.
    const int column = RowTime(row) < kUntimed ? HeaderControl1->sectionSize(1) : ListBox1->viewport()->width() - 10;
    QString text = RowText(row);
    // Line breaks become slashes so the text is measured and shown as a single line; a CR LF pair
    // gives two.
    text.replace(u'\r', u'/').replace(u'\n', u'/');
    if (QFontMetrics(ListBox1->font()).horizontalAdvance(text) > column) hint = text;
  }
  if (hint.isEmpty()) {
    QToolTip::hideText();
    ListBox1->setToolTip(QString());
  } else if (hint != ListBox1->toolTip()) {
    // Reached only when the text differs from the current tip, so moving within a row does not pop
    // it up again.
    ListBox1->setToolTip(hint);
    QToolTip::showText(ListBox1->viewport()->mapToGlobal(at), hint, ListBox1);
  }
}

// Works on the tab data set by SmiToList: -100 marks a name shown whole, and other values are the
// model index minus one. The third tab with a cut name holds 1, so model 2 supplies the file name.
// A position beside the tabs counts as -100 and hides the tip.
void TCaptionExplorerForm::updateModelTabHint(QPoint at) {
  const int tab = CaptionListTab->tabAt(at);
  const int object = tab >= 0 ? CaptionListTab->tabData(tab).toInt() : -100;
  TSmiAnalysis* m = nullptr;
  if (SubtitleWindowHost && object == -1) m = SubtitleWindowHost->GetSmiAnalysis(0, false);
  else if (SubtitleWindowHost && object >= 0) m = SubtitleWindowHost->GetSmiAnalysis(object + 1, false);
  if (m) QToolTip::showText(CaptionListTab->mapToGlobal(at), m->FSmiFileName, CaptionListTab);
  else QToolTip::hideText();
}

// Tab positions are the host's model indices, which is why SmiToList adds the tabs in model order.
// The result is null without a host, so callers have to test it.
TSmiAnalysis* TCaptionExplorerForm::model() const {
  return SubtitleWindowHost ? SubtitleWindowHost->GetSmiAnalysis(CaptionListTab->currentIndex(), false) : nullptr;
}

// In the merged view a row is looked up in FTotalList, where the top 8 bits hold the class and the
// low 24 the entry: 0x02000005 is entry 5 of class 2. On other tabs the row is the entry number
// itself. Both results are checked against the model as it is now, so a row left over from a
// longer list yields false. Use cls and entry only after true.
bool TCaptionExplorerForm::MapRow(int tab, int row, int& cls, int& entry) const {
  const TSmiAnalysis* m = model();
  if (!m || row < 0) return false;
  if (hasCombinedView() && tab == 0) {
    if (row >= int(FTotalList.size())) return false;
    cls = int(FTotalList[std::size_t(row)] >> 24);
    entry = int(FTotalList[std::size_t(row)] & 0xFFFFFF);
  } else {
    cls = classOfTab(tab);
    entry = row;
  }
  return cls >= 0 && cls < m->ClassCount() && m->FClassList[std::size_t(cls)].SmiList &&
         entry < m->FClassList[std::size_t(cls)].SmiList->GetCount();
}

bool TCaptionExplorerForm::MapRow(int row, int& cls, int& entry) const {
  return MapRow(CaptionClassTab->currentIndex(), row, cls, entry);
}

// The entry's own start time, without sync shifts. A row that cannot be mapped gives 0, which
// looks the same as an entry starting at 0, so call MapRow where the difference matters.
std::int32_t TCaptionExplorerForm::RowTime(int row) const {
  int cls = 0, entry = 0;
  if (!MapRow(row, cls, entry)) return 0;
  return EntryStart(*model()->FClassList[std::size_t(cls)].SmiList, entry);
}

// Models in caption mode 1 show a fixed label for their rows instead of stored text.
QString TCaptionExplorerForm::RowText(int row) const {
  int cls = 0, entry = 0;
  if (!MapRow(row, cls, entry)) return QString();
  if (model()->FCaptionMode == 1) return QStringLiteral("Bitmap Subtitle");
  return model()->FClassList[std::size_t(cls)].SmiList->Get(entry);
}

int TCaptionExplorerForm::RowCount() const { return ListBox1->Count(); }

// The time at which the row plays: its own start plus both host shifts. A row at 12000 with shifts
// of -500 and 0 gives 11500.
std::int32_t TCaptionExplorerForm::rowPlayTime(int row) const {
  const int sync = SubtitleWindowHost ? SubtitleWindowHost->SamiSyncPos() + SubtitleWindowHost->SeamlessSyncPos() : 0;
  return RowTime(row) + sync;
}

// Leaves out the merged tab, so the result can be compared with the model's class count in
// UpdateSmi.
int TCaptionExplorerForm::shownClassTabs() const { return CaptionClassTab->count() - (hasCombinedView() ? 1 : 0); }

// Has to agree with MapRow on what a tab contains, since its result becomes the list's row count.
// A missing model, a class out of range or a class without a list counts as 0 rows.
int TCaptionExplorerForm::tabRowCount(int tab) const {
  if (hasCombinedView() && tab == 0) return int(FTotalList.size());
  const TSmiAnalysis* m = model();
  const int cls = classOfTab(tab);
  if (!m || cls < 0 || cls >= m->ClassCount() || !m->FClassList[std::size_t(cls)].SmiList) return 0;
  return m->FClassList[std::size_t(cls)].SmiList->GetCount();
}

void TCaptionExplorerForm::repaintList() {
  // The space below the last row takes the list's colour too.
  QPalette p = ListBox1->palette();
  // The palette is replaced only when the colour really differs, because setPalette causes change
  // events and a repaint of its own.
  if (p.color(QPalette::Base) != ColorOfValue(FBackColor)) {
    p.setColor(QPalette::Base, ColorOfValue(FBackColor));
    ListBox1->setPalette(p);
  }
  ListBox1->viewport()->update();
}

// A null model and one without a file name both get the default label, so no tab is left blank.
QString TCaptionExplorerForm::modelTabName(const TSmiAnalysis* m) const {
  const QString name = m ? ExtractUrlFileName(m->FSmiFileName) : QString();
  return name.isEmpty() ? QStringLiteral("기본 자막 파일") : name;
}

// An index other than the shown tab refreshes just the status line and rows. A negative index, or
// that of the shown tab, rebuilds the model tabs and everything below them.
void TCaptionExplorerForm::SmiToList(int index) {
  if (index >= 0 && index != CaptionListTab->currentIndex()) {
    PrintSyncPrint();
    return;
  }
  if (SubtitleWindowHost) {
    const int previous = CaptionListTab->currentIndex();
    // Removing and adding tabs changes the current one repeatedly; unblocked, each change would
    // run UpdateSmi on a half-built bar. The single call after the block replaces them.
    CaptionListTab->blockSignals(true);
    while (CaptionListTab->count()) CaptionListTab->removeTab(0);
    const int extras = SubtitleWindowHost->ExtraModelCount();
    for (int k = 0; k <= extras; ++k) {
      QString name = modelTabName(SubtitleWindowHost->GetSmiAnalysis(k, false));
      int object = -100;
      // A name of 20 characters stays whole; one of 21 is cut to 20 plus three dots and its tab
      // remembers k - 1, which updateModelTabHint turns back into the model index.
      if (name.size() > kNameLimit) {
        name = name.left(kNameLimit) + QStringLiteral("...");
        object = k - 1;
      }
      CaptionListTab->setTabData(CaptionListTab->addTab(name), object);
    }
    // The tab shown before is kept if its position still exists; otherwise the model of the first
    // output is chosen.
    CaptionListTab->setCurrentIndex(previous >= 0 && previous < CaptionListTab->count() ? previous
                                                                                         : SubtitleWindowHost->SmiIndex(0));
    CaptionListTab->setMovable(CaptionListTab->count() > 1);
    CaptionListTab->blockSignals(false);
  }
  UpdateSmi(true);
  PrintSyncPrint();
}

// Signals are blocked and UpdateSmi is called directly, so it runs exactly once, even when index
// is already the current tab and no signal would come.
void TCaptionExplorerForm::SelectModelTab(int index) {
  CaptionListTab->blockSignals(true);
  CaptionListTab->setCurrentIndex(index);
  CaptionListTab->blockSignals(false);
  UpdateSmi(true);
}

void TCaptionExplorerForm::UpdateSmi(bool UpdateTab) {
  TSmiAnalysis* m = model();
  const int classes = m ? m->ClassCount() : 0;
  // Tabs are rebuilt on request, or when the model has fewer classes than there are tabs, since a
  // leftover tab would point at no class. Otherwise they stay, and with them the user's chosen
  // tab.
  const bool rebuild = UpdateTab || classes < shownClassTabs();
  CaptionClassTab->blockSignals(true);
  if (rebuild)
    while (CaptionClassTab->count()) CaptionClassTab->removeTab(0);
  FTotalList.clear();
  FCurrentIndex.clear();
  // Saved because clear empties the box. If the class is gone, findText gives -1 and the box is
  // left without a selection.
  const QString remembered = TntComboBox1->currentText();
  TntComboBox1->clear();
  int c = m ? m->FClassIndex : -1;
  // An out-of-range class index falls back to the model's default; if that is out of range too,
  // the list stays empty.
  if (m && (c < 0 || c >= classes)) c = m->FDefaultIndex;
  if (!m || c < 0 || c >= classes) {
    ListBox1->SetCount(0);
  } else {
    // Only models in caption mode 0 with more than one class get the merged view. Its packed form,
    // class << 24 | entry, makes entry 3 of class 1 into 0x01000003 and has room for 256 classes
    // of 16777216 entries.
    const bool combined = classes > 1 && m->FCaptionMode == 0;
    for (int i = 0; i < classes; ++i) {
      const TCaptionClassList& cls = m->FClassList[std::size_t(i)];
      if (combined && cls.SmiList)
        for (int j = 0; j < cls.SmiList->GetCount(); ++j) FTotalList.push_back(std::uint32_t(i) << 24 | std::uint32_t(j));
      if (rebuild) CaptionClassTab->addTab(SubtitleWindowHost->LanguageName(cls.ClassName));
      TntComboBox1->addItem(cls.ClassName);
    }
    TntComboBox1->setCurrentIndex(TntComboBox1->findText(remembered));
    if (FTotalList.empty()) {
      if (rebuild) CaptionClassTab->setCurrentIndex(c);
    } else {
      // The combined view by time, then by text; sorted once per rebuild.
      std::sort(FTotalList.begin(), FTotalList.end(), [m](std::uint32_t a, std::uint32_t b) {
        const TMyWideStrings& la = *m->FClassList[a >> 24].SmiList;
        const TMyWideStrings& lb = *m->FClassList[b >> 24].SmiList;
        const int ea = int(a & 0xFFFFFF), eb = int(b & 0xFFFFFF);
        const std::int32_t ta = EntryStart(la, ea), tb = EntryStart(lb, eb);
        // Time decides, and equal times fall back to text without regard to case. Entries alike in
        // both compare as equal either way round, as std::sort requires, and may end up in either
        // order.
        if (ta != tb) return ta < tb;
        return la.Get(ea).compare(lb.Get(eb), Qt::CaseInsensitive) < 0;
      });
      // Inserted in front after the class tabs, which moves each of them up by one. That is why
      // class c is selected as tab c + 1 here, but as tab c without a merged view.
      if (rebuild) CaptionClassTab->insertTab(0, QStringLiteral("통합 자막"));
      if (rebuild) CaptionClassTab->setCurrentIndex(CaptionPutAllLang ? 0 : c + 1);
    }
    // The rows follow the class tab shown (kept tabs keep theirs).
    ListBox1->SetCount(tabRowCount(CaptionClassTab->currentIndex()));
  }
  CaptionClassTab->setMovable(m && m->FCaptionMode != 2 && CaptionClassTab->count() > 1);
  CaptionClassTab->blockSignals(false);
  // FCurrentIndex was emptied above and GoToPlayingEntry reads it, so it has to be fetched again
  // first.
  refreshCurrentIndex();
  GoToPlayingEntry();
  Panel5->setEnabled(m && m->FCaptionMode == 0);
  repaintList();
}

// Runs when the class tab changes; UpdateSmi blocks the signal and sets the row count itself. A
// tab without a class of its own leaves the class box and FCurrSMI at their previous values.
// ListBox1Click is skipped while ClassTabTag is 1.
void TCaptionExplorerForm::CaptionClassTabChange() {
  FCurrentIndex.clear();
  TSmiAnalysis* m = model();
  ListBox1->SetCount(tabRowCount(CaptionClassTab->currentIndex()));
  if (const int cls = classOfTab(CaptionClassTab->currentIndex()); m && cls >= 0 && cls < m->ClassCount()) {
    TntComboBox1->setCurrentIndex(TntComboBox1->findText(m->FClassList[std::size_t(cls)].ClassName));
    FCurrSMI = cls;
  }
  refreshCurrentIndex();
  GoToPlayingEntry();
  if (ClassTabTag != 1) ListBox1Click();
  PrintSyncPrint();
}

// Finds which of the host's three outputs uses the model on the current tab. The first match wins,
// and 0 is also the answer when none matches.
int TCaptionExplorerForm::GetCaptionIndex() const {
  if (!SubtitleWindowHost) return 0;
  const int tab = CaptionListTab->currentIndex();
  for (int output = 0; output < 3; ++output)
    if (tab == SubtitleWindowHost->SmiIndex(output)) return output;
  return 0;
}

void TCaptionExplorerForm::refreshCurrentIndex() {
  if (SubtitleWindowHost) FCurrentIndex = SubtitleWindowHost->ForceCaptionIndex(GetCaptionIndex());
}

// Meant for repeated calls: nothing is redrawn while the playing entries are unchanged.
// FlatSpeedButton2 decides whether the selection follows them, while FlatSpeedButton3 jumps there
// regardless.
void TCaptionExplorerForm::FollowPlayingEntries() {
  if (!SubtitleWindowHost) return;
  TSmiArrayOfInt now = SubtitleWindowHost->ForceCaptionIndex(GetCaptionIndex());
  if (now == FCurrentIndex) return;
  FCurrentIndex = std::move(now);
  repaintList();
  if (FlatSpeedButton2->isChecked()) GoToPlayingEntry();
}

void TCaptionExplorerForm::GoToPlayingEntry() {
  const int rpp = ListBox1->RowsPerPage(), tab = CaptionClassTab->currentIndex();
  int target = -1;
  if (hasCombinedView() && tab == 0) {
    // The merged view takes the first element as a packed class and entry, the form used in
    // FTotalList. A class tab instead uses the element at its class number as a plain row.
    // Negative values mean no target and must be ruled out before the unsigned cast.
    if (!FCurrentIndex.empty() && FCurrentIndex[0] >= 0) {
      const auto it = std::find(FTotalList.begin(), FTotalList.end(), std::uint32_t(FCurrentIndex[0]));
      if (it != FTotalList.end()) target = int(it - FTotalList.begin());
    }
  } else {
    const int cls = classOfTab(tab);
    if (cls >= 0 && cls < int(FCurrentIndex.size())) target = FCurrentIndex[std::size_t(cls)];
  }
  if (target < 0 || target >= RowCount()) return;
  const int top = ListBox1->TopIndex();
  // The list scrolls only when the target is off the page, and then places it mid-page: row 105
  // with 20 rows per page puts row 95 on top, and row 5 gives 0 rather than -5.
  if (target < top || target >= top + rpp) ListBox1->SetTopIndex(std::max(0, target - rpp / 2));
  ListBox1->SetItemIndex(target);
}

void TCaptionExplorerForm::SeekToItem() {
  const int item = ListBox1->ItemIndex();
  // Nothing is sought without a selection or a host, or when the first row's time is 0x7F000000 or
  // above.
  if (item < 0 || !SubtitleWindowHost || RowTime(0) >= 0x7F000000) return;
  // Milliseconds become 100 ns units. The cast comes before the multiplication because a 32-bit
  // product would overflow beyond 214748 ms, under four minutes.
  SubtitleWindowHost->SeekExact(std::int64_t(rowPlayTime(item)) * 10000);
}

QString TCaptionExplorerForm::StatusText() const {
  // Read once, so the global figure and the total agree even if the shift changes meanwhile.
  const std::int64_t g = SubtitleWindowHost ? SubtitleWindowHost->SamiSyncPos().load() : 0;
  std::int64_t l = 0;
  const TSmiAnalysis* m = model();
  const int tab = CaptionClassTab->currentIndex();
  // The merged view mixes classes with different shifts, so its local part stays 0. On a class
  // tab, a global 1500 and a local -500 give a total of 1000ms.
  if (m && !(hasCombinedView() && tab == 0)) {
    const int cls = classOfTab(tab);
    if (cls >= 0 && cls < m->ClassCount()) l = m->FClassList[std::size_t(cls)].SyncTime;
  }
  return QStringLiteral("Global: %1, %2ms  +  Local: %3, %4ms = Total Sync Time: %5, %6ms")
      .arg(ExplorerTimeText(g)).arg(g).arg(ExplorerTimeText(l)).arg(l).arg(ExplorerTimeText(g + l)).arg(g + l);
}

// Call it after a sync shift changes; the status line and the rows are refreshed together.
void TCaptionExplorerForm::PrintSyncPrint() {
  StatusBar1->setText(StatusText());
  repaintList();
}
