/*
 * Builds the skin and on-screen control page, and passes choices on to the running player through
 * FHost. Rows in FRows tie controls to option keys, some with a callback that acts at once.
 * LoadOption raises MyTag while it fills the controls, and the skin, control menu and colour theme
 * callbacks stay quiet until it drops. The skin list is rebuilt on each show, before the base
 * class handles the event.
 */
#include "options/pages/ConfigSkinForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "platform/win32/Program.h"

namespace {
// Adds tick marks to a plain page slider. The tick step should divide the range evenly: 0 to 255
// with a step of 15 gives 17 equal gaps, so the last mark falls on the maximum.
QSlider* Slider(QWidget* parent, const char* name, int low, int high, int tick) {
  QSlider* s = PageSlider(parent, name, low, high);
  s->setTickInterval(tick);
  s->setTickPosition(QSlider::TicksBelow);
  return s;
}

}  // namespace

TConfigSkinForm::TConfigSkinForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSkinForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("스킨 설정"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    // The position of the chosen entry is passed as it is to SelectSkinControls, so the order of
    // these four captions is part of the contract with the host.
    ComboBox31 = PageComboBox(t, form, "ComboBox31", u"컨트롤 메뉴:",
                              {u"기본 스킨 컨트롤만 사용(일반 모드-권장)", u"기본 스킨 컨트롤만 사용(자동 숨김 모드)",
                               u"이미지 오버레이(OSC)만 사용", u"이미지 오버레이(OSC) + 일반 컨트롤"});
    ComboBox3 = PageComboBox(t, form, "ComboBox3", u"스킨 종류:", {});
    TntCheckBox53 = PageCheckBox(t, v, "TntCheckBox53", u"스킨에 툴팁을 표시하지 않습니다.(스킨 변경시 적용)");
    TntCheckBox79 = PageCheckBox(t, v, "TntCheckBox79", u"미디어에 따른 스킨 확장을 사용하지 않습니다.");
    TntCheckBox54 = PageCheckBox(t, v, "TntCheckBox54", u"시작시 기본 스킨(비디오 스킨)으로 시작 합니다.");
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"YUV 컬러 테마를 사용합니다.");
    auto* themes = new QHBoxLayout;
    Button106 = PageButton(t, "Button106", u"사용자 컬러 테마 편집");
    Button107 = PageButton(t, "Button107", u"컬러 테마 파일 갱신");
    themes->addWidget(Button106);
    themes->addWidget(Button107);
    themes->addStretch(1);
    v->addLayout(themes);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"OSC 설정");
    auto* v = new QVBoxLayout(t);
    CheckBox108 = PageCheckBox(t, v, "CheckBox108", u"일시 정지 시 OSC를 사용합니다");
    CheckBox118 = PageCheckBox(t, v, "CheckBox118", u"재생 중이 아닐 때 OSC를 사용합니다");
    auto* form = new QFormLayout;
    v->addLayout(form);
    TrackBar2 = Slider(t, "TrackBar2", 0, 255, 15);
    TntLabel1 = PageLabel(t, "TntLabel1", u"");
    form->addRow(TntLabel1, TrackBar2);
    TrackBar1 = Slider(t, "TrackBar1", 0, 10, 1);
    Label56 = PageLabel(t, "Label56", u"");
    form->addRow(Label56, TrackBar1);
    v->addStretch(1);
  }

  // Gives CtrlMenuAlpha its own default of 200 before the row for that key is bound below.
  // ShowAlpha turns 200 into 78 percent.
  TOptionRows::OutsideDefault(QStringLiteral("CtrlMenuAlpha"), std::int32_t(200));
  FRows.Index(QStringLiteral("ControlMenuType"), ComboBox31, A::StoredOnly, [this](int index) {
    if (!MyTag && FHost) FHost->SelectSkinControls(index);
  });
  // Loading a skin is a visible change to the player, so the callback runs it just for a choice
  // made while MyTag is 0. FHost is tested too, which lets the page exist without a host.
  FRows.Text(QStringLiteral("SkinFolder"), ComboBox3, A::StoredOnly, [this](const QString& skin) {
    if (!MyTag && FHost) FHost->LoadSkin(skin);
  });
  FRows.Check(QStringLiteral("NoDisplaySkinTooltip"), TntCheckBox53, A::InMemory);
  FRows.Check(QStringLiteral("UseOnlyBaseSkin"), TntCheckBox79, A::InMemory);
  FRows.Check(QStringLiteral("UseOnlyVideoSkin"), TntCheckBox54, A::InMemory);
  // The callback drops the new state, as ApplyColorTheme takes no argument; the skin and control
  // menu rows pass their values along.
  FRows.Check(
      QStringLiteral("ColorThemeMode"), TntCheckBox1, A::InMemory,
      [this](bool) {
        if (!MyTag && FHost) FHost->ApplyColorTheme();
      },
      true);
  FRows.Check(QStringLiteral("AdvancedPause"), CheckBox108, A::InMemory);
  FRows.Check(QStringLiteral("UseIdleOSC"), CheckBox118, A::InMemory);
  FRows.Number(QStringLiteral("CtrlMenuAlpha"), TrackBar2, A::StoredOnly, [this](int alpha) {
    ShowAlpha(alpha);
    if (FHost) FHost->SetControlMenuAlpha(alpha);
  });
  FRows.Number(QStringLiteral("BorderWidth"), TrackBar1, A::InMemory, [this](int pixels) { ShowBorder(pixels); });

  connect(Button106, &QPushButton::clicked, this, [] {
    // The file name is joined straight on, so GetProgramFolder has to return a path that ends in a
    // separator. The file opens in whatever program the system links to it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(GetProgramFolder() + QStringLiteral("ColorTheme.ini")));
  });
  connect(Button107, &QPushButton::clicked, this, [this] {
    if (FHost) FHost->ReloadColorThemes();
  });
  FormCreate();
}

