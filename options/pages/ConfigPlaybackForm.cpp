/*
 * Builds a settings page with one tab for the start size and seek steps and another for the
 * fastest mode and the process priority. The constructor creates the controls, then registers them
 * with the inherited FRows, some with handlers that act on a change. ScreenSizeChanged enables the
 * size fields, and PriorityChanged updates a label and the priority of the running process.
 * LoadOption lets FRows fill the controls and then brings the dependent parts into line itself;
 * SaveOption just hands over to FRows.
 */
#include "options/pages/ConfigPlaybackForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <sys/resource.h>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {
// The array is built on each call, so the text is taken from the messages as they stand at that
// moment. Positions outside 0 to 5 are clamped to the nearest end.
QString PriorityText(int position) {
  const QString texts[] = {CfgThreadLowerMsg, CfgThreadBelowNormalMsg, CfgThreadNormalMsg,
                           CfgThreadAboveNormalMsg, CfgThreadHigherMsg, CfgThreadRealTimeMsg};
  return texts[std::clamp(position, 0, 5)];
}
}  // namespace

// Maps a slider position to a nice value, where a lower number means a higher priority: position 0
// gives 19, position 2 gives 0. Positions 4 and 5 both give -10 and differ in their label alone.
// An out-of-range position such as 7 is clamped to 5. The table must keep as many entries as
// PriorityText and the slider's range.
int PriorityNiceValue(int position) {
  static const int nice[] = {19, 10, 0, -5, -10, -10};
  return nice[std::clamp(position, 0, 5)];
}

