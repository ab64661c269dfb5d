/*
 * Edits the list of file extensions that open with the player and carries it into the system. On
 * the first show the tree is filled from the stored list, or from built-in defaults if that is
 * empty; buttons then change rows, and FFileAssChanged remembers that something is pending. Apply
 * writes the associations, replaces the stored list and reads the check marks back from the
 * system. SaveOption runs Apply only when the flag is set, then saves the plain option rows.
 * Deleting, renaming and restoring act on the system at once, without waiting for Apply.
 */
#include "options/pages/ConfigAssociateForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/startup/Bootstrap.h"
#include "integration/DesktopAssociation.h"
#include "integration/FileAssociation.h"
#include "options/ConfigPages.h"
#include "options/IconDialog.h"
#include "options/pages/AssociationIcons.h"
#include "options/pages/AssociationTables.h"
#include "options/pages/PageControls.h"
#include "controls/dialogs/BrFolder.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/Program.h"
#include "platform/win32/registry/Registry.h"

namespace {

// Both roles sit on column 0 of a row and hold the icon that Apply writes and ChangeIcon edits.
// The row's picture is only drawn from them, so the three must be changed together.
constexpr int IconIndexRole = Qt::UserRole;
constexpr int IconFileRole = Qt::UserRole + 1;
const QString FileAssList = QStringLiteral("FileAssList");

// The built-in icon library lies inside the program.
QString IconLibrary() { return GetProgramFileName(); }

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption) {
  QPushButton* b = PageButton(parent, name, caption);
  layout->addWidget(b);
  return b;
}

// The extension in the case it was entered or listed; callers turn it to lower case before they
// pass it to the association functions.
QString Caption(const QTreeWidgetItem* row) { return row->text(0); }
bool Checked(const QTreeWidgetItem* row) { return row->checkState(0) == Qt::Checked; }

}  // namespace

