/*
 * Builds the page that edits menu shortcuts, remote button bindings and global hot keys, and
 * carries each edit to where it is kept. Selecting a tree node runs ShowNode, which fills the two
 * editors; their change handlers write to the menu item and to the key map sections named by
 * CurrentKeyName and CurrentRemoteKeyName, then PaintNode recolours the node. Switching presets
 * changes those two shared names first and then calls RefreshKeyData, which rebuilds the tree from
 * the new set. The global hot keys take another path: they live as rows of TntListView1 until
 * SaveOption writes them to the settings store.
 */
#include "options/pages/ConfigKeyForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/HotKeyEdit.h"
#include "options/pages/GlbHotkeyAddForm.h"
#include "options/pages/KeyMenuTree.h"
#include "options/pages/PageControls.h"
#include "platform/vcl/IniFiles.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"

namespace {

constexpr int ProgramAssignedTag = -19999;  // items below carry shortcuts the program gives them
const QString HotkeyListKey = QStringLiteral("GlobalHotkeyList");
const QString WinLircPage = QStringLiteral("https://www.lirc.org/");
const QString UIcePage = QStringLiteral("https://www.google.com/search?q=uICE+remote+control+server");

// QLabel does not open links by itself, so the linkActivated handler does it. Both placeholders
// are filled by one arg call, so a percent sequence inside the URL would not be taken for the
// second placeholder.
QLabel* Link(QWidget* parent, const char* name, const QString& text, const QString& url) {
  auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::RichText);
  QObject::connect(l, &QLabel::linkActivated, l, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
  return l;
}

}  // namespace

