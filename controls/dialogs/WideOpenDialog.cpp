/*
 * Adds a row of buttons to a file dialog and carries out what they do. The constructor registers
 * AddButtonRow as the Customize hook, which builds the panel and remembers the dialog in a guarded
 * pointer that turns null when the dialog is destroyed. DirectGoClick reads the shortcut list from
 * the settings and gives each menu entry its index in FDirectList, which DirectGoEntry uses to
 * find the path again. The open-all and seamless buttons read what they need from the dialog,
 * close it and then hand the work to ToolDialogHost.
 */
#include "controls/dialogs/WideOpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/win32/Path.h"

namespace {

// A folder's text without its closing separator, a root ("/", "C:\") as it is.
QString withoutTrailingSlash(QString path) {
  // "C:\" has three characters and is left alone by the length test, while "/home/" becomes
  // "/home".
  if (path.size() > 3 && (path.endsWith(u'/') || path.endsWith(u'\\'))) path.chop(1);
  return path;
}

// Looks up the name box of Qt's own widget dialog by its object name. The result is null without a
// dialog or such a box, so callers test it.
QLineEdit* fileBox(QFileDialog* dialog) { return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr; }

}  // namespace

TWideOpenDialog::TWideOpenDialog() {
  RegKey = OpenListKeyPath();
  // The hook captures this, so the object has to stay at its address while the hook can run.
  Customize = [this](QFileDialog& dialog) { AddButtonRow(dialog); };
}

// The panel is a child of the dialog and the buttons and menu are children of the panel, so they
// go with the dialog; the plain pointers to them hold just as long.
void TWideOpenDialog::AddButtonRow(QFileDialog& dialog) {
  FDialog = &dialog;
  FPanel = new QWidget(&dialog);
  FPanel->setObjectName(QStringLiteral("clientPanel"));
  // Its buttons and menu take texts from the language file as a form of its own.
  FPanel->setProperty("IsForm", true);
  FPanel->setFixedHeight(41);
  auto button = [this](const char* name, const QString& caption, int x, int width) {
    auto* b = new QPushButton(caption, FPanel);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, (FPanel->height() - 25) / 2, width, 25);
    // Keeps Enter with the dialog's own default button when one of these has the focus.
    b->setAutoDefault(false);
    return b;
  };
  FButton1 = button("Bookmark", QStringLiteral("책갈피"), 100, 75);
  FButton1->hide();
  FButton1->setEnabled(false);
  FButton2 = button("DirectGo", QStringLiteral("바로 가기"), 10, 90);
  FButton3 = button("AllOpen", QStringLiteral("모든 파일 열기"), 105, 130);
  FButton4 = button("AllOpenWithSub", QStringLiteral("모든 파일 열기(+하위 폴더)"), 240, 230);
  Fbutton5 = button("SeamlessPlayback", QStringLiteral("합쳐서 재생"), 475, 120);
  // The last button ends at 475 + 120 = 595, since the positions are fixed and do not follow the
  // width.
  FPanel->setMinimumWidth(600);
  QObject::connect(FButton2, &QPushButton::clicked, FPanel, [this] { DirectGoClick(); });
  QObject::connect(FButton3, &QPushButton::clicked, FPanel, [this] { AllOpenClick(false); });
  QObject::connect(FButton4, &QPushButton::clicked, FPanel, [this] { AllOpenClick(true); });
  QObject::connect(Fbutton5, &QPushButton::clicked, FPanel, [this] { SeamlessClick(); });
  FMenu2 = new QMenu(FPanel);
  // The negative tags keep the fixed entries apart from the shortcuts, whose tags are list indexes
  // from 0.
  const struct {
    const char* name;
    const char16_t* caption;
    int tag;
  } fixed[] = {{"CurFileAdd", u"현재 파일 추가", -2}, {"CurDirAdd", u"현재 폴더 추가", -1}, {"DirectGoEdit", u"바로 가기 설정...", -3}};
  for (const auto& f : fixed) {
    QAction* a = FMenu2->addAction(QString::fromUtf16(f.caption));
    a->setObjectName(QString::fromLatin1(f.name));
    a->setData(f.tag);
  }
  FMenu2->addSeparator();
  // One handler for the whole menu, so the shortcut entries made anew at each click need no
  // connection of their own.
  QObject::connect(FMenu2, &QMenu::triggered, FPanel, [this](QAction* a) { DirectGoEntry(a->data().toInt()); });
  // Goes into a new last row across all columns of the dialog's grid.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(FPanel, grid->rowCount(), 0, 1, grid->columnCount());
  ApplyToolLanguage(FPanel);
}