TConfigAssociateForm::TConfigAssociateForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigAssociateForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("확장자 정의"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* grid = new QGridLayout;
    v->addLayout(grid);
    int line = 0;
    // One grid line for each extension group. LoadOption later goes through the whole of GroupUses
    // and uses each pointer, so that array must have exactly as many places as ExtensionGroups()
    // has entries.
    for (const TExtensionGroup& g : ExtensionGroups()) {
      auto* use = new QCheckBox(QString::fromUtf16(g.UseCaption), t);
      use->setObjectName(QString::fromLatin1(g.UseBox));
      auto* edit = new QLineEdit(t);
      edit->setObjectName(QString::fromLatin1(g.Edit));
      auto* reset = new QPushButton(QStringLiteral("D"), t);
      reset->setObjectName(QString::fromLatin1(g.DefaultButton));
      reset->setFixedWidth(28);
      grid->addWidget(use, line, 0);
      grid->addWidget(edit, line, 1);
      grid->addWidget(reset, line, 2);
      GroupUses[line] = use;
      GroupEdits[line] = edit;
      GroupDefaults[line] = reset;
      const QString listOption = QString::fromLatin1(g.ListOption);
      connect(reset, &QPushButton::clicked, this, [edit, listOption] {
        // The default is fetched at the click. An option whose default is not a string empties the
        // field.
        const TOptionValue list = TOptionRows::DefaultOf(listOption);
        edit->setText(std::holds_alternative<QString>(list) ? std::get<QString>(list) : QString());
      });
      FRows.Text(QString::fromLatin1(g.ListOption), edit, A::InMemory);
      FRows.Check(QString::fromLatin1(g.UseOption), use, A::InMemory);
      ++line;
    }
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"파일 연결");
    auto* v = new QVBoxLayout(t);
    auto* body = new QHBoxLayout;
    v->addLayout(body, 1);
    TntListView1 = new QTreeWidget(t);
    TntListView1->setObjectName(QStringLiteral("TntListView1"));
    TntListView1->setColumnCount(2);
    TntListView1->setHeaderLabels({QStringLiteral("확장자"), QStringLiteral("설명")});
    TntListView1->setRootIsDecorated(false);
    TntListView1->setUniformRowHeights(true);
    TntListView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    body->addWidget(TntListView1, 1);
    auto* side = new QVBoxLayout;
    body->addLayout(side);
    auto* fields = new QFormLayout;
    side->addLayout(fields);
    TntEdit2 = PageEdit(t, "TntEdit2");
    TntEdit3 = PageEdit(t, "TntEdit3");
    fields->addRow(PageLabel(t, "Label_TntEdit2", u"확장자:"), TntEdit2);
    fields->addRow(PageLabel(t, "Label_TntEdit3", u"설명:"), TntEdit3);
    TntButton28 = Button(t, side, "TntButton28", u"추가...");
    TntButton29 = Button(t, side, "TntButton29", u"삭제");
    TntButton31 = Button(t, side, "TntButton31", u"수정");
    TntButton30 = Button(t, side, "TntButton30", u"아이콘 변경...");
    TntButton32 = Button(t, side, "TntButton32", u"기본값으로 복원");
    Button12 = Button(t, side, "Button12", u"전체 선택");
    Button13 = Button(t, side, "Button13", u"전체 해제");
    TntButton1 = Button(t, side, "TntButton1", u"비디오 선택");
    TntButton2 = Button(t, side, "TntButton2", u"오디오 선택");
    Button60 = Button(t, side, "Button60", u"이전으로 복구");
    TntButton33 = Button(t, side, "TntButton33", u"시스템에 반영");
    side->addStretch(1);
    TntCheckBox10 = PageCheckBox(t, v, "TntCheckBox10", u"Folder에 컨텍스트 메뉴 연결하기");
    auto* autorun = new QGroupBox(QStringLiteral("CD-ROM Autorun 설정(XP이상)"), t);
    autorun->setObjectName(QStringLiteral("GroupBox1"));
    auto* ah = new QHBoxLayout(autorun);
    TntCheckBox12 = PageCheckBox(autorun, ah, "TntCheckBox12", u"Video ");
    TntCheckBox13 = PageCheckBox(autorun, ah, "TntCheckBox13", u"Audio ");
    TntCheckBox14 = PageCheckBox(autorun, ah, "TntCheckBox14", u"DVD");
    TntCheckBox15 = PageCheckBox(autorun, ah, "TntCheckBox15", u"Audio CD");
    v->addWidget(autorun);
    TntCheckBox6 = PageCheckBox(t, v, "TntCheckBox6", u"탐색기에서 더블 클릭시 목록 추가");
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet3", u"캡쳐");
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    auto* row = new QHBoxLayout;
    DirectoryEdit1 = new QLineEdit(t);
    DirectoryEdit1->setObjectName(QStringLiteral("DirectoryEdit1"));
    DirectoryButton1 = new QPushButton(QStringLiteral("..."), t);
    DirectoryButton1->setObjectName(QStringLiteral("DirectoryEdit1Button"));
    row->addWidget(DirectoryEdit1, 1);
    row->addWidget(DirectoryButton1);
    auto* l = new QLabel(QStringLiteral("캡처 폴더:"), t);
    l->setObjectName(QStringLiteral("Label_DirectoryEdit1"));
    form->addRow(l, row);
    TntComboBox1 = PageComboBox(t, form, "TntComboBox1", u"캡처 형식:",
                                {u"BMP (저장시 속도가 가장 빠름)", u"JPG (저장시 속도가 중간)", u"PNG (저장시 아주 느림)"});
    v->addStretch(1);
  }

  FRows.Index(QStringLiteral("DirectCaptureFormat"), TntComboBox1, A::InMemory);
  // The folder passes through MakeProgramRelativePath on saving and ExpandProgramPath on loading,
  // so the two calls must stay a pair. GetCaptureFolder() supplies the folder when none is stored.
  FRows.Custom(
      DirectoryEdit1,
      [this] { DirectoryEdit1->setText(ExpandProgramPath(ReadOptionString(QStringLiteral("CaptureFolder"), GetCaptureFolder()))); },
      [this] { SettingsStore->WriteString(QStringLiteral("CaptureFolder"), MakeProgramRelativePath(DirectoryEdit1->text())); });
  FRows.Custom(
      TntCheckBox6, [this] { TntCheckBox6->setChecked(ReadOptionBool(QStringLiteral("IsEnqueueToList"), false)); },
      [this] { SettingsStore->WriteBool(QStringLiteral("IsEnqueueToList"), TntCheckBox6->isChecked()); });
  // Keeps the running program's variable in step with the box. Loading the row also gets here when
  // it changes the tick, because toggled fires for setChecked too.
  connect(TntCheckBox6, &QCheckBox::toggled, this, [](bool on) { IsEnqueueToList = on; });

  connect(DirectoryButton1, &QPushButton::clicked, this, [this] {
    TBrowseFolderDialog browser;
    browser.Title = SelectFolderStr;
    browser.Folder = DirectoryEdit1->text();
    if (browser.Execute(this)) DirectoryEdit1->setText(browser.Folder);
  });
  connect(TntListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
    // The row is null when the list has become empty; the two fields then keep their text. Moving
    // to another row counts as a change too, so a later SaveOption runs Apply.
    if (row) {
      TntEdit2->setText(Caption(row));
      TntEdit3->setText(row->text(1));
    }
    MarkChanged();
  });
  connect(TntListView1, &QTreeWidget::itemChanged, this, [this] { MarkChanged(); });
  // These boxes listen to clicked, not toggled: ShowAssociations sets them with setChecked, which
  // does not fire clicked, so showing the system's state does not mark the page as changed.
  for (QCheckBox* box : {TntCheckBox10, TntCheckBox12, TntCheckBox13, TntCheckBox14, TntCheckBox15})
    connect(box, &QCheckBox::clicked, this, [this] { MarkChanged(); });
  connect(TntButton28, &QPushButton::clicked, this, [this] { AddRow(); });
  connect(TntButton29, &QPushButton::clicked, this, [this] { DeleteRow(); });
  connect(TntButton31, &QPushButton::clicked, this, [this] { ModifyRow(); });
  // The warning is given here and not in ChangeIcon, because AddRow also calls ChangeIcon after it
  // has warned once itself.
  connect(TntButton30, &QPushButton::clicked, this, [this] {
    WarnWithoutRights();
    ChangeIcon(TntListView1->currentItem());
  });
  connect(TntButton32, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  // The two buttons share one handler; check is worked out when the connection is made, true for
  // Button12 and false for Button13.
  for (QPushButton* b : {Button12, Button13})
    connect(b, &QPushButton::clicked, this, [this, check = b == Button12] {
      for (int i = 0; i < TntListView1->topLevelItemCount(); ++i)
        TntListView1->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
      FFileAssChanged = true;
    });
  connect(TntButton1, &QPushButton::clicked, this,
          [this] { CheckExtensions(std::get<QString>(GetNamedOption(QStringLiteral("VideoExtFilterMsg")))); });
  connect(TntButton2, &QPushButton::clicked, this,
          [this] { CheckExtensions(std::get<QString>(GetNamedOption(QStringLiteral("AudioExtFilterMsg")))); });
  connect(Button60, &QPushButton::clicked, this, [this] { RestorePrevious(); });
  connect(TntButton33, &QPushButton::clicked, this, [this] { Apply(); });
  FormCreate();
  // Drops any mark set while the page was being built, so that an untouched page does not run
  // Apply on saving.
  FFileAssChanged = false;
}

