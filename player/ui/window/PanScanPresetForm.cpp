/*
 * Edits a list of named pan and scan offsets held in memory and stored as numbered sub-keys.
 * LoadPresets fills FList, and the list box and edit controls are views of it: selecting a row
 * copies a preset into the controls, and changing a control copies all of them back into the
 * selected preset. FTag separates these two directions. Nothing reaches the settings until
 * SavePresets, while Apply and Get current talk to the outside through the two callbacks.
 */
#include "player/ui/window/PanScanPresetForm.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/ZuvRegistry.h"

std::vector<TPanScanPreset> ReadPanScanPresets(const QString& listKey) {
  std::vector<TPanScanPreset> presets;
  // The names are collected in their own block, so the list key is released before the sub-keys
  // are opened through the same SettingsStore.
  QStringList keys;
  {
    TStoreKeyBlock list(listKey, false);
    if (!list.Open()) return presets;
    SettingsStore->GetKeyNames(keys);
  }
  for (const QString& sub : keys) {
    TStoreKeyBlock key(listKey + u'\\' + sub, false);
    if (!key.Open()) continue;
    TPanScanPreset p;
    // Missing values do not drop a preset: the name falls back to this text and each missing
    // number to 0.
    if (!SettingsStore->TryReadString(QStringLiteral("name"), p.name)) p.name = QStringLiteral("New name");
    int* const values[] = {&p.x, &p.y, &p.ww, &p.hh};
    const char* const names[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i)
      if (!SettingsStore->TryReadInteger(QString::fromLatin1(names[i]), *values[i])) *values[i] = 0;
    presets.push_back(p);
  }
  return presets;
}

void WritePanScanPresets(const QString& listKey, const std::vector<TPanScanPreset>& presets) {
  if (!SettingsStore) return;
  // Deleting the whole key first removes leftovers: after shrinking from five presets to three,
  // sub-keys 3 and 4 would otherwise be read back. The key is then opened for writing even when
  // the list is empty.
  if (SettingsStore->KeyExists(listKey)) SettingsStore->DeleteKey(listKey);
  { TStoreKeyBlock list(listKey, true); }
  for (std::size_t i = 0; i < presets.size(); ++i) {
    TStoreKeyBlock key(listKey + u'\\' + QString::number(i), true);
    if (!key.Open()) continue;
    const TPanScanPreset& p = presets[i];
    SettingsStore->WriteString(QStringLiteral("name"), p.name);
    SettingsStore->WriteInteger(QStringLiteral("x"), p.x);
    SettingsStore->WriteInteger(QStringLiteral("y"), p.y);
    SettingsStore->WriteInteger(QStringLiteral("w"), p.ww);
    SettingsStore->WriteInteger(QStringLiteral("h"), p.hh);
  }
}