// Turns the 0 to 255 position into a percentage by integer division, which rounds down: 128 gives
// 50, 254 gives 99, and 100 appears just at 255.
void TConfigSkinForm::ShowAlpha(int position) { TntLabel1->setText(FormatMessageText(CfgNumOfAlphaMsg, {position * 100 / 255})); }
void TConfigSkinForm::ShowBorder(int pixels) { Label56->setText(FormatMessageText(CfgNumOfPixelMsg, {pixels})); }

// The skin list is the main window's as it is now, on every show.
void TConfigSkinForm::showEvent(QShowEvent* event) {
  {
    // MyTag is 0 here, so without this blocker clearing and refilling the list would reach the
    // SkinFolder callback and load a skin merely because the page was shown.
    const QSignalBlocker quiet(ComboBox3);
    const QString shown = ComboBox3->currentText();
    ComboBox3->clear();
    if (FHost) ComboBox3->addItems(FHost->SkinList());
    // Puts back the entry read before the clear, if it is still listed. Otherwise the box stays on
    // the first entry, which Qt selects when items go into an empty list.
    if (!FIsFirst && ComboBox3->findText(shown) >= 0) ComboBox3->setCurrentIndex(ComboBox3->findText(shown));
  }
  // Comes after the refill so that the base class finds the current skin names in the box.
  TBaseConfigForm::showEvent(event);
}

void TConfigSkinForm::LoadOption() {
  MyTag = 1;
  TStoreKeyBlock key(FSrcRegKey, true);
  if (key.Open()) {
    // Must come before FRows.Load, which then selects the stored skin over it. With an empty list
    // the index is -1, meaning no selection.
    ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);  // a skin that is gone shows the first
    FRows.Load();
  }
  // Set by hand because a slider sends no change signal when it is given the value it already has,
  // and because the rows are not loaded if the key fails to open.
  ShowAlpha(TrackBar2->value());
  ShowBorder(TrackBar1->value());
  MyTag = 0;
}

void RegisterConfigSkinForm() {
  RegisterConfigPage(1, [](QWidget* owner, TConfigHost* host) { return new TConfigSkinForm(owner, host); });
}