// Ignores changes reported while FIsFirst holds, before the user has had a chance to edit.
void TConfigAssociateForm::MarkChanged() {
  if (!FIsFirst) FFileAssChanged = true;
}

void TConfigAssociateForm::showEvent(QShowEvent* event) {
  // Must come before ShowAssociations, which uses the flag when it opens the stored list and asks
  // for the state of extensions. It is tested again on each show, while the list is filled only
  // the first time, so edits survive hiding the page.
  myRegOpenOK = MachineKeyWritable();
  if (FIsFirst) ShowAssociations();
  TBaseConfigForm::showEvent(event);
}

void TConfigAssociateForm::ShowAssociations() {
  // Without the blocker, clearing and filling would run the handlers for the current row and for
  // changed items.
  const QSignalBlocker quiet(TntListView1);
  TntListView1->clear();
  ReadStoredList();
  if (TntListView1->topLevelItemCount() == 0) FillDefaultList();
  const QString program = GetProgramFileName();
  // With the write flag false, these functions change nothing here and serve as queries whose
  // result becomes the tick. Apply calls the same functions with the flag true.
  TntCheckBox10->setChecked(WriteFolderAssociation(false, false, program));
  TntCheckBox12->setChecked(WriteAutoPlayHandler(QStringLiteral("PlayVideoFiles"), QString(), QString(), false, false, program));
  TntCheckBox13->setChecked(WriteAutoPlayHandler(QStringLiteral("PlayMusicFiles"), QString(), QString(), false, false, program));
  TntCheckBox14->setChecked(WriteAutoPlayHandler(QStringLiteral("PlayDVDMovie"), QString(), QString(), false, false, program));
  TntCheckBox15->setChecked(WriteAutoPlayHandler(QStringLiteral("PlayCDAudio"), QString(), QString(), false, false, program));
}