TConfigKeyForm::TConfigKeyForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigKeyForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("단축키 설정"));
  {
    QWidget* t = MainTabSheet;
    auto* h = new QHBoxLayout(t);
    TreeView5 = new QTreeWidget(t);
    TreeView5->setObjectName(QStringLiteral("TreeView5"));
    TreeView5->setHeaderHidden(true);
    h->addWidget(TreeView5, 1);
    auto* side = new QVBoxLayout;
    h->addLayout(side);
    auto* form = new QFormLayout;
    side->addLayout(form);
    HotKey1 = new THotKeyEdit(t, "HotKey1");
    form->addRow(PageLabel(t, "Label_HotKey1", u"키:"), HotKey1);
    Button70 = PageButton(t, "Button70", u"전체 기본 값");
    Button69 = PageButton(t, "Button69", u"선택 항목 기본 값");
    side->addWidget(Button70);
    side->addWidget(Button69);
    auto* presets = new QFormLayout;
    side->addLayout(presets);
    ComboBox4 = new QComboBox(t);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    presets->addRow(PageLabel(t, "Label_ComboBox4", u"프리셋:"), ComboBox4);
    auto* presetButtons = new QHBoxLayout;
    Button6 = PageButton(t, "Button6", u"만들기");
    Button7 = PageButton(t, "Button7", u"삭제");
    presetButtons->addWidget(Button6);
    presetButtons->addWidget(Button7);
    side->addLayout(presetButtons);
    auto* remote = new QFormLayout;
    side->addLayout(remote);
    Edit11 = PageEdit(t, "Edit11");
    remote->addRow(PageLabel(t, "Label_Edit11", u"Remote 명령:"), Edit11);
    auto* receivers = new QGridLayout;
    side->addLayout(receivers);
    CheckBox199 = new QCheckBox(t);
    CheckBox199->setObjectName(QStringLiteral("CheckBox199"));
    Label242 = Link(t, "Label242", QStringLiteral("WinLIRC:"), WinLircPage);
    Edit9 = PageEdit(t, "Edit9");
    CheckBox205 = new QCheckBox(t);
    CheckBox205->setObjectName(QStringLiteral("CheckBox205"));
    Label243 = Link(t, "Label243", QStringLiteral("uICE:"), UIcePage);
    Edit10 = PageEdit(t, "Edit10");
    receivers->addWidget(CheckBox199, 0, 0);
    receivers->addWidget(Label242, 0, 1);
    receivers->addWidget(Edit9, 0, 2);
    receivers->addWidget(CheckBox205, 1, 0);
    receivers->addWidget(Label243, 1, 1);
    receivers->addWidget(Edit10, 1, 2);
    auto* help = new QLabel(QStringLiteral("모든 메뉴의 단축키를 바꿀 수 있는 것은 아닙니다. 하위 메뉴가 있는 메뉴의 단축키는 그 메뉴를 "
                                           "띄웁니다. Backspace 키로 단축키를 지웁니다."),
                            t);
    help->setObjectName(QStringLiteral("Label_Help"));
    help->setWordWrap(true);
    side->addWidget(help);
    side->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"전역 단축키");
    auto* v = new QVBoxLayout(t);
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"전역 단축키를 사용합니다.");
    TntListView1 = new QTreeWidget(t);
    TntListView1->setObjectName(QStringLiteral("TntListView1"));
    TntListView1->setColumnCount(3);
    TntListView1->setHeaderLabels({QStringLiteral("메뉴명"), QStringLiteral("단축키"), QString()});
    TntListView1->setColumnWidth(0, 200);
    TntListView1->setColumnWidth(1, 120);
    TntListView1->setRootIsDecorated(false);
    v->addWidget(TntListView1, 1);
    auto* row = new QHBoxLayout;
    QLabel* keyLabel = PageLabel(t, "Label_HotKey2", u"단축키:");
    HotKey2 = new THotKeyEdit(t, "HotKey2");
    TntButton1 = PageButton(t, "TntButton1", u"추가");
    TntButton2 = PageButton(t, "TntButton2", u"삭제");
    row->addWidget(keyLabel);
    row->addWidget(HotKey2, 1);
    row->addWidget(TntButton1);
    row->addWidget(TntButton2);
    v->addLayout(row);
  }

  // These rows tie setting names to widgets, and LoadOption and SaveOption reach the widgets
  // through them. The shortcut tree, the presets and the hot key list have no row here and are
  // handled by their own methods.
  FRows.Text(QStringLiteral("WinLIRCUrl"), Edit9, QStringLiteral("127.0.0.1:8765"));
  FRows.Check(QStringLiteral("UseWinLIRC"), CheckBox199, false);
  FRows.Text(QStringLiteral("uICEUrl"), Edit10, QStringLiteral("127.0.0.1:1234"));
  FRows.Check(QStringLiteral("UseuICE"), CheckBox205, false);
  FRows.Check(QStringLiteral("UseGlobalHotkey"), TntCheckBox1, A::InMemory);

  connect(TreeView5, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { ShowNode(node); });
  // Clicking an item moves the focus to the key editor, so the next key pressed becomes its
  // shortcut. The editor is disabled for items ShowNode finds not editable, and the focus then
  // stays in the tree.
  connect(TreeView5, &QTreeWidget::itemClicked, this, [this] {
    if (HotKey1->isEnabled()) HotKey1->setFocus();
  });
  HotKey1->Changed = [this] { AssignKey(); };
  // textChanged also fires for setText, which is how a captured remote button gets stored.
  // Clearing the edit writes an empty string, which PaintNode reads as not bound.
  connect(Edit11, &QLineEdit::textChanged, this, [this](const QString& button) {
    TMenuItem* item = Selected();
    TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr;
    if (!item || !keys) return;
    keys->WriteString(RemoteSection(), item->Name, button);
    PaintNode(TreeView5->currentItem());
  });
  // Deletes the item's entry from the key map instead of storing the default as a value. ShowNode
  // then refreshes the editor and the node colour. The remote binding stays, since it lives in a
  // different section.
  connect(Button69, &QPushButton::clicked, this, [this] {
    TMenuItem* item = Selected();
    if (!item || !FHost) return;
    item->ShortCut = FHost->DefaultShortCutOf(item);
    if (TCustomIniFile* keys = FHost->KeyMap()) keys->DeleteKey(CurrentKeyName, item->Name);
    FHost->ShortCutsChanged();
    ShowNode(TreeView5->currentItem());
  });
  connect(Button70, &QPushButton::clicked, this, [this] {
    TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr;
    if (!keys) return;
    // Erasing takes the section itself away, so the placeholder entry "_" is written to bring it
    // back. Without it a named preset would drop out of the list that FillKeyPresetList builds
    // from section names.
    keys->EraseSection(CurrentKeyName);
    keys->WriteString(CurrentKeyName, QStringLiteral("_"), QString());
    RefreshKeyData();
  });
  // activated is emitted only for a choice made by the user, so the setCurrentIndex calls in
  // FillKeyPresetList and DeletePreset do not come back into ChoosePreset.
  connect(ComboBox4, qOverload<int>(&QComboBox::activated), this, [this](int index) { ChoosePreset(index); });
  connect(Button6, &QPushButton::clicked, this, [this] { NewPreset(); });
  connect(Button7, &QPushButton::clicked, this, [this] { DeletePreset(); });
  // The init captures copy the structured bindings into the lambda; before C++20 such names cannot
  // be captured directly.
  for (auto [box, edit, winLirc] : {std::tuple{CheckBox199, Edit9, true}, std::tuple{CheckBox205, Edit10, false}})
    connect(box, &QCheckBox::toggled, this, [this, edit = edit, winLirc = winLirc](bool on) {
      // toggled fires for program changes too, so the FIsLoading test keeps a box set during
      // loading from switching the receiver.
      if (!FIsLoading && FHost) FHost->SwitchRemote(winLirc, on, edit->text());
    });
  connect(TntButton1, &QPushButton::clicked, this, [this] { AddHotkeyRow(); });
  // Deleting a tree item also removes it from its widget, and deleting null does nothing, so no
  // selection check is needed. The stored list changes when the page saves.
  connect(TntButton2, &QPushButton::clicked, this, [this] { delete TntListView1->currentItem(); });
  connect(TntListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
    if (!row) return;
    // The callback is taken out while the editor is filled, so showing a row's key cannot be
    // mistaken for a key typed by the user and sent through HotkeyChanged.
    auto changed = std::move(HotKey2->Changed);
    HotKey2->SetHotKey(HotKeyOfText(row->text(1)));
    HotKey2->Changed = std::move(changed);
  });
  HotKey2->Changed = [this] { HotkeyChanged(); };
  // Stays last, after the widgets, rows and handlers are in place.
  FormCreate();
}