TConfigPlaybackForm::TConfigPlaybackForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigPlaybackForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("재생 시작시/이동 간격"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    TntComboBox11 = new QComboBox(t);
    TntComboBox11->setObjectName(QStringLiteral("TntComboBox11"));
    // The position of an item is its option value, and ScreenSizeChanged relies on the custom size
    // being item 3. Add new items at the end to keep both valid.
    for (const char16_t* item : {u"0.5배 크기로 재생", u"원본 크기로 재생", u"최종 크기로 재생", u"지정한 크기로 재생", u"현재 크기로 재생",
                                 u"1.5배 크기로 재생", u"2배 크기로 재생", u"전체화면으로 재생", u"꽉찬화면으로 재생",
                                 u"비율유지 꽉찬화면으로 재생", u"최대화 상태로 재생"})
      TntComboBox11->addItem(QString::fromUtf16(item));
    form->addRow(TntComboBox11);
    // A spin box holds its value within its range, so setting a width of 120 would give 300.
    SpinEdit19 = PageSpinBox(t, form, "SpinEdit19", u"가로:", 300, 10000);
    SpinEdit20 = PageSpinBox(t, form, "SpinEdit20", u"세로:", 200, 10000);
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"재생 시작 시 바탕화면으로 재생을 합니다.");
    // Playing on the desktop needs the desktop window's module, which has no form here; the
    // screen menu's items are disabled too.
    TntCheckBox1->setEnabled(false);
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"비디오 재생시 화면의 중앙에 위치 시킴니다.");
    TntCheckBox5 = PageCheckBox(t, v, "TntCheckBox5", u"재생 시작시 2D/3D 모드로 자동으로 설정합니다.");
    auto* steps = new QFormLayout;
    v->addLayout(steps);
    SpinEdit25 = PageSpinBox(t, steps, "SpinEdit25", u"Left/Right:", 0, 100000);
    SpinEdit26 = PageSpinBox(t, steps, "SpinEdit26", u"Ctrl+Left/Right:", 0, 100000);
    SpinEdit27 = PageSpinBox(t, steps, "SpinEdit27", u"Alt+Left/Right:", 0, 100000);
    SpinEdit28 = PageSpinBox(t, steps, "SpinEdit28", u"Ctrl+Alt+Left/Right:", 0, 100000);
    CheckBox252 = PageCheckBox(t, v, "CheckBox252", u"방향키로 탐색시 키 프레임으로 이동합니다.");
    CheckBox7 = PageCheckBox(t, v, "CheckBox7", u"마우스로 탐색시 키 프레임으로 이동합니다.");
    TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"마우스로 탐색시 즉시 이동 합니다.");
    CheckBox66 = PageCheckBox(t, v, "CheckBox66", u"마우스로 탐색시 툴팁에 시간 정보를 표시 합니다.");
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"탐색시 가속(시간 합산)기능을 사용합니다.");
    auto* beta = new QGroupBox(QStringLiteral("(Beta testing)"), t);
    beta->setObjectName(QStringLiteral("GroupBox_Beta"));
    auto* bv = new QVBoxLayout(beta);
    CheckBox_Skip1Frame = PageCheckBox(beta, bv, "CheckBox_Skip1Frame", u"\"Skip 1 Frame\" New method");
    CheckBox_SkipFrameView = PageCheckBox(beta, bv, "CheckBox_SkipFrameView", u"Display \"Skip Key Frame\"");
    v->addWidget(beta);
    v->addStretch(1);
  }
  {
    auto* t = new QWidget(MainPageControl);
    t->setObjectName(QStringLiteral("TntTabSheet2"));
    MainPageControl->addTab(t, QStringLiteral("초고속 모드/작업 우선권"));
    auto* v = new QVBoxLayout(t);
    auto* fastest = new QGroupBox(QStringLiteral("초고속 모드"), t);
    fastest->setObjectName(QStringLiteral("GroupBox_Fastest"));
    auto* fv = new QVBoxLayout(fastest);
    CheckBox2 = PageCheckBox(fastest, fv, "CheckBox2", u"사용");
    v->addWidget(fastest);
    auto* priority = new QGroupBox(QStringLiteral("작업 우선권"), t);
    priority->setObjectName(QStringLiteral("GroupBox_Priority"));
    auto* pv = new QVBoxLayout(priority);
    TrackBar39 = new QSlider(Qt::Horizontal, priority);
    TrackBar39->setObjectName(QStringLiteral("TrackBar39"));
    // Six positions, matching the six entries in both priority tables.
    TrackBar39->setRange(0, 5);
    TrackBar39->setTickPosition(QSlider::TicksBelow);
    Label163 = new QLabel(priority);
    Label163->setObjectName(QStringLiteral("Label163"));
    pv->addWidget(TrackBar39);
    pv->addWidget(Label163);
    v->addWidget(priority);
    v->addStretch(1);
  }

  FRows.Index(QStringLiteral("PlayScreenSize"), TntComboBox11, A::InMemory, [this](int index) { ScreenSizeChanged(index); });
  FRows.Number(QStringLiteral("SetScreenWidth"), SpinEdit19, A::InMemory);
  FRows.Number(QStringLiteral("SetScreenHeight"), SpinEdit20, A::InMemory);
  // The box is disabled for the user but still has a row, so its setting takes part in loading and
  // saving like the others.
  FRows.Check(QStringLiteral("StartDesktopMode"), TntCheckBox1, A::InMemory);
  FRows.Check(QStringLiteral("StartCenterSize"), TntCheckBox4, A::InMemory);
  FRows.Check(QStringLiteral("StartDetect3D"), TntCheckBox5, A::InMemory);
  // Any one step takes all four into memory.
  auto steps = [this](int) {
    Play1stSec = SpinEdit25->value();
    Play2ndSec = SpinEdit26->value();
    Play3rdSec = SpinEdit27->value();
    Play4thSec = SpinEdit28->value();
  };
  FRows.Number(QStringLiteral("Play1stSec"), SpinEdit25, A::StoredOnly, steps);
  FRows.Number(QStringLiteral("Play2ndSec"), SpinEdit26, A::StoredOnly, steps);
  FRows.Number(QStringLiteral("Play3rdSec"), SpinEdit27, A::StoredOnly, steps);
  FRows.Number(QStringLiteral("Play4thSec"), SpinEdit28, A::StoredOnly, steps);
  FRows.Check(QStringLiteral("UseDirKeyFrame"), CheckBox252, A::InMemory);
  FRows.Check(QStringLiteral("UseAVIKeyFrame"), CheckBox7, A::InMemory);
  FRows.Check(QStringLiteral("UseMouseDirMove"), TntCheckBox2, A::InMemory);
  FRows.Check(QStringLiteral("SeekTooltipDisplay"), CheckBox66, A::InMemory);
  FRows.Check(QStringLiteral("UseIncSeeking"), TntCheckBox3, A::InMemory);
  FRows.Check(QStringLiteral("FrameIs1Skip"), CheckBox_Skip1Frame, A::InMemory);
  FRows.Check(QStringLiteral("SkipFrameView"), CheckBox_SkipFrameView, A::InMemory);
  FRows.Check(QStringLiteral("FastestMode"), CheckBox2, A::InMemory);
  FRows.Number(QStringLiteral("PlayPriorityClass"), TrackBar39, A::InMemory, [this](int position) { PriorityChanged(position); });
  FormCreate();
}

// Item 3 is playing at a given size, the one choice that uses the width and height fields. For
// other items they are disabled but keep their numbers.
void TConfigPlaybackForm::ScreenSizeChanged(int index) {
  const bool custom = index == 3;
  SpinEdit19->setEnabled(custom);
  SpinEdit20->setEnabled(custom);
}

void TConfigPlaybackForm::PriorityChanged(int position) {
  Label163->setText(PriorityText(position));
  // A step the user may not take simply has no effect.
  setpriority(PRIO_PROCESS, 0, PriorityNiceValue(position));
}

void TConfigPlaybackForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  // If the key cannot be opened, the controls and the options stay as they are.
  if (!key.Open()) return;
  FRows.Load();
  // The size list's handler runs once, so memory and the size fields follow the loaded item.
  SetNamedOption(QStringLiteral("PlayScreenSize"), std::int32_t(TntComboBox11->currentIndex()));
  ScreenSizeChanged(TntComboBox11->currentIndex());
  // Sets the text directly instead of calling PriorityChanged, which would also change the
  // priority of the process.
  Label163->setText(PriorityText(TrackBar39->value()));
}

// Writes under FDstRegKey while LoadOption reads under FSrcRegKey, so the two may name different
// places. If the key does not open, nothing is saved.
void TConfigPlaybackForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  FRows.Save();
}

void RegisterConfigPlaybackForm() {
  RegisterConfigPage(3, [](QWidget* owner, TConfigHost* host) { return new TConfigPlaybackForm(owner, host); });
}