// The list as last applied: values "0", "1", … up to the first missing or empty one. Read-only
// when the program lacks administrator rights.
void TConfigAssociateForm::ReadStoredList() {
  // Captions are gathered first and looked up after the key block has ended. The list holds
  // nothing but captions: description, icon and tick come from ReadFileAssociation. With "0" =
  // AVI, "1" = MKV and no "2", two rows appear. If reading throws, the captions gathered so far
  // are still used.
  QStringList captions;
  try {
    TStoreKeyBlock key(IdentityKeyPath() + u'\\' + FileAssList, myRegOpenOK);
    if (key.Open())
      for (int i = 0;; ++i) {
        QString caption;
        if (!SettingsStore->TryReadString(QString::number(i), caption) || caption.isEmpty()) break;
        captions << caption;
      }
  } catch (...) {
  }
  for (const QString& caption : captions) {
    QString iconFile, description;
    int iconIndex = 0;
    const bool checked = ReadFileAssociation(caption.toLower(), iconFile, description, iconIndex);
    AppendRow(caption, description, iconFile, iconIndex, checked);
  }
}

QTreeWidgetItem* TConfigAssociateForm::AppendRow(const QString& caption, const QString& description, const QString& iconFile,
                                                 int iconIndex, bool checked) {
  // The row is completed before it joins the tree, so setting its tick, data and icon does not
  // fire itemChanged. From addTopLevelItem on the tree owns it, and clear() deletes it. The
  // returned pointer is valid only until then.
  auto* row = new QTreeWidgetItem(QStringList{caption, description});
  row->setFlags((row->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
  row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  row->setData(0, IconIndexRole, iconIndex);
  row->setData(0, IconFileRole, iconFile);
  row->setIcon(0, AssociationIcon(iconFile, iconIndex));
  TntListView1->addTopLevelItem(row);
  return row;
}

QTreeWidgetItem* TConfigAssociateForm::AddAssociationRow(const QString& extension, int iconIndex, const QString& description) {
  return AppendRow(extension, QStringLiteral("VEZO - ") + description, IconLibrary(), iconIndex,
                   IsFileAssociated(extension.toLower(), myRegOpenOK));
}

void TConfigAssociateForm::AddGroupAssociationRows(const QString& list, const QString& description) {
  // Extensions of the base list are skipped because FillDefaultList has already added them, and
  // those without an icon of their own (negative index) get no row. The extension goes in front of
  // the group's description, and AddAssociationRow puts its own prefix before both.
  for (const QString& item : SplitExtensionList(list)) {
    const QString ext = item.toUpper();
    if (IsBaseAssociationExt(ext)) continue;
    const int index = AssociationIconIndex(ext);
    if (index >= 0) AddAssociationRow(ext, index, ext + u' ' + description);
  }
}

void TConfigAssociateForm::FillDefaultList() {
  // The position in BaseAssociations() doubles as the icon index in the program, so reordering
  // that table would give rows the wrong icons. The base rows must come first, as the groups leave
  // them out.
  const std::vector<TBaseAssociation>& base = BaseAssociations();
  for (int i = 0; i < int(base.size()); ++i) AddAssociationRow(base[std::size_t(i)].Extension, i, base[std::size_t(i)].Description);
  for (const TExtensionGroup& g : ExtensionGroups()) {
    const TOptionValue list = GetNamedOption(QString::fromLatin1(g.ListOption));
    AddGroupAssociationRows(std::holds_alternative<QString>(list) ? std::get<QString>(list) : QString(),
                            *g.Description);
  }
}

void TConfigAssociateForm::RefreshCheckStates() {
  // Keeps this from counting as an edit: Apply has just cleared FFileAssChanged when it calls
  // here, and itemChanged would set it again.
  const QSignalBlocker quiet(TntListView1);
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = TntListView1->topLevelItem(i);
    row->setCheckState(0, IsFileAssociated(Caption(row).toLower(), myRegOpenOK) ? Qt::Checked : Qt::Unchecked);
  }
  TntListView1->viewport()->update();
}

void TConfigAssociateForm::CheckExtensions(const QString& list) {
  // Only adds ticks and never removes one, so choosing video and then audio leaves both ticked.
  // Case is ignored, since default rows are in upper case while the lists may not be.
  const QStringList extensions = SplitExtensionList(list);
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = TntListView1->topLevelItem(i);
    if (extensions.contains(Caption(row), Qt::CaseInsensitive)) row->setCheckState(0, Qt::Checked);
  }
}

