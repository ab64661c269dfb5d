/*
 * Edits the ten gains of EqualizerBands through vertical bars and manages named presets. A moved
 * bar enters TrackBar4Change, which copies all ten positions into memory and calls
 * ApplyEqualizerBands; choosing a preset or resetting to zero takes the same road by moving the
 * bars. ShowCurrentEqualizer goes the other way, from memory to the bars, under FBarsBeingSet so
 * that the two directions don't mix. Positions are negated gains in tenths of a decibel, so each
 * crossing between bars and bands changes the sign.
 */
#include "options/pages/ConfigEqulizerForm.h"
#include <QCheckBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include "controls/DropDownCombo.h"
#include "foundation/language/MessageFormat.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/EqualizerPresets.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// Position -35 gives 3.5dB and position 100 gives -10.0dB. The negation is done on the integer, so
// 0 doesn't turn into a negative zero.
QString GainHint(int position) { return FormatMessageText(QStringLiteral("%.1ndB"), -position / 10.0); }

}  // namespace

TConfigEqulizerForm::TConfigEqulizerForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigEqulizerForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("이퀄라이저"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("이퀄라이저"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  gv->addWidget(PageLabel(g, "Label1",
                          u"이퀄라이저를 적당히 설정하면 음을\r\n풍부하고 듣기 좋게 만들어 줍니다. \r\n기본적으로 10밴드를 지원합니다.\r\n"
                          u"하지만 잘못 설정하면 음이 일그러지거나\r\n나오지 않습니다."));
  CheckBox49 = PageCheckBox(g, gv, "CheckBox49", u"이퀄라이저를 사용합니다.");
  RadioButton99 = PageRadio(g, gv, "RadioButton99", u"Freq-Domain 이퀄라이저(모든 비트/채널 지원)");
  RadioButton32 = PageRadio(g, gv, "RadioButton32", u"Time-Domain 이퀄라이저(16비트/모든 채널 지원)");
  RadioButton100 = PageRadio(g, gv, "RadioButton100", u"DirectX DMO 이퀄라이저(16비트/1,2채널 지원)");
  RadioButton100->setChecked(true);

  auto* grid = new QGridLayout;
  gv->addLayout(grid);
  static const char16_t* const names[10] = {u"60", u"170", u"310", u"600", u"1K", u"3K", u"6K", u"12K", u"14K", u"16K"};
  for (int i = 0; i < 10; ++i) {
    QSlider* bar = PageSlider(g, QByteArray("TrackBar" + QByteArray::number(i + 4)).constData(), -100, 100);
    bar->setOrientation(Qt::Vertical);
    bar->setInvertedAppearance(true);  // the top is the lowest position: +10.0 dB
    bar->setTickPosition(QSlider::TicksRight);
    bar->setTickInterval(10);
    bar->setMinimumHeight(120);
    bar->setToolTip(GainHint(0));
    Bars[i] = bar;
    grid->addWidget(bar, 0, i, Qt::AlignHCenter);
    grid->addWidget(PageLabel(g, QByteArray("Label_TrackBar" + QByteArray::number(i + 4)).constData(), names[i]), 1, i,
                    Qt::AlignHCenter);
    connect(bar, &QSlider::valueChanged, this, [this, bar] { TrackBar4Change(bar); });
  }

  auto* presets = new QHBoxLayout;
  gv->addLayout(presets);
  auto* combo = new TDropDownCombo(g);
  // The preset names are fetched each time the list opens, so presets saved or deleted meanwhile
  // show up correctly.
  combo->OnDropDown = [this] { ComboBox4DropDown(); };
  ComboBox4 = combo;
  ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
  ComboBox4->setEditable(true);
  // The edit field holds a name to save or delete under, so pressing Enter must not add the typed
  // text as an item.
  ComboBox4->setInsertPolicy(QComboBox::NoInsert);
  presets->addWidget(PageLabel(g, "Label_ComboBox4", u"프리셋:"));
  presets->addWidget(ComboBox4, 1);
  Button6 = PageButton(g, "Button6", u"저장");
  Button7 = PageButton(g, "Button7", u"삭제");
  Button8 = PageButton(g, "Button8", u"0 dB");
  Button62 = PageButton(g, "Button62", u"기본 값 복원");
  // The buttons on a row of their own, so the page keeps all ten bars in its width.
  auto* buttons = new QHBoxLayout;
  gv->addLayout(buttons);
  for (QPushButton* b : {Button6, Button7, Button8, Button62}) buttons->addWidget(b);
  buttons->addStretch(1);
  v->addWidget(g);
  v->addStretch(1);

  FRows.Check(QStringLiteral("UseEqulizer"), CheckBox49, A::InMemory);
  // A new implementation is built by the running transform at once.
  FRows.Choice(QStringLiteral("EqulizerMode"), {RadioButton99, RadioButton32, RadioButton100}, A::InMemory, [](int) {
    EQParamsChanged = true;
    EQCoefsChanged = true;
  }, true);
  // This row only shows state: loading brings in the current gains and the last preset name, and
  // its save function is empty.
  FRows.Custom(
      ComboBox4,
      [this] {
        ShowCurrentEqualizer();
        ComboBox4->setEditText(FHost ? FHost->LastEqulizerName() : QString());
      },
      [] {});

  // textActivated comes from the user's choice, not from setEditText, so showing the last name
  // doesn't load that preset over the current gains.
  connect(ComboBox4, &QComboBox::textActivated, this, [this](const QString& name) { ComboBox4Select(name); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button62, &QPushButton::clicked, this, [this] { Button62Click(); });
  FormCreate();
}

void TConfigEqulizerForm::showEvent(QShowEvent* event) {
  // The gains may have changed while the page was hidden, so a page shown again rereads them.
  if (!FIsFirst) ShowCurrentEqualizer();
  TBaseConfigForm::showEvent(event);
}

void TConfigEqulizerForm::ShowCurrentEqualizer() {
  // Each setValue that changes a bar calls TrackBar4Change. Without the flag, the first bar would
  // copy all ten positions into EqualizerBands and overwrite the nine gains not shown yet.
  FBarsBeingSet = true;
  for (int i = 0; i < 10; ++i) {
    // A gain of 12.5 rounds to 12 and gives position -12. The bar limits positions to -100 through
    // 100, and the hint is made from the limited value.
    Bars[i]->setValue(-int(std::lrint(EqualizerBands[i])));  // halves to even
    Bars[i]->setToolTip(GainHint(Bars[i]->value()));
  }
  CheckBox49->setChecked(UseEqulizer);
  FBarsBeingSet = false;
}

void TConfigEqulizerForm::TrackBar4Change(QSlider* moved) {
  if (!FBarsBeingSet) {
    for (int i = 0; i < 10; ++i) EqualizerBands[i] = float(-Bars[i]->value());
    const QString hint = GainHint(moved->value());
    // A hint that reads the same isn't shown again, and a bar that isn't visible changes its hint
    // without a popup.
    if (hint != moved->toolTip()) {
      moved->setToolTip(hint);
      if (moved->isVisible()) QToolTip::showText(QCursor::pos(), hint, moved);
    }
  }
  // This runs for changes made by the program too; the flag only protects the gains.
  ApplyEqualizerBands();
}

void TConfigEqulizerForm::ComboBox4DropDown() {
  // Clearing an editable box also empties its text, so the typed name is kept and put back.
  const QString text = ComboBox4->currentText();
  ComboBox4->clear();
  ComboBox4->addItems(EqualizerPresetNames());
  ComboBox4->setEditText(text);
}

void TConfigEqulizerForm::ComboBox4Select(const QString& name) {
  if (name.isEmpty()) return;
  // If the preset can't be read the bars stay, yet the name is still remembered below. While the
  // loop runs the bands are a mix of old and new gains, complete once the last bar is set.
  if (int bands[10]; ReadEqualizerPreset(name, bands))
    for (int i = 0; i < 10; ++i) Bars[i]->setValue(-bands[i]);
  if (FHost) FHost->SetLastEqulizerName(name);
}

void TConfigEqulizerForm::Button6Click() {
  int bands[10];
  for (int i = 0; i < 10; ++i) bands[i] = -Bars[i]->value();
  WriteEqualizerPreset(ComboBox4->currentText(), bands);
}

void TConfigEqulizerForm::Button7Click() {
  // The remembered name is cleared only after a successful deletion; the text in the box stays.
  if (DeleteEqualizerPreset(ComboBox4->currentText()) && FHost) FHost->SetLastEqulizerName(QString());
}

void TConfigEqulizerForm::Button8Click() {
  for (QSlider* bar : Bars) bar->setValue(0);
  // Bars already at 0 emit nothing. A gain of 0.4 also shows as 0, so this call makes sure that
  // exact zeros reach memory and are applied.
  TrackBar4Change(Bars[0]);
}

// Neither the bars nor the current gains are touched here; restored presets appear when the list
// is next opened.
void TConfigEqulizerForm::Button62Click() { WriteDefaultEqualizerPresets(true); }

void RegisterConfigEqulizerForm() {
  RegisterConfigPage(46, [](QWidget* owner, TConfigHost* host) { return new TConfigEqulizerForm(owner, host); });
}