QString TWideOpenDialog::CurrentFolder() const {
  return FDialog ? withoutTrailingSlash(QDir::toNativeSeparators(FDialog->directory().absolutePath())) : QString();
}

// Rebuilds the shortcut part of the menu from the settings at each click, so changes to the list
// show at once.
void TWideOpenDialog::DirectGoClick() {
  if (!FMenu2) return;
  FDirectList.clear();
  QStringList captions;
  {
    TStoreKeyBlock key(RegKey, false);
    if (!key.Open()) return;
    SettingsStore->GetValueNames(FDirectList);
    // A value's name is the path. String data is its title; with other data the last part of the
    // path is shown, so "/m/Films" stored with 0 appears as "Films".
    for (const QString& path : FDirectList)
      captions << (SettingsStore->GetDataType(path) == rdString ? SettingsStore->ReadString(path) : ExtractFileName(ExcludeTrailingPathDelimiter(path)));
  }
  const QList<QAction*> actions = FMenu2->actions();
  // The three fixed entries and the separator take places 0 to 3. The loop runs over a copy of the
  // action list, so removing does not shift the indexes.
  for (int i = 4; i < actions.size(); ++i) {
    FMenu2->removeAction(actions[i]);
    delete actions[i];
  }
  for (int n = 0; n < FDirectList.size(); ++n) {
    QAction* a = FMenu2->addAction(AccessKeyPrefix(n) + captions[n]);
    a->setToolTip(FDirectList[n]);
    a->setData(n);
  }
  if (FButton2 && FButton2->isVisible()) FMenu2->popup(FButton2->mapToGlobal(QPoint(0, FButton2->height())));
}

// The key is opened for writing because two of the fixed entries add to the list. A tag from 0 up
// is an index into the FDirectList of the last DirectGoClick.
void TWideOpenDialog::DirectGoEntry(int tag) {
  TStoreKeyBlock key(RegKey, true);
  if (!key.Open()) return;
  QLineEdit* box = fileBox(FDialog);
  switch (tag) {
    case -3:
      // Closed first, so the key is not held open while the settings window works.
      key.Close();
      if (ToolDialogHost) ToolDialogHost->ShowDirectGoSettings();
      return;
    case -2: {
      const QString name = box ? box->text() : QString();
      // The integer 0 marks a shortcut without a title.
      if (!name.isEmpty() && FDialog) SettingsStore->WriteInteger(QDir(FDialog->directory()).absoluteFilePath(name), 0);
      return;
    }
    case -1: {
      const QString folder = CurrentFolder();
      if (!folder.isEmpty()) SettingsStore->WriteInteger(folder, 0);
      return;
    }
    default: break;
  }
  if (tag < 0 || tag >= FDirectList.size() || !FDialog) return;
  QString path = FDirectList[tag], setAside;
  // A shortcut to a file opens its folder and puts its name in the box: "/m/Films/a.avi" gives the
  // folder "/m/Films" and the text "a.avi".
  if (!QFileInfo(path).isDir()) {
    setAside = QFileInfo(path).fileName();
    path = QFileInfo(path).path();
  }
  if (!QFileInfo(path).isDir()) return;
  if (!path.endsWith(u'/') && !path.endsWith(u'\\')) path += u'/';
  // What the user typed is saved before the folder changes and put back afterwards, unless the
  // shortcut brings a file name.
  const QString saved = box ? box->text() : QString();
  if (box) box->setFocus();
  FDialog->setDirectory(path);
  if (box) box->setText(setAside.isEmpty() ? saved : setAside);
}

void TWideOpenDialog::AllOpenClick(bool subfolders) {
  if (!FDialog) return;
  // Read before reject, while the dialog is still there to ask.
  const QString folder = CurrentFolder();
  FDialog->reject();
  if (ToolDialogHost) ToolDialogHost->ScanFolderIntoPlaylist(folder, subfolders, Tag == 0);
}

// With an empty name box the dialog still closes, but nothing is played.
void TWideOpenDialog::SeamlessClick() {
  if (!FDialog) return;
  QLineEdit* box = fileBox(FDialog);
  const QString name = box && !box->text().isEmpty() ? QDir(FDialog->directory()).absoluteFilePath(box->text()) : QString();
  FDialog->reject();
  if (ToolDialogHost && !name.isEmpty()) ToolDialogHost->OpenSeamless(name);
}
