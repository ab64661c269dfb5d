/*
 * Builds the post-processing page: the mode, a preset level and a grid of six methods on the first
 * tab, noise limits and method switches on the second, four deblockers on the third. The controls
 * are tied to options through FRows, directly or by way of TEffectRows. The mode decides what
 * controls the grid: ModeClick enables either the preset bar or the boxes, and TrackBar27Change
 * turns a level into box states. LoadOption loads the rows first and then runs ModeClick, so that
 * the enabled state matches the loaded mode.
 */
#include "options/pages/ConfigPostProcessForm.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

namespace {

// Creates a spin box and ties it to its option in one step, with changes applied in memory. The
// box is returned because the reset buttons of the third tab need it.
QSpinBox* Spin(QWidget* parent, QFormLayout* form, TOptionRows& rows, const char* name, const char16_t* label, const char* option,
               int low, int high) {
  QSpinBox* s = PageSpinBox(parent, form, name, label, low, high);
  rows.Number(QString::fromLatin1(option), s, TRowApply::InMemory);
  return s;
}

// A limit's value in memory (n from 1).
int MemoryLimit(int n) {
  // The option comes back as a variant; if it holds anything but a 32-bit integer, the limit
  // counts as 0.
  const TOptionValue v = GetNamedOption(QStringLiteral("MaxTmpNoise%1").arg(n));
  return std::holds_alternative<std::int32_t>(v) ? std::get<std::int32_t>(v) : 0;
}

}  // namespace