TPanScanPresetForm::TPanScanPresetForm(QWidget* owner, QString listKey) : TModalDialog(owner), FListKey(std::move(listKey)) {
  setObjectName(QStringLiteral("PanScanPresetForm"));
  setWindowTitle(QStringLiteral("팬&스캔 편집"));
  auto* top = new QHBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  top->addWidget(ListBox1, 1);
  auto* side = new QVBoxLayout;
  top->addLayout(side);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  side->addWidget(Edit1);
  auto* grid = new QGridLayout;
  side->addLayout(grid);
  // The order X, W, Y, H is the index order of SpinEdits and differs from the x, y, w, h order of
  // the callbacks. Index 2 (Y) lands in row 1, columns 0 and 1.
  const char16_t* const labels[] = {u"X", u"W", u"Y", u"H"};
  for (int i = 0; i < 4; ++i) {
    SpinEdits[std::size_t(i)] = new QSpinBox(this);
    SpinEdits[std::size_t(i)]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
    // A stored number outside this range is shown clamped, and the clamped value enters FList at
    // the next edit: 1500 becomes 1000.
    SpinEdits[std::size_t(i)]->setRange(-1000, 1000);
    grid->addWidget(new QLabel(QString::fromUtf16(labels[i]), this), i / 2, (i % 2) * 2);
    grid->addWidget(SpinEdits[std::size_t(i)], i / 2, (i % 2) * 2 + 1);
  }
  auto button = [&](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Otherwise Enter in the name field would press one of these buttons, as QDialog does with
    // auto-default buttons.
    b->setAutoDefault(false);
    side->addWidget(b);
    return b;
  };
  AddButton = button("TntButton1", u"추가(&A)");
  DeleteButton = button("TntButton2", u"삭제(&D)");
  UpButton = button("TntButton3", u"위로(&U)");
  DownButton = button("TntButton4", u"아래로(&L)");
  ApplyButton = button("TntButton5", u"적용(&A)");
  CurrentButton = button("TntButton6", u"현재값 얻기(&R)");
  ResetButton = button("TntButton7", u"리셋(&R)");
  CloseButton = button("TntButton8", u"닫기(&C)");
  side->addStretch(1);

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) { ShowSelected(); });
  // Each keystroke stores the name and rebuilds the list so that the row shows it.
  connect(Edit1, &QLineEdit::textChanged, this, [this] {
    if (FTag) return;
    StoreSelected();
    RefreshList();
  });
  for (QSpinBox* s : SpinEdits)
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
      if (!FTag) StoreSelected();
    });
  connect(AddButton, &QPushButton::clicked, this, [this] { AddPreset(); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeletePreset(); });
  connect(UpButton, &QPushButton::clicked, this, [this] { MovePreset(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { MovePreset(1); });
  connect(ApplyButton, &QPushButton::clicked, this, [this] {
    // Passes what the controls show, so it also works with no preset selected. Indexes 0, 2, 1, 3
    // turn the control order into x, y, w, h.
    if (OnApply) OnApply(SpinEdits[0]->value(), SpinEdits[2]->value(), SpinEdits[1]->value(), SpinEdits[3]->value());
  });
  connect(CurrentButton, &QPushButton::clicked, this, [this] {
    if (!OnCurrent) return;
    const std::array<int, 4> now = OnCurrent();  // x, y, width, height
    // An answer of {1, 2, 3, 4} puts 1, 3, 2, 4 into the controls. Each changed value also fires
    // valueChanged, so the selected preset takes over the current offsets.
    SpinEdits[0]->setValue(now[0]);
    SpinEdits[1]->setValue(now[2]);
    SpinEdits[2]->setValue(now[1]);
    SpinEdits[3]->setValue(now[3]);
  });
  connect(ResetButton, &QPushButton::clicked, this, [this] {
    // Also zeroes the selected preset through valueChanged; its name stays.
    for (QSpinBox* s : SpinEdits) s->setValue(0);
  });
  connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Fills the list without touching the edit controls, because RefreshList blocks the selection
// signal.
void TPanScanPresetForm::LoadPresets() {
  FList = ReadPanScanPresets(FListKey);
  RefreshList();
}

void TPanScanPresetForm::SavePresets() { WritePanScanPresets(FListKey, FList); }

void TPanScanPresetForm::RefreshList() {
  // Read before clear, which loses the current row. With signals blocked, rebuilding does not run
  // ShowSelected, which would reset the text cursor while the user types a name.
  const int row = ListBox1->currentRow();
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  for (const TPanScanPreset& p : FList) ListBox1->addItem(p.name + u' ');
  if (row >= 0 && row < ListBox1->count()) ListBox1->setCurrentRow(row);
}

// ShowSelected is called directly because setCurrentRow emits nothing when the row is already
// current, as after RefreshList.
void TPanScanPresetForm::SelectPreset(int index) {
  ListBox1->setCurrentRow(index);
  ShowSelected();
}

void TPanScanPresetForm::ShowSelected() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= int(FList.size())) return;
  const TPanScanPreset& p = FList[std::size_t(row)];
  // Without the flag, setText would trigger StoreSelected and write the previous preset's numbers,
  // still in the spin boxes, over this one.
  FTag = true;
  Edit1->setText(p.name);
  SpinEdits[0]->setValue(p.x);
  SpinEdits[1]->setValue(p.ww);
  SpinEdits[2]->setValue(p.y);
  SpinEdits[3]->setValue(p.hh);
  FTag = false;
}

// Does nothing without a selected row, so edits made then are not kept in any preset.
void TPanScanPresetForm::StoreSelected() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= int(FList.size())) return;
  TPanScanPreset& p = FList[std::size_t(row)];
  p.name = Edit1->text();
  p.x = SpinEdits[0]->value();
  p.ww = SpinEdits[1]->value();
  p.y = SpinEdits[2]->value();
  p.hh = SpinEdits[3]->value();
}

void TPanScanPresetForm::AddPreset() {
  FList.push_back(TPanScanPreset{QStringLiteral("New Preset")});
  RefreshList();
  SelectPreset(int(FList.size()) - 1);
  Edit1->setFocus();
}

void TPanScanPresetForm::DeletePreset() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= int(FList.size())) return;
  FList.erase(FList.begin() + row);
  RefreshList();
  // The next preset moves into the selected place, or the new last one is taken: deleting row 2 of
  // three selects min(2, 1) = 1.
  if (!FList.empty()) SelectPreset(std::min(row, int(FList.size()) - 1));
}

void TPanScanPresetForm::MovePreset(int offset) {
  const int row = ListBox1->currentRow(), other = row + offset;
  // Stops at both ends: moving row 0 up gives -1 and changes nothing. The new order is what
  // SavePresets numbers.
  if (row < 0 || other < 0 || other >= int(FList.size())) return;
  std::swap(FList[std::size_t(row)], FList[std::size_t(other)]);
  RefreshList();
  SelectPreset(other);
}
