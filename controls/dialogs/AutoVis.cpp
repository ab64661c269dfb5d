/*
 * Edits the list of effect and preset pairs used for automatic switching, together with the rules
 * for switching. The constructor builds the controls; the first show moves the options into them,
 * then sets VisUseMode to 0 and empties AutoVisList. From then until done runs, the tree is the
 * one holder of the list, so the window must have been shown before it is closed. Selecting a row
 * makes its pair current in the manager, while moves and additions block the tree's signals to
 * avoid that.
 */
#include "controls/dialogs/AutoVis.h"

#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>
#include "audio/visual/VisualizerManager.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/PlayerOptions.h"

namespace {
// Each row carries its effect and preset numbers under these roles. The row's text is for display
// and is never parsed back.
constexpr int kIndexRole = Qt::UserRole, kPresetRole = Qt::UserRole + 1;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect at) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(at);
  return b;
}

// Three (or two) radio buttons in a group, one per value of an option.
template <int N>
void radioGroup(QWidget* parent, const char* name, const QString& title, QRect at, const QString (&captions)[N],
                QRadioButton* (&buttons)[N]) {
  // The buttons are children of the group box, which makes Qt keep them exclusive within that
  // group alone. N is deduced from both arrays, so captions and buttons must be equally long.
  auto* group = new QGroupBox(title, parent);
  group->setObjectName(QLatin1String(name));
  group->setGeometry(at);
  for (int i = 0; i < N; ++i) {
    buttons[i] = new QRadioButton(captions[i], group);
    buttons[i]->setObjectName(QStringLiteral("%1Button%2").arg(QLatin1String(name)).arg(i));
    buttons[i]->setGeometry(8, 16 + i * 18, at.width() - 16, 18);
  }
}

// Returns the index of the checked button, or 0 when none is checked, so the options receive a
// valid mode either way.
int checkedOf(QRadioButton* const* buttons, int n) {
  for (int i = 0; i < n; ++i)
    if (buttons[i]->isChecked()) return i;
  return 0;
}
}  // namespace

TAutoVisForm::TAutoVisForm(QWidget* owner, TVisualizerManager& manager) : TModalDialog<TAutoVisForm>(owner), FManager(manager) {
  setObjectName(QStringLiteral("AutoVisForm"));
  setWindowTitle(QStringLiteral("시각화 자동선택"));
  setWindowFlag(Qt::Tool);
  setFixedSize(322, 236);
  const QString use[3] = {QStringLiteral("사용안함"), QStringLiteral("모든시각화"), QStringLiteral("아래의목록")};
  radioGroup(this, "UseGroup", QStringLiteral("시각화자동선택"), {8, 4, 100, 76}, use, UseButtons);
  const QString sel[3] = {QStringLiteral("임의로"), QStringLiteral("아래로"), QStringLiteral("위로")};
  radioGroup(this, "SelGroup", QStringLiteral("선택방법"), {112, 4, 90, 76}, sel, SelButtons);
  const QString time[2] = {QStringLiteral("임의 시간"), QStringLiteral("아래의 시간으로")};
  radioGroup(this, "TimeGroup", QStringLiteral("선택시간"), {206, 4, 108, 76}, time, TimeButtons);
  // The group box is reached through one of its buttons, as radioGroup does not return it. The
  // second button spans 34 to 52, so the box starts right beneath it.
  SpinEdit1 = new QSpinBox(TimeButtons[1]->parentWidget());
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, 9999);
  SpinEdit1->setGeometry(24, 52, 76, 20);

  XPListView1 = new QTreeWidget(this);
  XPListView1->setObjectName(QStringLiteral("XPListView1"));
  XPListView1->setGeometry(8, 86, 236, 142);
  XPListView1->setRootIsDecorated(false);
  XPListView1->setColumnCount(1);
  XPListView1->setHeaderLabels({QStringLiteral("선택된 시각화")});
  XPListView1->header()->resizeSection(0, 230);
  UpButton = button(this, "UpButton", QStringLiteral("위로"), {250, 86, 64, 22});
  DownButton = button(this, "DownButton", QStringLiteral("아래로"), {250, 112, 64, 22});
  AddButton = button(this, "AddButton", QStringLiteral("추가"), {250, 146, 64, 22});
  RemoveButton = button(this, "RemoveButton", QStringLiteral("삭제"), {250, 172, 64, 22});
  OKButton = button(this, "OKButton", QStringLiteral("확인"), {250, 206, 64, 22});
  OKButton->setDefault(true);
  connect(UpButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(AddButton, &QPushButton::clicked, this, [this] {
    // Refilled on each click, so the menu follows the manager's present state.
    VisPopupMenu.Items.Clear();
    FManager.AssignMenu(&VisPopupMenu.Items);
    // The pop-up returns once the chosen preset has been made current.
    VisPopupMenu.Popup(QCursor::pos());
    // The pop-up hands back no choice of its own; the pair that is current in the manager is what
    // gets added.
    AddCurrent();
  });
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  // Choosing an entry shows it at once.
  connect(XPListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The current item is null when the tree has lost its last row.
    if (!item) return;
    // The effect is set before the preset, because a preset number has meaning only within its
    // effect.
    FManager.SetCurrentIndex(item->data(0, kIndexRole).toInt());
    FManager.SetCurrentSubIndex(item->data(0, kPresetRole).toInt());
    // Remembered so that the next opening can select the same row.
    AutoVisListIndex = XPListView1->indexOfTopLevelItem(item);
  });
  ApplyToolLanguage(this);
  fitToTexts();
}