// A user's own choice in the file manager would win over the association: it goes, and the
// player moves to the front of the extension's "open with" list.
void TConfigAssociateForm::CleanUserOverrides(const QString& extension) {
  try {
    const QString key = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.") + extension;
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKey(key, false) && reg.ValueExists(QStringLiteral("Progid"))) reg.DeleteValue(QStringLiteral("Progid"));
    TRegistry list;
    list.SetRootKey(HKEY_CURRENT_USER);
    if (!list.OpenKey(key + QStringLiteral("\\OpenWithList"), false)) return;
    // MRUList is a string of one-letter value names, the most recent first. With "cab" and the
    // player under b, c and a are passed over and "bca" is written. Nothing is written if the
    // player is already first or is not found among the first 50 letters.
    QString mru;
    if (!list.TryReadString(QStringLiteral("MRUList"), mru) || mru.isEmpty()) return;
    auto isOurs = [&](const QString& name) {
      QString value;
      return list.TryReadString(name, value) && value.toUpper().contains(QStringLiteral("RERUDOZA"));
    };
    if (isOurs(mru.left(1))) return;
    for (int i = 0; i < std::min<int>(50, int(mru.size())); ++i) {
      const QString c = mru.mid(i, 1);
      if (!isOurs(c)) continue;
      // remove() edits the string in place, hence the copy of mru.
      list.WriteString(QStringLiteral("MRUList"), c + QString(mru).remove(c));
      return;
    }
  } catch (...) {
  }
}