TConfigKeyForm::~TConfigKeyForm() {
  // The capture lambda holds this, so it must not outlive the form. FShowing is still true if the
  // form is destroyed without a hide event.
  if (FShowing && FHost) FHost->SetRemoteCapture({});
}

QString TConfigKeyForm::RemoteSection() const { return CurrentRemoteKeyName; }

TMenuItem* TConfigKeyForm::Selected() const { return NodeItem(TreeView5->currentItem()); }

void TConfigKeyForm::showEvent(QShowEvent* event) {
  FillKeyPresetList();
  // The tree is built on the first show and kept afterwards; later rebuilds come through
  // RefreshKeyData. The preset list is refilled on each show.
  if (TreeView5->topLevelItemCount() == 0) BuildTree();
  // A remote button pressed while the page shows is bound, not run.
  if (FHost)
    FHost->SetRemoteCapture([this](const QString& button) {
      // Nothing is written here: the text change triggers the Edit11 handler, which stores the
      // button for the selected item. With no item selected the button name is just displayed.
      Edit11->setText(button);
      return true;
    });
  FShowing = true;
  TBaseConfigForm::showEvent(event);
}

void TConfigKeyForm::hideEvent(QHideEvent* event) {
  if (FShowing && FHost) FHost->SetRemoteCapture({});
  FShowing = false;
  TBaseConfigForm::hideEvent(event);
}

