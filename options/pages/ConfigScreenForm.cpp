/*
 * Builds the two tabs of the screen page and ties their controls to named options. Most are bound
 * through FRows, with callbacks that pass some changes on to the host. The user-defined places
 * bypass it: four spin boxes serve five entries, with SetPlace writing the picked entry and
 * ShowPlace reading it back, while FShowingPlace keeps the two from feeding each other. LoadOption
 * fills the screen lists before the rows load into them.
 */
#include "options/pages/ConfigScreenForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "options/ColorPanel.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// Name stems of a stored place, indexed by part; the entry number is appended, so part 2 of entry
// 3 is UserDefPosWidth3. The order has to match the spin boxes X, Y, W, H.
const char* const PlaceParts[4] = {"UserDefPosLeft", "UserDefPosTop", "UserDefPosWidth", "UserDefPosHeight"};
const std::initializer_list<const char16_t*> TopMostItems = {u"항상 맨 위에", u"재생 시만 맨 위에", u"기본으로"};

}  // namespace

// Returns one line for the primary screen, or an empty list when there is none. Adding 0.5 before
// the cast rounds the refresh rate, so 59.94 becomes 60 and not 59: a full HD screen of depth 24
// reads 1920x1080x24(60Hz).
QStringList TConfigScreenForm::DisplayModes() {
  QStringList modes;
  // The system lists no other modes here: the one in use is the one offered.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    modes << QString::asprintf("%dx%dx%d(%dHz)", screen->size().width(), screen->size().height(), screen->depth(),
                               int(screen->refreshRate() + 0.5));
  return modes;
}