void TConfigAssociateForm::Apply() {
  const QString program = GetProgramFileName();
  // The rows are sorted into these two lists as they are written, for the single call to
  // ApplyDesktopAssociations at the end. Unticked rows go through WriteFileAssociation as well,
  // with false as its first argument.
  QStringList associated, released;
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = TntListView1->topLevelItem(i);
    const QString ext = Caption(row).toLower();
    WriteFileAssociation(Checked(row), ext, row->text(1), row->data(0, IconIndexRole).toInt(),
                         row->data(0, IconFileRole).toString(), program);
    (Checked(row) ? associated : released) << ext;
    if (Checked(row)) CleanUserOverrides(ext);
  }
  try {
    {
      // The old list goes first, because ReadStoredList reads until a number is missing: if five
      // rows became three, the old "3" and "4" would come back as rows. The inner scope closes the
      // parent key before the list's own key is opened.
      TStoreKeyBlock identity(IdentityKeyPath(), true);
      if (identity.Open() && SettingsStore->KeyExists(FileAssList)) SettingsStore->DeleteKey(FileAssList);
    }
    TStoreKeyBlock list(IdentityKeyPath() + u'\\' + FileAssList, true);
    if (list.Open())
      for (int i = 0; i < TntListView1->topLevelItemCount(); ++i)
        SettingsStore->WriteString(QString::number(i), Caption(TntListView1->topLevelItem(i)));
  } catch (...) {
  }
  // The folder menu and the autoplay handlers are written only with machine rights, while the
  // stored list and the desktop associations are attempted either way.
  if (myRegOpenOK) {
    WriteFolderAssociation(true, TntCheckBox10->isChecked(), program);
    WriteAutoPlayHandler(QStringLiteral("PlayVideoFiles"), QString(), AutoRunVideo, TntCheckBox12->isChecked(), true, program);
    WriteAutoPlayHandler(QStringLiteral("PlayMusicFiles"), QString(), AutoRunMusic, TntCheckBox13->isChecked(), true, program);
    WriteAutoPlayHandler(QStringLiteral("PlayDVDMovie"), QStringLiteral(" /dvd"), AutoRunDVD, TntCheckBox14->isChecked(), true,
                         program);
    WriteAutoPlayHandler(QStringLiteral("PlayCDAudio"), QStringLiteral(" /cd"), AutoRunAudioCD, TntCheckBox15->isChecked(), true,
                         program);
  }
  ApplyDesktopAssociations(associated, released, TntCheckBox10->isChecked(), program);
  // The flag is cleared before the refresh, which is silent. The ticks then show what the system
  // reports, so a row whose association did not take hold loses its tick.
  FFileAssChanged = false;
  RefreshCheckStates();
}

