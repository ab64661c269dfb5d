/*
 * Manages named sets of options: a tree lists the sets, and the controls below it show the
 * selection rules of the current one. Each set has its own key, with the rules in names starting
 * with two underscores and the list position in the unnamed value. Rule edits are stored at once
 * by WriteRules, while check marks and the page-wide flags are stored by SaveOption. Creating,
 * deleting or moving a set ends in a rebuild of the tree from the store. FFilling and signal
 * blockers keep such refills from being taken for user edits.
 */
#include "options/pages/ConfigSetupRestoreForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionSets.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/RegistryCopy.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "options/ConfigForm.h"
#include "options/ConfigPages.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"

namespace {

QString ListKey() { return IdentityKeyPath() + QStringLiteral("\\OptionList"); }
// The selector belongs to the configuration window, which may not exist, hence the null test.
void RefreshSelector() {
  if (ConfigFormInstance) ConfigFormInstance->ConfigListFill();
}

}  // namespace

TConfigSetupRestoreForm::TConfigSetupRestoreForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigSetupRestoreForm")) {
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto box = [&](const char* name, const char16_t* caption) {
    auto* b = new QCheckBox(QString::fromUtf16(caption), t);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  auto button = [&](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), t);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  auto spin = [&](const char* name, int low, int high) {
    auto* s = new QSpinBox(t);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    return s;
  };
  ListView1 = new QTreeWidget(t);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setHeaderLabels({QStringLiteral("이름")});
  ListView1->setRootIsDecorated(false);
  // Double clicks and keys do not start an edit; the rename button does, since editItem works
  // regardless of the triggers.
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(ListView1, 1);
  auto* side = new QVBoxLayout;
  Button55 = button("Button55", u"초기 값으로 만들기");
  TntButton1 = button("TntButton1", u"현재 값으로 만들기");
  Button56 = button("Button56", u"이름 바꾸기");
  Button57 = button("Button57", u"지우기");
  Button103 = button("Button103", u"위로");
  Button104 = button("Button104", u"아래로");
  for (QPushButton* b : {Button55, TntButton1, Button56, Button57, Button103, Button104}) side->addWidget(b);
  side->addStretch(1);
  listRow->addLayout(side);
  v->addLayout(listRow, 1);
  TntCheckBox1 = box("TntCheckBox1", u"환경 수동 선택시 동영상을 다시 엽니다.");
  TntCheckBox3 = box("TntCheckBox3", u"환경 선택시 전환하지 않고 복구를 합니다.");
  v->addWidget(TntCheckBox1);
  v->addWidget(TntCheckBox3);
  auto* rules = new QGridLayout;
  auto* before = new QLabel(QStringLiteral("자동 선택(파일 열기 전)"), t);
  before->setObjectName(QStringLiteral("TntLabel1"));
  auto* after = new QLabel(QStringLiteral("자동 선택(파일 열기 후)"), t);
  after->setObjectName(QStringLiteral("TntLabel2"));
  CheckBox1 = box("CheckBox1", u"파일 이름으로");
  Edit12 = new QLineEdit(t);
  Edit12->setObjectName(QStringLiteral("Edit12"));
  Button102 = button("Button102", u"정보");
  CheckBox2 = box("CheckBox2", u"영상의 크기로");
  SpinEdit30 = spin("SpinEdit30", 0, 8000);
  SpinEdit31 = spin("SpinEdit31", 0, 8000);
  ComboBox26 = new QComboBox(t);
  ComboBox26->setObjectName(QStringLiteral("ComboBox26"));
  ComboBox26->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
  ComboBox27 = new QComboBox(t);
  ComboBox27->setObjectName(QStringLiteral("ComboBox27"));
  ComboBox27->addItems({QStringLiteral("이상"), QStringLiteral("미만")});
  CheckBox3 = box("CheckBox3", u"코덱 FCC로");
  Edit1 = new QLineEdit(t);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  TntButton2 = button("TntButton2", u"정보");
  TntCheckBox4 = box("TntCheckBox4", u"FPS가 크면");
  SpinEdit1 = spin("SpinEdit1", 1, 300);
  rules->addWidget(before, 0, 0, 1, 5);
  rules->addWidget(CheckBox1, 1, 0);
  rules->addWidget(Edit12, 1, 1, 1, 3);
  rules->addWidget(Button102, 1, 4);
  rules->addWidget(after, 2, 0, 1, 5);
  rules->addWidget(CheckBox2, 3, 0);
  rules->addWidget(SpinEdit30, 3, 1);
  rules->addWidget(SpinEdit31, 3, 2);
  rules->addWidget(ComboBox26, 3, 3);
  rules->addWidget(ComboBox27, 3, 4);
  rules->addWidget(CheckBox3, 4, 0);
  rules->addWidget(Edit1, 4, 1, 1, 3);
  rules->addWidget(TntButton2, 4, 4);
  rules->addWidget(TntCheckBox4, 5, 0);
  rules->addWidget(SpinEdit1, 5, 1);
  v->addLayout(rules);
  TntCheckBox2 = box("TntCheckBox2", u"자동 선택 후 재생이 끝나면 이전의 환경으로 돌아 갑니다.");
  TntCheckBox5 = box("TntCheckBox5", u"다음 실행시 기본 환경으로 시작 합니다.");
  v->addWidget(TntCheckBox2);
  v->addWidget(TntCheckBox5);

  // One handler for every rule control.
  for (QCheckBox* b : {TntCheckBox1, TntCheckBox3, CheckBox1, CheckBox2, CheckBox3, TntCheckBox4})
    connect(b, &QCheckBox::clicked, this, [this] { WriteRules(); });
  // setChecked does not emit clicked, but setText, setValue and setCurrentIndex do emit the
  // signals connected here and below, so WriteRules has to test FFilling.
  for (QLineEdit* e : {Edit12, Edit1}) connect(e, &QLineEdit::textChanged, this, [this] { WriteRules(); });
  for (QSpinBox* s : {SpinEdit30, SpinEdit31, SpinEdit1})
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { WriteRules(); });
  for (QComboBox* c : {ComboBox26, ComboBox27})
    connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { WriteRules(); });
  // Changes the named option at once; the stored copy is written by SaveOption.
  connect(TntCheckBox2, &QCheckBox::toggled, this, [](bool on) { SetNamedOption(QStringLiteral("RestoreAutoConfig"), on); });
  connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] {
    ShowRules();
    EnableDisableOption();
  });
  // itemChanged also reports a changed check mark. Only a text that differs from the name kept
  // under UserRole + 1 counts as a rename, so ticking a set named Movie does not call RenameSet.
  connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
    const QString old = row->data(0, Qt::UserRole + 1).toString();
    if (!FFilling && row->text(0) != old) RenameSet(row, row->text(0));
  });
  connect(Button55, &QPushButton::clicked, this, [this] { NewSet(false); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { NewSet(true); });
  connect(Button56, &QPushButton::clicked, this, [this] {
    if (QTreeWidgetItem* row = ListView1->currentItem()) ListView1->editItem(row, 0);
  });
  connect(Button57, &QPushButton::clicked, this, [this] { DeleteSet(); });
  connect(Button103, &QPushButton::clicked, this, [this] { MoveSet(-1); });
  connect(Button104, &QPushButton::clicked, this, [this] { MoveSet(1); });
  connect(Button102, &QPushButton::clicked, this, [] { ShowMessageBox(CfgConfigInfoMsg, QString(), MB_OK); });
  connect(TntButton2, &QPushButton::clicked, this, [] { ShowMessageBox(CfgConfigSelectFCCMsg[0], QString(), MB_OK); });
  FormCreate();
}