void TConfigKeyForm::BuildTree() {
  // Blocks currentItemChanged while nodes are destroyed and added, so ShowNode does not run on a
  // half-built tree. The editors are therefore not updated, and RefreshKeyData clears them itself.
  const QSignalBlocker quiet(TreeView5);
  TreeView5->clear();
  if (!FHost) return;
  AddMenuNodes(TreeView5, nullptr, FHost->MainMenuRoot(), FHost->ComponentItem(QStringLiteral("RestoreMenu")));
  for (QTreeWidgetItemIterator it(TreeView5); *it; ++it) PaintNode(*it);
}

// Walks the whole tree comparing item pointers, and returns null for an item that has no node,
// which AssignKey allows for.
QTreeWidgetItem* TConfigKeyForm::NodeOf(const TMenuItem* item) const {
  for (QTreeWidgetItemIterator it(TreeView5); *it; ++it)
    if (NodeItem(*it) == item) return *it;
  return nullptr;
}

// Bound to a remote button: purple; a shortcut other than its default: red and bold.
void TConfigKeyForm::PaintNode(QTreeWidgetItem* node) {
  TMenuItem* item = NodeItem(node);
  if (!item) return;
  node->setText(0, MenuNodeText(item));
  TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr;
  // An empty string and a missing entry both count as not bound.
  const bool remote = keys && !keys->ReadString(RemoteSection(), item->Name, QString()).isEmpty();
  const bool changed = FHost && item->ShortCut != FHost->DefaultShortCutOf(item);
  QFont font = node->font(0);
  // The remote colour wins: an item with both a remote button and a changed shortcut is purple and
  // not bold. Font and colour are set on each call, so a node that returns to its default loses
  // its earlier marking.
  font.setBold(changed && !remote);
  node->setFont(0, font);
  if (remote) node->setForeground(0, QColor(0x80, 0x00, 0x80));
  else if (changed) node->setForeground(0, Qt::red);
  else node->setData(0, Qt::ForegroundRole, QVariant());
}

// Also accepts null, which empties both editors and disables the key editor.
void TConfigKeyForm::ShowNode(QTreeWidgetItem* node) {
  TMenuItem* item = NodeItem(node);
  // Taken out for the time of SetHotKey, so displaying a shortcut cannot run AssignKey and raise
  // its conflict question.
  auto changed = std::move(HotKey1->Changed);
  HotKey1->SetHotKey(item ? item->ShortCut : 0);
  HotKey1->Changed = std::move(changed);
  // The limit itself is editable: a tag of -19999 passes and -20000 does not. AssignKey repeats
  // the same test.
  HotKey1->setEnabled(item && item->Tag >= ProgramAssignedTag);
  // Without the blocker the textChanged handler would write to the key map merely because another
  // item was selected.
  const QSignalBlocker quiet(Edit11);
  TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr;
  Edit11->setText(item && keys ? keys->ReadString(RemoteSection(), item->Name, QString()) : QString());
  if (node) PaintNode(node);
}

// Moves a shortcut to the selected item. If Ctrl+O belongs to item A and the user confirms it for
// B, A gets an empty entry and ShortCut 0, then B gets "Ctrl+O". Menu item and key map are changed
// together so that they agree.
void TConfigKeyForm::AssignKey() {
  TMenuItem* item = Selected();
  TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr;
  if (!item || !keys || item->Tag < ProgramAssignedTag) return;
  const TShortCut key = HotKey1->HotKey();
  TMenuItem* holder = FindMenuItemByShortCut(FHost->MainMenuRoot(), key);
  if (holder && holder != item) {
    const QString question = u'"' + MenuItemPath(holder) + QStringLiteral("\"\r\r") + HotkeyISExistIgnore;
    if (MessageBoxW(nullptr, question, WarningString, MB_YESNO | MB_ICONWARNING) != IDYES) {
      // On refusal the editor still holds the rejected key, so the item's unchanged shortcut is
      // put back.
      ShowNode(TreeView5->currentItem());
      return;
    }
    // An empty value is stored instead of deleting the entry, because a deleted entry is how
    // Button69 marks a return to the default.
    keys->WriteString(CurrentKeyName, holder->Name, QString());
    holder->ShortCut = 0;
    if (QTreeWidgetItem* node = NodeOf(holder)) PaintNode(node);
  }
  item->ShortCut = key;
  keys->WriteString(CurrentKeyName, item->Name, ShortCutToText(key));
  PaintNode(TreeView5->currentItem());
  FHost->ShortCutsChanged();
}

