/*
 * Builds the advanced subtitle page: drawing options that take effect on the running subtitles,
 * and a list of folders to search. The drawing options are rows in FRows, and a change to them
 * refreshes the caption. The folders live in the tree widget while the page is open; the add,
 * type, delete and edit actions touch only that tree. LoadOption and SaveOption carry the list to
 * and from its own key below the identity key, apart from the page's other options.
 */
#include "options/pages/ConfigCaptionAdvForm.h"
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "controls/dialogs/BrFolder.h"
#include "controls/dialogs/StrInput.h"

namespace {
// Name of the subkey that holds the folders. Each folder is the name of a value in it, not the
// value's data.
const QString FolderListKey = QStringLiteral("CaptionFolderList");
}  // namespace

TConfigCaptionAdvForm::TConfigCaptionAdvForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigCaptionAdvForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("고급 자막"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  CheckBox36 = PageCheckBox(t, v, "CheckBox36", u"Fade 효과 - 자막이 나타나거나 사라질 때 반투명");
  auto* trans = new QHBoxLayout;
  CheckBox35 = new QCheckBox(QStringLiteral("자막을 반투명하게 표시"), t);
  CheckBox35->setObjectName(QStringLiteral("CheckBox35"));
  TrackBar40 = PageSlider(t, "TrackBar40", 0, 255);
  trans->addWidget(CheckBox35);
  trans->addWidget(TrackBar40, 1);
  v->addLayout(trans);
  CheckBox1 = PageCheckBox(t, v, "CheckBox1", u"자막에 DirectDraw를 사용합니다. (조금 느림.)");
  CheckBox103 = PageCheckBox(t, v, "CheckBox103", u"자막을 부드럽게 처리합니다.(2X Antialias - 상당히 느림)");
  CheckBox110 = PageCheckBox(t, v, "CheckBox110", u"더 부드럽게(3X Antialias - 아주 느려질 수 있습니다.)");
  CheckBox121 = PageCheckBox(t, v, "CheckBox121", u"자막을 버퍼링합니다.(미리 자막을 만들어 놓습니다.)");
  TntTreeView1 = new QTreeWidget(t);
  TntTreeView1->setObjectName(QStringLiteral("TntTreeView1"));
  TntTreeView1->setHeaderHidden(true);
  TntTreeView1->setRootIsDecorated(false);
  v->addWidget(TntTreeView1, 1);
  auto* buttons = new QHBoxLayout;
  Button4 = PageButton(t, "Button4", u"추가...");
  TntButton1 = PageButton(t, "TntButton1", u"입력...");
  Button5 = PageButton(t, "Button5", u"삭제");
  buttons->addWidget(Button4);
  buttons->addWidget(TntButton1);
  buttons->addWidget(Button5);
  buttons->addStretch(1);
  v->addLayout(buttons);
  CheckBox55 = PageCheckBox(t, v, "CheckBox55", u"위 폴더를 우선적으로 검사합니다.");

  FRows.SetAfterChange([this] { RefreshCaption(false); });
  FRows.Check(QStringLiteral("CaptionTrans"), CheckBox35, A::InMemory);
  FRows.Check(QStringLiteral("CaptionFade"), CheckBox36, A::InMemory);
  // Keep this row ahead of CaptionBlur, whose default is read from this box. With no stored
  // CaptionBlur, a ticked box here gives an unticked one there.
  FRows.Check(QStringLiteral("CaptionDirectWrite"), CheckBox1, A::InMemory);
  // Its default is the opposite of the engine box as just loaded.
  FRows.Custom(
      CheckBox103, [this] { CheckBox103->setChecked(ReadOptionBool(QStringLiteral("CaptionBlur"), !CheckBox1->isChecked())); },
      [this] { SettingsStore->WriteBool(QStringLiteral("CaptionBlur"), CheckBox103->isChecked()); });
  // CaptionBlur is a custom row that only reads and writes the store, so the running option and
  // the caption are updated here.
  connect(CheckBox103, &QCheckBox::toggled, this, [this](bool on) {
    SetNamedOption(QStringLiteral("CaptionBlur"), on);
    RefreshCaption(false);
  });
  FRows.Check(QStringLiteral("CaptionMoreBlur"), CheckBox110, A::InMemory);
  FRows.Check(QStringLiteral("CaptionBuffering"), CheckBox121, A::InMemory);
  FRows.Number(QStringLiteral("CaptionBlendVal"), TrackBar40, A::InMemory);
  // The subtitle search reads it from the store, so it waits for the page's save.
  FRows.Check(QStringLiteral("CaptionCheckFolder"), CheckBox55, false);

  connect(Button4, &QPushButton::clicked, this, [this] {
    TBrowseFolderDialog browser;
    browser.Folder.clear();
    if (browser.Execute(this)) AddFolder(browser.Folder);
  });
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    QString folder;
    if (StrInputQuery(this, CaptionPathCaption, CaptionPathPrompt, folder)) AddFolder(folder);
  });
  // Deleting an item also takes it out of the tree, and with no current item this deletes a null
  // pointer, which does nothing.
  connect(Button5, &QPushButton::clicked, this, [this] { delete TntTreeView1->currentItem(); });
  connect(TntTreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { EditFolder(item); });
  FormCreate();
}