TConfigPostProcessForm::TConfigPostProcessForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigPostProcessForm")) {
  using A = TRowApply;
  TEffectRows rows(FRows);
  MainPageControl->setTabText(0, QStringLiteral("조건"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("후처리"), t);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    const std::pair<const char*, const char16_t*> modes[3] = {
        {"RadioButton42", u"사용하지 않습니다."}, {"RadioButton40", u"기본 설정으로 선택"}, {"RadioButton41", u"사용자 정의"}};
    for (int m = 0; m < 3; ++m) {
      Modes[m] = PageRadio(g, gv, modes[m].first, modes[m].second);
      Modes[m]->setProperty("Tag", m);
    }
    // Seven positions for six boxes: 0 turns none of them on, 6 all.
    TrackBar27 = PageSlider(g, "TrackBar27", 0, 6);
    // Stays off until ModeClick sees mode 1; TrackBar27Change relies on this and ignores a
    // disabled bar.
    TrackBar27->setEnabled(false);
    gv->addWidget(TrackBar27);
    rows.Box(g, gv, "CheckBox57", u"CPU 상태에 따라 자동으로 처리합니다.", "AutoControl");
    auto* grid = new QGridLayout;
    gv->addLayout(grid);
    grid->addWidget(PageLabel(g, "Label1", u"명암"), 0, 1);
    grid->addWidget(PageLabel(g, "Label2", u"색감"), 0, 2);
    const char16_t* rowNames[3] = {u"가로 블럭 제거:", u"세로 블럭 제거:", u"울림 현상 제거:"};
    // Row r gets the name Label(r + 3), since Label1 and Label2 are the column headings: Label3 to
    // Label5.
    for (int r = 0; r < 3; ++r) grid->addWidget(PageLabel(g, QByteArray("Label" + QByteArray::number(r + 3)).constData(), rowNames[r]), r + 1, 0);
    // In preset order: horizontal luma, vertical luma, horizontal chroma, vertical chroma, then deringing.
    const struct {
      const char* box;
      const char* option;
      // The cell in the grid layout. Row 0 and column 0 hold the headings, so the boxes start at
      // 1, 1.
      int row, column;
    } cells[6] = {{"CheckBox58", "LumHoriLock", 1, 1},  {"CheckBox67", "LumVertLock", 2, 1}, {"CheckBox66", "ChromHoriLock", 1, 2},
                  {"CheckBox68", "ChromVertLock", 2, 2}, {"CheckBox69", "LumDering", 3, 1},   {"CheckBox70", "ChromDering", 3, 2}};
    // The index in Grid is the preset order that TrackBar27Change counts through, so reordering
    // the table changes what each level turns on. The place on screen comes from row and column
    // alone.
    for (int i = 0; i < 6; ++i) {
      Grid[i] = new QCheckBox(g);
      Grid[i]->setObjectName(QString::fromLatin1(cells[i].box));
      Grid[i]->setEnabled(false);
      grid->addWidget(Grid[i], cells[i].row, cells[i].column);
      FRows.Check(QString::fromLatin1(cells[i].option), Grid[i], A::InMemory);
    }
    // The reset value and the scale belong together: 256 / 2.56 = 100 and the top 512 / 2.56 =
    // 200, matching the percent sign in the caption.
    rows.Bar(g, gv, "TrackBar28", "TntLabel1", u"처리 수준(%.0n%%):", "DeBlockStrenth_1", 0, 512, "Button21", 256, 2.56);
    v->addWidget(g);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet1", u"방법");
    auto* v = new QVBoxLayout(t);
    auto* noise = new QGroupBox(QStringLiteral("일시적인 노이즈"), t);
    noise->setObjectName(QStringLiteral("GroupBox2"));
    auto* nv = new QVBoxLayout(noise);
    rows.Box(noise, nv, "CheckBox71", u"일시적인 노이즈 제거", "TempDeNoise");
    // Makes one limit slider with its "R" button. The button goes through setValue, so a reset
    // obeys the ordering handler below too: with the second limit at 500 in memory, resetting the
    // first to 700 leaves it at 500.
    const auto limit = [&](const char* bar, const char* button, const char* option, int def) {
      auto* row = new QHBoxLayout;
      QSlider* s = PageSlider(noise, bar, 1, 5000);
      QPushButton* b = PageButton(noise, button, u"R");
      row->addWidget(s, 1);
      row->addWidget(b);
      nv->addLayout(row);
      connect(b, &QPushButton::clicked, s, [s, def] { s->setValue(def); });
      return s;
    };
    TrackBar55 = limit("TrackBar55", "TntButton51", "MaxTmpNoise1", 700);
    TrackBar56 = limit("TrackBar56", "TntButton52", "MaxTmpNoise2", 1500);
    TrackBar57 = limit("TrackBar57", "TntButton53", "MaxTmpNoise3", 3000);
    // The three limits stay ordered against the values in memory.
    const auto bound = [](QSlider* s, const char* option, int low, int high) {
      connect(s, &QSlider::valueChanged, s, [s, option, low, high](int value) {
        // low and high are the numbers of the neighbouring limits, read afresh at every change. 0
        // means there is no neighbour, and the slider's own end, 1 or 5000, is used.
        const int lowLimit = low ? MemoryLimit(low) : 1, highLimit = high ? MemoryLimit(high) : 5000;
        // std::clamp requires its lower bound not to exceed the upper one. Should memory hold the
        // neighbours in the wrong order, say 3000 below and 2000 above, min makes the range 2000
        // to 2000 and the upper limit wins.
        const int held = std::clamp(value, std::min(lowLimit, highLimit), highLimit);
        if (held != value) {
          // setValue enters this handler again with the corrected value, which passes the test and
          // is written to memory there; hence the return, without a write of the rejected value.
          s->setValue(held);
          return;
        }
        // The cast picks the 32-bit integer alternative, the only one MemoryLimit accepts.
        SetNamedOption(QString::fromLatin1(option), std::int32_t(held));
      });
    };
    bound(TrackBar55, "MaxTmpNoise1", 0, 2);
    bound(TrackBar56, "MaxTmpNoise2", 1, 3);
    bound(TrackBar57, "MaxTmpNoise3", 2, 0);
    // Stored only, because the handler above already writes memory and is the one place that keeps
    // the order.
    for (const auto& [s, option] : {std::pair{TrackBar55, "MaxTmpNoise1"}, std::pair{TrackBar56, "MaxTmpNoise2"},
                                    std::pair{TrackBar57, "MaxTmpNoise3"}})
      FRows.Number(QString::fromLatin1(option), s, A::StoredOnly);
    auto* level = new QHBoxLayout;
    nv->addLayout(level);
    level->addWidget(PageLabel(noise, "Label7", u"레벨 보정:"));
    rows.Box(noise, level, "CheckBox72", u"명암", "LumLevelFix");
    // Tied to its option like its neighbour, but shown disabled; nothing in this class enables it.
    rows.Box(noise, level, "CheckBox74", u"색감", "ChromLevelFix")->setEnabled(false);
    rows.Box(noise, nv, "CheckBox73", u"전제 명암 영역", "FullYRange");
    v->addWidget(noise);

    auto* methods = new QGroupBox(QStringLiteral("방법"), t);
    methods->setObjectName(QStringLiteral("GroupBox3"));
    auto* mv = new QVBoxLayout(methods);
    // The four switches two by two.
    auto* pair = new QHBoxLayout;
    mv->addLayout(pair);
    rows.Box(methods, pair, "CheckBox115", u"MPlayer 방법", "PostProcMPlayer");
    rows.Box(methods, pair, "TntCheckBox11", u"Accurate deblocking", "PostProcAccDeBlk");
    pair = new QHBoxLayout;
    mv->addLayout(pair);
    rows.Box(methods, pair, "CheckBox116", u"Nic 방법", "PostProcNic");
    rows.Box(methods, pair, "CheckBox117", u"Nic 처리 먼저", "NicFirst");
    const TPageBar x = PageBarRow(methods, mv, "TrackBar41", "TntLabel2", u"X 한계값(%.0n):", 0, 255, "TntButton43", u"R", 20);
    const TPageBar y = PageBarRow(methods, mv, "TrackBar48", "TntLabel3", u"Y 한계값(%.0n):", 0, 255, "TntButton44", u"R", 40);
    // The two threshold rows differ only in slider, label and option, so one loop ties both.
    for (const auto& [b, option] : {std::pair{x, "NicXThr"}, std::pair{y, "NicYThr"}}) {
      QLabel* l = b.label;
      // The label is copied to l first because a C++17 lambda cannot capture a structured binding
      // by name. The callback keeps the number in the caption in step with the slider.
      FRows.Number(QString::fromLatin1(option), b.bar, A::InMemory, [l](int value) { ShowFormatted(l, value); });
      // Writes the caption at load from the slider itself: a slider that already stands at the
      // loaded value emits no valueChanged. The save step is empty, as a label has nothing to
      // store.
      FRows.Custom(l, [l, s = b.bar] { ShowFormatted(l, s->value()); }, [] {});
    }
    v->addWidget(methods);
    v->addStretch(1);
  }
  {
    // The SPP, fast SPP, PP7 and XviD methods, each with its "R", two by two on a tab of their own.
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"디블로킹");
    auto* v = new QVBoxLayout(t);
    auto* grid = new QGridLayout;
    v->addLayout(grid);
    v->addStretch(1);
    const auto group = [&](const char* name, const char16_t* title, const char* button) {
      auto* box = new QGroupBox(QString::fromUtf16(title), t);
      box->setObjectName(QString::fromLatin1(name));
      auto* form = new QFormLayout(box);
      // The number of groups placed so far gives the cell, so it must be read before addWidget.
      // The third group sees 2 and goes to row 1, column 0.
      const int at = grid->count();
      grid->addWidget(box, at / 2, at % 2);
      QPushButton* reset = PageButton(box, button, u"R");
      form->addRow(reset);
      return std::pair{box, form};
    };
    auto [spp, sppForm] = group("GroupBox4", u"SPP", "TntButton1");
    rows.Box(spp, sppForm, "CheckBox251", u"SPP Deblocker(무지 느림)", "SPPDeblocker");
    QSpinBox* sppQuality = Spin(spp, sppForm, FRows, "SpinEdit1", u"품질:", "SPPQuality", 0, 6);
    QSpinBox* sppQuant = Spin(spp, sppForm, FRows, "SpinEdit4", u"양자화 계수:", "SPPQuantization", 0, 255);
    QCheckBox* sppForce = rows.Box(spp, sppForm, "TntCheckBox4", u"강제 사용", "SPPForceQuant");
    QCheckBox* sppSoft = rows.Box(spp, sppForm, "CheckBox256", u"Soft Threshold", "SPPSoftMode");
    auto [fast, fastForm] = group("GroupBox5", u"Fast SPP", "TntButton2");
    rows.Box(fast, fastForm, "TntCheckBox1", u"Fast SPP Deblocker(느림)", "FastSppDeblocker");
    QSpinBox* fastQuality = Spin(fast, fastForm, FRows, "SpinEdit2", u"품질:", "FastSPPQuality", 4, 5);
    QSpinBox* fastQuant = Spin(fast, fastForm, FRows, "SpinEdit5", u"양자화 계수:", "FastSPPQuantization", 0, 255);
    QCheckBox* fastForce = rows.Box(fast, fastForm, "TntCheckBox5", u"강제 사용", "SastSPPForceQuant");
    QSpinBox* fastStrength = Spin(fast, fastForm, FRows, "SpinEdit3", u"필터 세기:", "FastSPPStrenth", -15, 32);
    auto [pp7, pp7Form] = group("GroupBox6", u"PP7", "TntButton3");
    rows.Box(pp7, pp7Form, "TntCheckBox2", u"PP7 Deblocker(무지 느림)", "PP7Deblocker");
    QCheckBox* pp7Soft = rows.Box(pp7, pp7Form, "TntCheckBox3", u"Soft Threshold", "PP7SoftMode");
    QSpinBox* pp7Quant = Spin(pp7, pp7Form, FRows, "SpinEdit6", u"양자화 계수:", "PP7Quantization", 0, 255);
    QCheckBox* pp7Force = rows.Box(pp7, pp7Form, "TntCheckBox6", u"강제 사용", "PP7ForceQuant");
    auto [xvid, xvidForm] = group("GroupBox7", u"XviD", "TntButton4");
    rows.Box(xvid, xvidForm, "CheckBox250", u"XviD 방법(느림)", "XVIDPostProcess");
    QCheckBox* dby = rows.Box(xvid, xvidForm, "TntCheckBox7", u"Deblocking(Y)", "XVIDPPDeblockY");
    QCheckBox* dbuv = rows.Box(xvid, xvidForm, "TntCheckBox8", u"Deblocking(UV)", "XVIDPPDeblockUV");
    QCheckBox* dry = rows.Box(xvid, xvidForm, "TntCheckBox9", u"Dering(Y)", "XVIDPPDeringY");
    QCheckBox* druv = rows.Box(xvid, xvidForm, "TntCheckBox10", u"Dering(UV)", "XVIDPPDeringUV");
    // The group lambda returns just the box and its form, so the button is looked up by the object
    // name given there. The two names must stay equal, or the lookup yields null and the reset is
    // not connected.
    TntButton1 = spp->findChild<QPushButton*>(QStringLiteral("TntButton1"));
    TntButton2 = fast->findChild<QPushButton*>(QStringLiteral("TntButton2"));
    TntButton3 = pp7->findChild<QPushButton*>(QStringLiteral("TntButton3"));
    TntButton4 = xvid->findChild<QPushButton*>(QStringLiteral("TntButton4"));
    // A reset covers the method's parameters and leaves the box that turns the method on as it is.
    // It acts on the controls, so the values reach the options by the rows' usual way. The
    // pointers are captured by copy, since the locals end with the constructor.
    connect(TntButton1, &QPushButton::clicked, this, [=] {
      sppQuality->setValue(3), sppQuant->setValue(3), sppSoft->setChecked(false), sppForce->setChecked(false);
    });
    connect(TntButton2, &QPushButton::clicked, this, [=] {
      fastQuality->setValue(4), fastQuant->setValue(3), fastStrength->setValue(0), fastForce->setChecked(false);
    });
    connect(TntButton3, &QPushButton::clicked, this, [=] { pp7Quant->setValue(3), pp7Soft->setChecked(false), pp7Force->setChecked(false); });
    // Returns to deblocking on and deringing off, for luma and chroma alike.
    connect(TntButton4, &QPushButton::clicked, this, [=] {
      dby->setChecked(true), dbuv->setChecked(true), dry->setChecked(false), druv->setChecked(false);
    });
  }
  // A button's place in the list is the mode: 0 off, 1 preset, 2 user-defined.
  FRows.Choice(QStringLiteral("PostProcessMode"), {Modes[0], Modes[1], Modes[2]}, A::InMemory, [this](int m) { ModeClick(m); });
  // TrackBar27Change puts the level in memory itself, and only when the preset mode is active, so
  // the row is for the store alone.
  FRows.Number(QStringLiteral("PPPreset"), TrackBar27, A::StoredOnly, [this](int) { TrackBar27Change(); });
  FormCreate();
}