void TConfigKeyForm::FillKeyPresetList() {
  ComboBox4->clear();
  ComboBox4->addItem(KeyDefaultName);
  if (TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr) {
    QStringList sections;
    keys->ReadSections(sections);
    // Presets are the sections whose name starts with an asterisk: "*Game" is listed as "Game".
    // Its remote section, "GameZuvRemoteKey", has no asterisk and is left out.
    for (const QString& section : sections)
      if (section.startsWith(u'*')) ComboBox4->addItem(section.mid(1));
  }
  // The asterisk test below matters because "ZuvKey" without its first character is "uvKey", which
  // could match a preset of that name. A name that is not found gives -1 and falls back to entry
  // 0.
  const int current = ComboBox4->findText(CurrentKeyName.mid(1));
  ComboBox4->setCurrentIndex(CurrentKeyName.startsWith(u'*') && current > 0 ? current : 0);
}

// Expects CurrentKeyName and CurrentRemoteKeyName to be set already. The host is reset before the
// tree is built so that PaintNode works on the new shortcuts, and ShowNode(nullptr) clears what
// the editors showed of the old selection.
void TConfigKeyForm::RefreshKeyData() {
  if (FHost) FHost->ResetKeyData();
  BuildTree();
  ShowNode(nullptr);
}

void TConfigKeyForm::ChoosePreset(int index) {
  if (index <= 0) {
    CurrentKeyName = QStringLiteral("ZuvKey");
    CurrentRemoteKeyName = QStringLiteral("ZuvRemoteKey");
  } else {
    // Both names must change together, or shortcuts and remote buttons would come from different
    // sets. For "Game" they become "*Game" and "GameZuvRemoteKey".
    CurrentKeyName = u'*' + ComboBox4->itemText(index);
    CurrentRemoteKeyName = ComboBox4->itemText(index) + QStringLiteral("ZuvRemoteKey");
  }
  RefreshKeyData();
}

// An empty name or a cancelled dialog changes nothing. A name already in use switches to that set
// and keeps its entries, since nothing is erased. The names are set before FillKeyPresetList so
// that it selects the new entry.
void TConfigKeyForm::NewPreset() {
  QString name;
  if (!StrInputQuery(this, KeyInputNameMsg, ConfigInputName, name) || name.isEmpty()) return;
  CurrentKeyName = u'*' + name;
  CurrentRemoteKeyName = name + QStringLiteral("ZuvRemoteKey");
  if (TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr) keys->WriteString(CurrentKeyName, QStringLiteral("_"), QString());
  FillKeyPresetList();
  RefreshKeyData();
}

void TConfigKeyForm::DeletePreset() {
  if (TCustomIniFile* keys = FHost ? FHost->KeyMap() : nullptr) {
    // The sections are erased while the shared names still point at them; ChoosePreset(0) then
    // moves the names to the default set. The list is refilled last, when the erased section is
    // gone.
    keys->EraseSection(CurrentKeyName);
    keys->EraseSection(CurrentRemoteKeyName);
  }
  ComboBox4->setCurrentIndex(0);
  ChoosePreset(0);
  FillKeyPresetList();
}