QString TConfigSetupRestoreForm::SetKey(const QString& name) const { return OptionSetKeyPath(name); }

// Compares with the kept names, not the visible text, because a row being renamed already shows
// its new text. Case is ignored: movie clashes with Movie.
bool TConfigSetupRestoreForm::NameTaken(const QString& name, const QTreeWidgetItem* except) const {
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (row == except) continue;
    if (row->data(0, Qt::UserRole + 1).toString().compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void TConfigSetupRestoreForm::LoadOption() {
  {
    TStoreKeyBlock identity(IdentityKeyPath(), true);
    if (identity.Open()) {
      TntCheckBox2->setChecked(ReadOptionBool(QStringLiteral("RestoreAutoConfig"), false));
      TntCheckBox5->setChecked(ReadOptionBool(QStringLiteral("StartBasicConfig"), false));
    }
  }
  FillSetList();
  EnableDisableOption();
}

// Rebuilds the tree from the stored list. When the list cannot be read the old rows stay;
// otherwise clear deletes the old items, so a caller must find its row again by name.
void TConfigSetupRestoreForm::FillSetList() {
  std::vector<TOptionSetEntry> rows;
  if (!ReadOptionSetList(rows, false)) return;
  ++FFilling;
  // The blocker lasts to the end of the method, so setCurrentItem does not reach the connected
  // handler and ShowRules has to be called directly.
  const QSignalBlocker quiet(ListView1);
  ListView1->clear();
  QTreeWidgetItem* remembered = nullptr;
  QTreeWidgetItem* last = nullptr;
  for (const TOptionSetEntry& r : rows) {
    auto* item = new QTreeWidgetItem(ListView1, {r.name});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, r.selected ? Qt::Checked : Qt::Unchecked);
    item->setData(0, Qt::UserRole, r.order);
    // The name is kept apart from the text, because the user can edit the text while the store
    // still knows the set by its old name until RenameSet has moved it.
    item->setData(0, Qt::UserRole + 1, r.name);
    if (r.name == SelectedOptionSet) remembered = item;
    last = item;
  }
  --FFilling;
  // Prefers the active set, else the last row; with no sets both pointers are null and nothing is
  // current.
  ListView1->setCurrentItem(remembered ? remembered : last);
  ShowRules();
}

// Writes each row's position into the unnamed value of its set, from 0 upwards. After the middle
// one of three sets is deleted, the remaining 0 and 2 become 0 and 1.
void TConfigSetupRestoreForm::RenumberSets() {
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    TStoreKeyBlock set(SetKey(ListView1->topLevelItem(i)->data(0, Qt::UserRole + 1).toString()), false);
    if (set.Open()) SettingsStore->WriteInteger(QString(), i);
  }
}