// A language file's longer captions widen their groups; the window grows to hold them.
void TAutoVisForm::fitToTexts() {
  // Works from left to right: a group takes the largest of its present width, its title plus 16
  // and its buttons plus 16, and the next one starts 4 pixels after it. With the built-in widths
  // 100, 90 and 108, x goes 8, 112, 206, 318.
  int x = 8;
  for (const char* name : {"UseGroup", "SelGroup", "TimeGroup"}) {
    auto* group = findChild<QGroupBox*>(QLatin1String(name));
    if (!group) continue;
    int width = std::max(group->width(), group->fontMetrics().horizontalAdvance(group->title()) + 16);
    for (QRadioButton* b : group->findChildren<QRadioButton*>()) width = std::max(width, b->sizeHint().width() + 16);
    group->setGeometry(x, group->y(), width, group->height());
    // A second pass, since the final width is known only after the group's buttons have all been
    // measured.
    for (QRadioButton* b : group->findChildren<QRadioButton*>()) b->resize(width - 16, b->height());
    x += width + 4;
  }
  int buttons = 64;
  for (QPushButton* b : {UpButton, DownButton, AddButton, RemoveButton, OKButton})
    buttons = std::max(buttons, b->sizeHint().width());
  // The window must hold the groups (318 + 4 = 322) and the list beside the buttons (236 + 64 + 22
  // = 322). If a caption needs a button of 90, the second sum gives 348, and the list below still
  // gets 348 - 90 - 22 = 236.
  const int width = std::max({322, x + 4, 236 + buttons + 22});
  for (QPushButton* b : {UpButton, DownButton, AddButton, RemoveButton, OKButton})
    b->setGeometry(width - 8 - buttons, b->y(), buttons, b->height());
  XPListView1->resize(width - buttons - 22, XPListView1->height());
  setFixedSize(width, 236);
}

void TAutoVisForm::addEntry(int index, int preset) {
  QString effect, presetTitle;
  // An effect the manager cannot name gets no row. As done rebuilds the stored list from the rows,
  // such an entry also drops out of the list.
  if (!FManager.EffectTitle(index, -1, effect)) return;
  FManager.EffectTitle(index, preset, presetTitle);
  auto* item = new QTreeWidgetItem(XPListView1, {effect + QStringLiteral("->") + presetTitle});
  item->setData(0, kIndexRole, index);
  item->setData(0, kPresetRole, preset);
}