// Gives the user either the six boxes (mode 2) or the preset bar (mode 1), and neither in mode 0.
// The boxes keep their ticks when they are disabled.
void TConfigPostProcessForm::ModeClick(int mode) {
  for (QCheckBox* b : Grid) b->setEnabled(mode == 2);
  TrackBar27->setEnabled(mode == 1);
  // Must follow the line that enables the bar, as TrackBar27Change returns at once on a disabled
  // one. It replaces the user's ticks with those of the preset.
  if (mode == 1) TrackBar27Change();
  SetNamedOption(QStringLiteral("PostProcessMode"), std::int32_t(mode));
}

// Level p takes the first p methods of the grid on, each box's handler reaching memory.
void TConfigPostProcessForm::TrackBar27Change() {
  // Loading moves the bar in the other modes too. Without this test that would overwrite the ticks
  // of a user-defined grid and the preset in memory.
  if (!TrackBar27->isEnabled()) return;
  const int p = TrackBar27->value();
  SetNamedOption(QStringLiteral("PPPreset"), std::int32_t(p));
  // With p = 2, boxes 0 and 1 are ticked, which are LumHoriLock and LumVertLock, and the other
  // four are cleared.
  for (int i = 0; i < 6; ++i) Grid[i]->setChecked(p > i);
}

void TConfigPostProcessForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  FRows.Load();
  // Run by hand, because a radio button that already showed the loaded mode emits no change and
  // the enabled state would stay as it was. In mode 1 this also sets the grid from the loaded
  // level, whatever the boxes had stored. With no button checked the mode is 0.
  ModeClick(Modes[2]->isChecked() ? 2 : Modes[1]->isChecked() ? 1 : 0);
}

void RegisterConfigPostProcessForm() {
  RegisterConfigPage(36, [](QWidget* owner, TConfigHost* host) { return new TConfigPostProcessForm(owner, host); });
}