void TConfigSetupRestoreForm::EnableDisableOption() {
  const bool on = ListView1->currentItem() != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{TntCheckBox1, TntCheckBox3, CheckBox1, Edit12, Button102, CheckBox2, SpinEdit30,
                                                    SpinEdit31, ComboBox26, ComboBox27, CheckBox3, Edit1, TntButton2, TntCheckBox4,
                                                    SpinEdit1})
    w->setEnabled(on);
  // The two headings are locals of the constructor, so they are found by object name, which must
  // stay the same in both places.
  for (const char* label : {"TntLabel1", "TntLabel2"})
    if (QWidget* l = findChild<QWidget*>(QString::fromLatin1(label))) l->setEnabled(on);
}

// Fills the rule controls of the chosen set without writing anything back.
void TConfigSetupRestoreForm::ShowRules() {
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row) return;
  // Setting the controls below fires change signals. With FFilling raised WriteRules returns
  // early; otherwise the first changed text would write the controls not yet filled, still showing
  // the previous set, into this one.
  ++FFilling;
  {
    TStoreKeyBlock set(SetKey(row->data(0, Qt::UserRole + 1).toString()), true);
    auto flag = [](const char* name) { return ReadOptionBool(QString::fromLatin1(name), false); };
    auto number = [](const char* name, int def) { return ReadOptionInteger(QString::fromLatin1(name), def); };
    auto text = [](const char* name) { return ReadOptionString(QString::fromLatin1(name), QString()); };
    TntCheckBox1->setChecked(flag("__ReOpenOptionSelect"));
    TntCheckBox3->setChecked(flag("__CopyThenSelect"));
    CheckBox1->setChecked(flag("__BeforeOptionRestore"));
    Edit12->setText(text("__BeforeOptionString"));
    CheckBox2->setChecked(flag("__AfterOptionRestore"));
    SpinEdit30->setValue(number("__AfterOptionWidth", 320));
    SpinEdit31->setValue(number("__AfterOptionHeight", 240));
    // Both lists have two entries, so a stored 5 becomes 1 and a stored -1 becomes 0; an index
    // outside the list would leave the box blank.
    ComboBox26->setCurrentIndex(std::clamp(number("__AfterOptionLogic", 0), 0, 1));
    ComboBox27->setCurrentIndex(std::clamp(number("__AfterOptionCondi", 0), 0, 1));
    CheckBox3->setChecked(flag("__AfterOptionUseFCC"));
    Edit1->setText(text("__AfterOptionFCCStr"));
    TntCheckBox4->setChecked(flag("__AfterOptionUseFPS"));
    SpinEdit1->setValue(number("__AfterOptionFPSStr", 40));
  }
  --FFilling;
}