TConfigScreenForm::TConfigScreenForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigScreenForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("화면 비율/맨위에"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntComboBox12 = PageComboBox(t, form, "TntComboBox12", u"화면 비율:",
                                 {u"유지하지 않음", u"원본 비율(SAR)로 유지", u"출력 비율(DAR)로 유지", u"4:3(TV) 비율로 유지",
                                  u"16:9(HDTV) 비율로 유지", u"1.85:1(Wide TV)비율로 유지", u"2.35:1(시네마스코프) 비율로 유지.",
                                  u"사용자 정의 비율로 유지"});
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"창의 크기로 화면 비율을 조절 합니다.");
    CheckBox245 = PageCheckBox(t, v, "CheckBox245", u"재생 시작 시 비율을 자동으로 설정 합니다.");
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"큰 화면으로 비율 조정 합니다.");
    auto* top = new QFormLayout;
    v->addLayout(top);
    TntComboBox18 = PageComboBox(t, top, "TntComboBox18", u"일반:", TopMostItems);
    TntComboBox1 = PageComboBox(t, top, "TntComboBox1", u"음악:", TopMostItems);
    auto* key = new QGroupBox(QStringLiteral("오버레이 컬러키"), t);
    key->setObjectName(QStringLiteral("GroupBox1"));
    auto* kh = new QHBoxLayout(key);
    RadioButton67 = PageRadio(key, kh, "RadioButton67", u"기본색 사용(권장)");
    RadioButton68 = PageRadio(key, kh, "RadioButton68", u"선택:");
    Panel17 = new TColorPanel(key, "Panel17");
    kh->addWidget(Panel17);
    kh->addStretch(1);
    v->addWidget(key);
    TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"컬러키 색을 여백색으로 사용합니다.");
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"화면 크기/사용자 정의");
    auto* v = new QVBoxLayout(t);
    auto* size = new QHBoxLayout;
    SpinEdit1 = PageSpin(t, "SpinEdit1", 200, 2048);
    SpinEdit2 = PageSpin(t, "SpinEdit2", 200, 2048);
    auto* sizeLabel = new QLabel(QStringLiteral("기본 크기:"), t);
    sizeLabel->setObjectName(QStringLiteral("Label_SpinEdit1"));
    size->addWidget(sizeLabel);
    size->addWidget(SpinEdit1);
    size->addWidget(SpinEdit2);
    TntButton2 = PageButton(t, "TntButton2", u"현재 크기 얻기");
    size->addWidget(TntButton2);
    size->addStretch(1);
    v->addLayout(size);
    CheckBox6 = PageCheckBox(t, v, "CheckBox6", u"배경 그림의 크기를 따릅니다");
    auto* form = new QFormLayout;
    v->addLayout(form);
    SpinEdit7 = PageSpinBox(t, form, "SpinEdit7", u"화면 갱신율:", 5, 40);
    SpinEdit7->setSuffix(QStringLiteral(" FPS"));
    auto* ratio = new QHBoxLayout;
    StatusTrackBar1 = PageSlider(t, "StatusTrackBar1", 50, 300);
    StatusTrackBar1->setPageStep(5);
    StatusTrackBar1->setTickInterval(5);
    StatusTrackBar1->setTickPosition(QSlider::TicksBelow);
    TntButton3 = PageButton(t, "TntButton3", u"R");
    TntButton3->setFixedWidth(28);
    ratio->addWidget(StatusTrackBar1, 1);
    ratio->addWidget(TntButton3);
    TntLabel4 = PageFormatLabel(t, "TntLabel4", u"비율(%.0n%%):");
    form->addRow(TntLabel4, ratio);
    ComboBox9 = PageComboBox(t, form, "ComboBox9", u"전체 화면 모드:", {});
    TntComboBox2 = PageComboBox(t, form, "TntComboBox2", u"전체 화면 모니터:", {});
    auto* places = new QGroupBox(QStringLiteral("위치 이동 사용자 정의"), t);
    places->setObjectName(QStringLiteral("GroupBox2"));
    auto* grid = new QGridLayout(places);
    TntComboBox15 = new QComboBox(places);
    TntComboBox15->setObjectName(QStringLiteral("TntComboBox15"));
    // The captions count from 1 but the options from 0: the entry shown as 1 is stored with suffix
    // 0. Adding the first item already changes the current index, so ShowPlace must be connected
    // later, once the spin boxes it uses exist.
    for (int i = 1; i <= 5; ++i) TntComboBox15->addItem(QStringLiteral("사용자 정의 %1").arg(i));
    grid->addWidget(TntComboBox15, 0, 0, 1, 4);
    SpinEdit35 = PageSpin(places, "SpinEdit35", -100, 4000);
    SpinEdit36 = PageSpin(places, "SpinEdit36", -100, 4000);
    SpinEdit37 = PageSpin(places, "SpinEdit37", -100, 4000);
    SpinEdit38 = PageSpin(places, "SpinEdit38", -100, 4000);
    const char* labels[4] = {"X:", "Y:", "W:", "H:"};
    QSpinBox* spins[4] = {SpinEdit35, SpinEdit36, SpinEdit37, SpinEdit38};
    // Each box takes two grid columns, label then field, so box 2 sits in columns 4 and 5. The
    // lambda captures i by value, since it runs after the loop has ended.
    for (int i = 0; i < 4; ++i) {
      grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), places), 1, i * 2);
      grid->addWidget(spins[i], 1, i * 2 + 1);
      connect(spins[i], qOverload<int>(&QSpinBox::valueChanged), this, [this, i](int value) { SetPlace(i, value); });
    }
    TntButton34 = PageButton(places, "TntButton34", u"현재 위치 얻기");
    TntButton35 = PageButton(places, "TntButton35", u"현재 크기 얻기");
    grid->addWidget(TntButton34, 2, 0, 1, 4);
    grid->addWidget(TntButton35, 2, 4, 1, 4);
    v->addWidget(places);
    TntButton1 = PageButton(t, "TntButton1", u"배경 화면 관리");
    v->addWidget(TntButton1);
    v->addStretch(1);
  }

  TOptionRows::OutsideDefault(QStringLiteral("DefaultOverlayColorKey"), true);
  TOptionRows::OutsideDefault(QStringLiteral("OverlayColorKey_2"), std::int32_t(983055));
  TOptionRows::OutsideDefault(QStringLiteral("WindowWidth"), std::int32_t(800));
  TOptionRows::OutsideDefault(QStringLiteral("WindowHeight"), std::int32_t(600));
  TOptionRows::OutsideDefault(QStringLiteral("FrameRate"), std::int32_t(30));
  TOptionRows::OutsideDefault(QStringLiteral("WindowSizeRatio"), std::int32_t(100));
  FRows.Index(QStringLiteral("PersistScreen"), TntComboBox12, A::InMemory);
  FRows.Check(QStringLiteral("UseFrameForPersist"), TntCheckBox1, A::InMemory);
  // The FIsLoading test keeps the host from being told of a change when the box is merely being
  // filled by a load.
  FRows.Check(QStringLiteral("AutoCalPersist"), CheckBox245, A::InMemory, [this](bool on) {
    if (!FIsLoading && FHost) FHost->AutoPersistChanged(on);
  });
  FRows.Check(QStringLiteral("LargeScreenRatio"), TntCheckBox4, A::InMemory, [this](bool) {
    if (!FIsLoading && FHost) FHost->MainPanelResize();
  });
  FRows.Index(QStringLiteral("TopMost"), TntComboBox18, A::InMemory, [this](int) {
    if (FHost) FHost->TopMostProcess();
  });
  FRows.Index(QStringLiteral("TopMostAudio"), TntComboBox1, A::InMemory, [this](int) {
    if (FHost) FHost->TopMostProcess();
  });
  // The list order is not the screen order: the custom colour button comes first here and the
  // standard colour second.
  FRows.Choice(QStringLiteral("DefaultOverlayColorKey"), {RadioButton68, RadioButton67}, A::StoredOnly);
  FRows.Colour(QStringLiteral("OverlayColorKey_2"), Panel17);
  FRows.Check(QStringLiteral("ColorKeyUseMarginColor"), TntCheckBox2, A::InMemory);
  FRows.Number(QStringLiteral("WindowWidth"), SpinEdit1, A::StoredOnly);
  FRows.Number(QStringLiteral("WindowHeight"), SpinEdit2, A::StoredOnly);
  FRows.Check(QStringLiteral("FollowBkgnd"), CheckBox6, true);
  FRows.Number(QStringLiteral("FrameRate"), SpinEdit7, A::StoredOnly, [this](int fps) {
    if (FHost) FHost->SetIdleFrameRate(fps);
  });
  FRows.Number(QStringLiteral("WindowSizeRatio"), StatusTrackBar1, A::StoredOnly, [this](int ratio) { ShowFormatted(TntLabel4, ratio); });
  FRows.Index(QStringLiteral("FullScreenMode"), ComboBox9, A::InMemory);
  FRows.Index(QStringLiteral("FullScreenMonitor"), TntComboBox2, A::InMemory);

  connect(Panel17, &QPushButton::clicked, this, [this] { Panel17->Choose(); });
  // Goes back to 100 percent through the slider, so the label follows as if the user had dragged
  // it.
  connect(TntButton3, &QPushButton::clicked, this, [this] { StatusTrackBar1->setValue(100); });
  connect(TntComboBox15, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowPlace(); });
  // Takes only the position from the main window and leaves the entry's size alone. SetPlace
  // changes the options, not the boxes, so ShowPlace must follow to display the new numbers.
  connect(TntButton34, &QPushButton::clicked, this, [this] {
    if (!FHost) return;
    const QRect r = FHost->MainWindowRect();
    SetPlace(0, r.left());
    SetPlace(1, r.top());
    ShowPlace();
  });
  connect(TntButton35, &QPushButton::clicked, this, [this] {
    if (!FHost) return;
    const QRect r = FHost->MainWindowRect();
    SetPlace(2, r.width());
    SetPlace(3, r.height());
    ShowPlace();
  });
  // Here the values go in through the boxes, whose limits of 200 to 2048 apply: a panel 2560 wide
  // gives 2048.
  connect(TntButton2, &QPushButton::clicked, this, [this] {
    if (!FHost) return;
    const QSize s = FHost->MainPanelSize();
    SpinEdit1->setValue(s.width());
    SpinEdit2->setValue(s.height());
  });
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    if (FHost) FHost->RunBackgroundMenu();
  });
  FormCreate();
}