void TConfigKeyForm::LoadHotkeyList() {
  TntListView1->clear();
  if (!FHost) return;
  // Column 2 keeps the component name that SaveOption uses as the value name, and the user role
  // keeps the item pointer. A name without a component gets no row. The caption is copied before
  // its ampersands are removed, so the menu item's own text is untouched.
  for (const auto& [name, code] : FHost->GlobalHotkeys()) {
    TMenuItem* item = FHost->ComponentItem(name);
    if (!item) continue;
    auto* row = new QTreeWidgetItem(TntListView1, {QString(item->Caption).remove(u'&'), HotKeyText(code), name});
    row->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
  }
}

void TConfigKeyForm::AddHotkeyRow() {
  TGlbHotkeyAddForm chooser(this, FHost);
  if (!chooser.Execute()) return;
  TMenuItem* item = chooser.ChosenItem();
  if (!item) return;
  auto* row = new QTreeWidgetItem(TntListView1, {QString(item->Caption).remove(u'&'), QString(), item->Name});
  row->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(item)));
  // Making the row current loads its empty shortcut into HotKey2, and the focus then lets the next
  // key pressed go to this row.
  TntListView1->setCurrentItem(row);
  HotKey2->setFocus();
}

// A key another program holds is refused; the two keys the shortcut text cannot name are shown.
void TConfigKeyForm::HotkeyChanged() {
  QTreeWidgetItem* row = TntListView1->currentItem();
  if (!row || !row->data(0, Qt::UserRole).value<quintptr>()) return;
  const TShortCut key = HotKey2->HotKey();
  // A refused key leaves the row with its earlier shortcut text.
  if (FHost && !FHost->GlobalHotkeyFree(key)) {
    MessageBoxW(nullptr, GlobalHotkeyISExist, QString(), MB_OK);
    return;
  }
  const QString text = HotKeyText(key);
  // This text is the only place the row keeps its shortcut; SaveOption turns it back into a code
  // with HotKeyOfText.
  row->setText(1, text);
  // The low byte is the key code and the modifiers sit above it, so 0x40BF gives 0xBF and the test
  // matches with or without modifiers.
  const unsigned vk = key & 0xFF;
  if (vk == 0xBF || vk == 0x6F) MessageBoxW(nullptr, text, QString(), MB_OK);
}

void TConfigKeyForm::LoadOption() {
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    // An exception while loading is swallowed, so the hot key list below is still filled; it comes
    // from the host and not from this key.
    if (key.Open()) FRows.Load();
  } catch (...) {
  }
  LoadHotkeyList();
}

void TConfigKeyForm::SaveOption() {
  {
    TStoreKeyBlock key(FDstRegKey, true);
    // If the target key cannot be opened the whole save stops here, including the key map and the
    // global hot keys.
    if (!key.Open()) return;
    FRows.Save();
    // The old list is dropped as a whole, because rewriting the present rows alone would leave the
    // entries of removed rows behind.
    if (SettingsStore->KeyExists(HotkeyListKey)) SettingsStore->DeleteKey(HotkeyListKey);
  }
  {
    TStoreKeyBlock list(FDstRegKey + u'\\' + HotkeyListKey, true);
    if (list.Open())
      for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = TntListView1->topLevelItem(i);
        const auto* item = reinterpret_cast<const TMenuItem*>(row->data(0, Qt::UserRole).value<quintptr>());
        if (!item) continue;
        const QString name = row->text(2).isEmpty() ? item->Name : row->text(2);
        SettingsStore->WriteInteger(name, HotKeyOfText(row->text(1)));
      }
  }
  if (!FHost) return;
  // Runs after the list has been written and its key block has gone out of scope.
  FHost->ApplyGlobalHotkeys();
  FHost->SaveKeyMap();
  FHost->MenuRebuildPending();
}

void RegisterConfigKeyForm() {
  RegisterConfigPage(5, [](QWidget* owner, TConfigHost* host) { return new TConfigKeyForm(owner, host); });
}