// Stores all rule controls whenever one of them changes, under the kept name of the current row.
// It does nothing without a row, during a fill, or when the key does not open.
void TConfigSetupRestoreForm::WriteRules() {
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row || FFilling) return;
  TStoreKeyBlock set(SetKey(row->data(0, Qt::UserRole + 1).toString()), true);
  if (!set.Open()) return;
  SettingsStore->WriteBool(QStringLiteral("__ReOpenOptionSelect"), TntCheckBox1->isChecked());
  SettingsStore->WriteBool(QStringLiteral("__CopyThenSelect"), TntCheckBox3->isChecked());
  SettingsStore->WriteBool(QStringLiteral("__BeforeOptionRestore"), CheckBox1->isChecked());
  SettingsStore->WriteString(QStringLiteral("__BeforeOptionString"), Edit12->text());
  SettingsStore->WriteBool(QStringLiteral("__AfterOptionRestore"), CheckBox2->isChecked());
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionWidth"), SpinEdit30->value());
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionHeight"), SpinEdit31->value());
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionLogic"), ComboBox26->currentIndex());
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionCondi"), ComboBox27->currentIndex());
  SettingsStore->WriteBool(QStringLiteral("__AfterOptionUseFCC"), CheckBox3->isChecked());
  SettingsStore->WriteString(QStringLiteral("__AfterOptionFCCStr"), Edit1->text());
  SettingsStore->WriteBool(QStringLiteral("__AfterOptionUseFPS"), TntCheckBox4->isChecked());
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionFPSStr"), SpinEdit1->value());
}

// Asks for a name and creates a set, with fromCurrent as a copy of what FDstRegKey holds.
// Cancelling or entering only blanks creates nothing. The name is trimmed before the duplicate
// test, so a trailing blank does not make it a different name.
void TConfigSetupRestoreForm::NewSet(bool fromCurrent) {
  QString name;
  if (!StrInputQuery(this, CfgInputConfigNameMsg, ConfigInputName, name) || name.trimmed().isEmpty()) {
    EnableDisableOption();
    return;
  }
  name = name.trimmed();
  if (NameTaken(name, nullptr)) {
    ShowMessageBox(CfgConfigNameExistMsg, QString(), MB_OK);
    return;
  }
  // A copy of the current values takes none of the "__" rules and flags.
  if (fromCurrent && SettingsStore) CopyRegistryKey(*SettingsStore.get(), *SettingsStore.get(), FDstRegKey, SetKey(name));
  {
    // The new set is not in the tree yet, so the row count is its position: with rows 0 to 2 it
    // gets 3. Writing it after the copy means nothing copied can replace it.
    TStoreKeyBlock set(SetKey(name), true);
    if (set.Open()) SettingsStore->WriteInteger(QString(), ListView1->topLevelItemCount());
  }
  FillSetList();
  RefreshSelector();
  EnableDisableOption();
}