void TAutoVisForm::showEvent(QShowEvent* event) {
  TModalDialog<TAutoVisForm>::showEvent(event);
  // A window can be shown more than once. A second load would read the zeroed mode and the emptied
  // list and lose what the user has edited.
  if (FShown) return;
  FShown = true;
  UseButtons[std::clamp(VisUseMode, 0, 2)]->setChecked(true);
  SelButtons[std::clamp(VisSelMode, 0, 2)]->setChecked(true);
  TimeButtons[VisTimeMode != 0 ? 1 : 0]->setChecked(true);
  SpinEdit1->setValue(VisTimeVal);
  // The timed change rests while the list is edited.
  VisUseMode = 0;
  const int position = AutoVisListIndex;
  {
    // With signals on, a row becoming current would switch the visualisation and overwrite
    // AutoVisListIndex.
    const QSignalBlocker quiet(XPListView1);
    // A value holds the effect in its high 16 bits and the preset in its low 16: 196613 is 3 *
    // 65536 + 5, so effect 3 with preset 5. Negative values are skipped.
    for (std::int32_t value : AutoVisList)
      if (value >= 0) addEntry(value >> 16, value & 0xFFFF);
  }
  AutoVisList.clear();
  // topLevelItem gives null for a position outside the tree, so a remembered row that no longer
  // exists selects nothing.
  if (QTreeWidgetItem* item = XPListView1->topLevelItem(position)) {
    const QSignalBlocker quiet(XPListView1);
    XPListView1->setCurrentItem(item);
  }
  UseButtons[std::clamp(checkedOf(UseButtons, 3), 0, 2)]->setFocus();
}

void TAutoVisForm::AddCurrent() {
  const int index = FManager.CurrentIndex();
  // Without a valid current effect there is nothing to add.
  if (index < 0 || index >= FManager.Count()) return;
  addEntry(index, FManager.CurrentSubIndex());
  // The new row's pair is already current in the manager, so the selection handler has nothing to
  // apply.
  const QSignalBlocker quiet(XPListView1);
  XPListView1->setCurrentItem(XPListView1->topLevelItem(XPListView1->topLevelItemCount() - 1));
}

void TAutoVisForm::MoveSelected(int by) {
  QTreeWidgetItem* item = XPListView1->currentItem();
  if (!item) return;
  const int from = XPListView1->indexOfTopLevelItem(item), to = from + by;
  // The end rows stay put: row 0 moved by -1 would go to -1.
  if (to < 0 || to >= XPListView1->topLevelItemCount()) return;
  // Taking out the current row makes a neighbour current for a moment, which would otherwise be
  // shown.
  const QSignalBlocker quiet(XPListView1);
  // Taking an item hands its ownership to the caller without deleting it; the insertion gives it
  // back to the tree.
  XPListView1->takeTopLevelItem(from);
  XPListView1->insertTopLevelItem(to, item);
  XPListView1->setCurrentItem(item);
}

void TAutoVisForm::RemoveSelected() {
  // Deleting an item also removes it from the tree. Signals stay on here, so a row that becomes
  // current in its place is shown.
  if (QTreeWidgetItem* item = XPListView1->currentItem()) delete item;
}

void TAutoVisForm::done(int result) {
  // accept and reject both end in done, so the edits are kept however the dialog is dismissed.
  AutoVisList.clear();
  for (int i = 0; i < XPListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = XPListView1->topLevelItem(i);
    // The reverse of the unpacking in showEvent: effect 3 with preset 5 gives 196613. The preset
    // has to lie within 0 to 65535, or it would spill into the effect's half.
    AutoVisList.push_back(item->data(0, kIndexRole).toInt() * 65536 + item->data(0, kPresetRole).toInt());
  }
  // Ends the rest that showEvent began by giving the mode its chosen value again.
  VisUseMode = checkedOf(UseButtons, 3);
  VisSelMode = checkedOf(SelButtons, 3);
  VisTimeMode = checkedOf(TimeButtons, 2);
  VisTimeVal = SpinEdit1->value();
  // Kept for the next start too: the list under the identity key, the choices in the option area.
  StoreAutoVisList();
  {
    // The values are written by option name from the global variables, so this must come after the
    // assignments above. If the area cannot be opened, the choices hold for the running program
    // only.
    TStoreKeyBlock area(OptionAreaPath());
    if (area.Open())
      for (const char* name : {"VisUseMode", "VisSelMode", "VisTimeMode", "VisTimeVal"})
        if (const TOptionInfo* info = FindOption(QLatin1String(name))) WriteOptionValue(*info);
  }
  TModalDialog<TAutoVisForm>::done(result);
}