// Empty names are dropped, since a folder's text becomes a value name on saving. Duplicates are
// accepted into the tree.
void TConfigCaptionAdvForm::AddFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  TntTreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{folder}));
}

// An absolute folder is chosen again in the browser; a relative one is typed, as it was given.
void TConfigCaptionAdvForm::EditFolder(QTreeWidgetItem* item) {
  if (!item) return;
  QString folder = item->text(0);
  if (QDir::isAbsolutePath(folder)) {
    TBrowseFolderDialog browser;
    browser.Folder = folder;
    // Cancelling either dialog returns before the item is touched.
    if (!browser.Execute(this)) return;
    folder = browser.Folder;
  } else if (!StrInputQuery(this, CaptionPathCaption, CaptionPathPrompt, folder)) {
    return;
  }
  // An emptied text doesn't clear the entry; removing one is left to the delete button.
  if (!folder.isEmpty()) item->setText(0, folder);
}

QStringList TConfigCaptionAdvForm::Folders() const {
  QStringList folders;
  for (int i = 0; i < TntTreeView1->topLevelItemCount(); ++i) folders << TntTreeView1->topLevelItem(i)->text(0);
  return folders;
}

void TConfigCaptionAdvForm::LoadOption() {
  // An exception from the store ends the loading quietly, and the page opens with what it has so
  // far.
  try {
    {
      // The inner block closes the option key before the list's key is opened. If the option key
      // fails to open, the folders are still loaded.
      TStoreKeyBlock key(FSrcRegKey, true);
      if (key.Open()) FRows.Load();
    }
    TStoreKeyBlock list(IdentityKeyPath() + QStringLiteral("\\") + FolderListKey, true);
    if (!list.Open()) return;
    QStringList folders;
    SettingsStore->GetValueNames(folders);
    // The tree is cleared only after the names have been read, so a list key that can't be opened
    // leaves the entries alone, and loading again doesn't double them.
    TntTreeView1->clear();
    for (const QString& folder : folders) AddFolder(folder);
  } catch (...) {
  }
}

void TConfigCaptionAdvForm::SaveOption() {
  TRowsConfigForm::SaveOption();
  {
    TStoreKeyBlock identity(IdentityKeyPath(), true);
    if (!identity.Open()) return;
    // The whole subkey goes first, because writing alone would leave the values of folders deleted
    // from the tree. Its parent key is closed again before the subkey is created anew.
    if (SettingsStore->KeyExists(FolderListKey)) SettingsStore->DeleteKey(FolderListKey);
  }
  TStoreKeyBlock list(IdentityKeyPath() + QStringLiteral("\\") + FolderListKey, true);
  if (!list.Open()) return;
  const QStringList folders = Folders();
  // The number is the folder's position in the tree. A folder listed twice ends up as one value:
  // for A, B, A the last write sets A to 2, and B keeps 1.
  for (int i = 0; i < folders.size(); ++i) SettingsStore->WriteInteger(folders[i], i);
}

// Page 52 is created through this factory, with the owner and host supplied by the caller.
void RegisterConfigCaptionAdvForm() {
  RegisterConfigPage(52, [](QWidget* owner, TConfigHost* host) { return new TConfigCaptionAdvForm(owner, host); });
}