// Renames a set in the store, in its row and, if it is in use, in the variables that point to it.
// A blank name, a taken one or one with a backslash, which separates keys in a path, is refused
// and the old text comes back.
void TConfigSetupRestoreForm::RenameSet(QTreeWidgetItem* row, const QString& newName) {
  const QString old = row->data(0, Qt::UserRole + 1).toString();
  const QString name = newName.trimmed();
  if (name.isEmpty() || NameTaken(name, nullptr) || name.contains(u'\\')) {
    const QSignalBlocker quiet(ListView1);
    row->setText(0, old);
    return;
  }
  {
    TStoreKeyBlock list(ListKey(), false);
    if (!list.Open()) return;
    SettingsStore->MoveKey(old, name, true);
  }
  {
    // Text and kept name change together, the text in its trimmed form. With signals on, setText
    // could fire itemChanged while the kept name is still the old one and start the rename again.
    const QSignalBlocker quiet(ListView1);
    row->setText(0, name);
    row->setData(0, Qt::UserRole + 1, name);
  }
  // The active set keeps being the active one under its new name.
  if (SelectedOptionSet == old) {
    SelectedOptionSet = name;
    OptionAreaKey = QStringLiteral("OptionList\\") + name;
  }
  // The form's source and target paths may point to the renamed set; left alone they would name a
  // key that has moved.
  if (FSrcRegKey == SetKey(old)) FSrcRegKey = SetKey(name);
  if (FDstRegKey == SetKey(old)) FDstRegKey = SetKey(name);
  RefreshSelector();
}

void TConfigSetupRestoreForm::DeleteSet() {
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row) return;
  // Copied out first, because the row is deleted while the name is still needed to tell whether
  // the active set has gone.
  const QString name = row->data(0, Qt::UserRole + 1).toString();
  {
    TStoreKeyBlock list(ListKey(), false);
    if (!list.Open()) return;
    SettingsStore->DeleteKey(SetKey(name));
  }
  delete row;
  if (SelectedOptionSet == name) {
    // The area key is switched before LoadAllOptions, so the reload runs with the basic area
    // selected. The form's own paths then follow to the same area.
    OptionAreaKey = QStringLiteral("OptionArea");
    SelectedOptionSet = QStringLiteral("_*_");
    LoadAllOptions();
    FSrcRegKey = FDstRegKey = IdentityKeyPath() + QStringLiteral("\\OptionArea");
  }
  RenumberSets();
  FillSetList();
  RefreshSelector();
  EnableDisableOption();
}

// Swaps the current row with its neighbour, offset -1 for up and 1 for down. At either end nothing
// happens: up from row 0 gives -1 and returns.
void TConfigSetupRestoreForm::MoveSet(int offset) {
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row) return;
  const int at = ListView1->indexOfTopLevelItem(row), to = at + offset;
  if (to < 0 || to >= ListView1->topLevelItemCount()) return;
  const QString name = row->data(0, Qt::UserRole + 1).toString();
  {
    // Taking the current row out changes the current item; unblocked, that would load another
    // set's rules in the middle of the move.
    const QSignalBlocker quiet(ListView1);
    ListView1->takeTopLevelItem(at);
    ListView1->insertTopLevelItem(to, row);
  }
  RenumberSets();
  FillSetList();
  // FillSetList has deleted row and selected the active set or the last one, so the moved set is
  // found again by name and made current, ready to be moved further.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    if (ListView1->topLevelItem(i)->data(0, Qt::UserRole + 1).toString() == name) ListView1->setCurrentItem(ListView1->topLevelItem(i));
  RefreshSelector();
}

// Stores the page-wide flags and the check marks; rule edits are already in the store through
// WriteRules.
void TConfigSetupRestoreForm::SaveOption() {
  {
    TStoreKeyBlock identity(IdentityKeyPath(), true);
    if (identity.Open()) {
      SettingsStore->WriteBool(QStringLiteral("RestoreAutoConfig"), TntCheckBox2->isChecked());
      SettingsStore->WriteBool(QStringLiteral("StartBasicConfig"), TntCheckBox5->isChecked());
    }
  }
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ListView1->topLevelItem(i);
    TStoreKeyBlock set(SetKey(row->data(0, Qt::UserRole + 1).toString()), false);
    if (set.Open()) SettingsStore->WriteBool(QStringLiteral("__ConfigListSelected"), row->checkState(0) == Qt::Checked);
  }
}

void RegisterConfigSetupRestoreForm() {
  RegisterConfigPage(55, [](QWidget* owner, TConfigHost* host) { return new TConfigSetupRestoreForm(owner, host); });
}