// Writes one number of the picked entry into the named options. It returns at once while ShowPlace
// fills the boxes; otherwise the -100 shown for a missing number, or a number clamped to the box's
// range, would be stored as if the user had typed it.
void TConfigScreenForm::SetPlace(int part, int value) {
  if (FShowingPlace) return;
  const int entry = std::max(0, TntComboBox15->currentIndex());
  SetNamedOption(QString::fromLatin1(PlaceParts[part]) + QString::number(entry), std::int32_t(value));
}

// The picked entry of the in-memory table of places.
void TConfigScreenForm::ShowPlace() {
  const int entry = std::max(0, TntComboBox15->currentIndex());
  QSpinBox* spins[4] = {SpinEdit35, SpinEdit36, SpinEdit37, SpinEdit38};
  // setValue emits valueChanged, which calls SetPlace, so the flag must be up for the whole loop
  // and down again afterwards.
  FShowingPlace = true;
  for (int i = 0; i < 4; ++i) {
    const TOptionValue v = GetNamedOption(QString::fromLatin1(PlaceParts[i]) + QString::number(entry));
    // An option that does not hold a 32-bit integer shows as -100, the lowest value the boxes
    // accept.
    spins[i]->setValue(std::holds_alternative<std::int32_t>(v) ? std::get<std::int32_t>(v) : -100);
  }
  FShowingPlace = false;
}

void TConfigScreenForm::LoadOption() {
  // The lists are filled on the first load only, so a second call adds no duplicates. Entry 0 is
  // the default text, which puts the first screen at index 1. This has to come before FRows.Load,
  // because a combo box cannot select an index it does not have yet.
  if (ComboBox9->count() == 0) {
    ComboBox9->addItem(CfgDefScrModeMsg);
    ComboBox9->addItems(DisplayModes());
    TntComboBox2->addItem(CfgDefScrMonitorMsg);
    for (const QScreen* screen : QGuiApplication::screens()) TntComboBox2->addItem(screen->name());
  }
  TStoreKeyBlock key(FSrcRegKey, true);
  if (key.Open()) FRows.Load();
  // Needed even after a load: a slider set to the value it already has emits no valueChanged, and
  // nothing is loaded at all when the key does not open.
  ShowFormatted(TntLabel4, StatusTrackBar1->value());
  ShowPlace();
}

void RegisterConfigScreenForm() {
  RegisterConfigPage(2, [](QWidget* owner, TConfigHost* host) { return new TConfigScreenForm(owner, host); });
}