void TConfigAssociateForm::WarnWithoutRights() {
  // Only informs: the callers carry on after the message.
  if (!myRegOpenOK) MessageBoxW(nullptr, RunAsAdministratorMsg, WarningString, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

void TConfigAssociateForm::AddRow() {
  WarnWithoutRights();
  const QString ext = TntEdit2->text();
  if (ext.isEmpty()) return;
  // An extension already listed is refused without regard to case, so "avi" is not added beside
  // "AVI"; the field is emptied and focused for another try.
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i)
    if (Caption(TntListView1->topLevelItem(i)).compare(ext, Qt::CaseInsensitive) == 0) {
      TntEdit2->clear();
      TntEdit2->setFocus();
      return;
    }
  // The new row starts unticked with the program's first icon. Cancelling the icon dialog below
  // keeps the row and that icon.
  QTreeWidgetItem* row = AppendRow(ext, TntEdit3->text(), IconLibrary(), 0, false);
  MarkChanged();
  TntListView1->setCurrentItem(row);
  TntListView1->scrollToBottom();
  ChangeIcon(row);
}

void TConfigAssociateForm::DeleteRow() {
  WarnWithoutRights();
  QTreeWidgetItem* row = TntListView1->currentItem();
  if (!row) return;
  // The association is given back at once and while the row still exists, as its caption is the
  // key. The stored list changes only with the next Apply, which MarkChanged makes SaveOption run.
  RestoreFileAssociation(Caption(row).toLower());
  RestoreDesktopAssociation(Caption(row).toLower());
  delete row;
  MarkChanged();
}

void TConfigAssociateForm::ModifyRow() {
  WarnWithoutRights();
  QTreeWidgetItem* row = TntListView1->currentItem();
  if (!row) return;
  if (TntEdit2->text() != Caption(row)) {
    // The old extension must be released before setText replaces it, since afterwards the caption
    // names the new one. The comparison heeds case, so "avi" to "AVI" also counts as a change. The
    // current row stays the same, so the handler that refills the fields does not run and the
    // typed description is still there for the next check.
    RestoreFileAssociation(Caption(row).toLower());
    RestoreDesktopAssociation(Caption(row).toLower());
    row->setText(0, TntEdit2->text());
    FFileAssChanged = true;
  }
  if (TntEdit3->text() != row->text(1)) {
    row->setText(1, TntEdit3->text());
    FFileAssChanged = true;
  }
}

void TConfigAssociateForm::ChangeIcon(QTreeWidgetItem* row) {
  if (!row) return;
  TIconDialog dialog;
  // The dialog starts from the row's present icon and gets its pictures through the two functions.
  // A cancelled dialog leaves the row and the flag untouched.
  dialog.FileName = row->data(0, IconFileRole).toString();
  dialog.IconIndex = row->data(0, IconIndexRole).toInt();
  dialog.IconCount = AssociationIconFileCount;
  dialog.IconAt = AssociationIcon;
  if (!dialog.Execute(this)) return;
  row->setData(0, IconFileRole, dialog.FileName);
  row->setData(0, IconIndexRole, dialog.IconIndex);
  row->setIcon(0, AssociationIcon(dialog.FileName, dialog.IconIndex));
  FFileAssChanged = true;
}

void TConfigAssociateForm::RestoreDefaults() {
  WarnWithoutRights();
  // The listed extensions are released before the list is cleared, because rows the user added are
  // not in the default list and could no longer be found.
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
    const QString ext = Caption(TntListView1->topLevelItem(i)).toLower();
    RestoreFileAssociation(ext);
    RestoreDesktopAssociation(ext);
  }
  {
    const QSignalBlocker quiet(TntListView1);
    TntListView1->clear();
    FillDefaultList();
  }
  // Set by hand, as the blocker kept the tree silent. The default rows reach the stored list with
  // the next Apply.
  FFileAssChanged = true;
}

void TConfigAssociateForm::RestorePrevious() {
  // Gives back the associations at once but keeps the rows, whose ticks are then read anew.
  // FFileAssChanged stays as it was, because the refresh is silent.
  for (int i = 0; i < TntListView1->topLevelItemCount(); ++i) {
    const QString ext = Caption(TntListView1->topLevelItem(i)).toLower();
    RestoreFileAssociation(ext);
    RestoreDesktopAssociation(ext);
  }
  RefreshCheckStates();
}

void TConfigAssociateForm::LoadOption() {
  // Rows are loaded with the identity key open, the same key SaveOption writes them under. If
  // opening or loading throws, the page still comes up with the values its controls have by then.
  for (QCheckBox* use : GroupUses) use->setToolTip(AssociateSelHint);
  try {
    TStoreKeyBlock key(IdentityKeyPath(), true);
    if (key.Open()) FRows.Load();
  } catch (...) {
  }
}

void TConfigAssociateForm::SaveOption() {
  // Apply opens and closes key blocks of its own, so it runs before the block for the rows is
  // opened.
  if (FFileAssChanged) Apply();
  TStoreKeyBlock key(IdentityKeyPath(), true);
  if (key.Open()) FRows.Save();
}

void RegisterConfigAssociateForm() {
  RegisterConfigPage(54, [](QWidget* owner, TConfigHost* host) { return new TConfigAssociateForm(owner, host); });
}
