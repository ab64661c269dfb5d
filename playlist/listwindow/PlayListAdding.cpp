// Adding to the list (files, folders, addresses, drops), replacing a row's file, showing a
// row's file in the file manager, and deleting files from disk.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "platform/shell/RecycleBin.h"
#include "controls/dialogs/BrFolder.h"
#include "platform/win32/Path.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/DeleteConfirmForm.h"
#include "playlist/window/URLInputForm.h"
#include "platform/win32/FileNames.h"

namespace {

// A disc folder is known in two ways: its path holds "/BDMV" in any letter case once backslashes
// are unified, or it has an entry named BDMV directly inside. "D:\Film\bdmv\STREAM" matches by its
// path alone, so the disk is not asked.
bool isBluRayFolder(const QString& folder) {
  const QString unified = QString(folder).replace(u'\\', u'/');
  return unified.contains(QLatin1String("/BDMV"), Qt::CaseInsensitive) || QDir(folder).exists(QStringLiteral("BDMV"));
}

}  // namespace

void TPlayListForm::AddFilesClick() {
  const QStringList chosen = FHost->SelectMovieFiles(GetListFileName(FListBox.ItemIndex()));
  if (chosen.isEmpty()) return;
  TMyWideStrings files;
  for (const QString& f : chosen) files.Add(f);
  // Sorting comes before adding, so the rows follow the order of SortFileList(0) and not the order
  // in which the host returned the names.
  files.SortFileList(0);
  const int top = FListBox.TopIndex();
  QList<int> selected;
  for (int i = 0; i < FListBox.Count(); ++i)
    if (FListBox.Selected(i)) selected << i;
  FListBox.BeginUpdate();
  FPlayList->BeginUpdate();
  for (int i = 0; i < files.GetCount(); ++i) {
    // The parser gets copies. AddFileToList below reads the name from the sorted list again, so
    // nothing the parser does to its arguments can reach the row.
    QString name = files.Get(i), old = name;
    int at = FListBox.ItemIndex();
    // When the parser reports that it has handled a playlist file, the file itself does not become
    // a row. If it returns false, the file is added like any other.
    if (IsPlayListFile(name, true) && FHost->ParserPlayList(at, name, old, ExtractFileExt(name).toUpper())) continue;
    AddFileToList(files.Get(i), QString(), 0, -1);
    ProcessAllMessages();
  }
  FPlayList->EndUpdate();
  FListBox.EndUpdate();
  RestoreSelection(selected, top);
  UpdateScrollBar();
}

void TPlayListForm::AddFolderClick() {
  TBrowseFolderDialog dialog;
  dialog.Title = SelectFolderStr;
  FHost->BeforeModal();
  const bool chosen = dialog.Execute(this);
  // AfterModal runs before the result is looked at, so a cancelled dialog also gets its matching
  // call.
  FHost->AfterModal();
  if (!chosen || dialog.Folder.isEmpty()) return;
  FListBox.BeginUpdate();
  FPlayList->BeginUpdate();
  // The scan gets -1, the same value that DropMimeData passes when rows are to go to the end
  // instead of to a given row.
  int position = -1;
  ReScanDirSub(dialog.Folder, position, nullptr);
  FPlayList->EndUpdate();
  FListBox.EndUpdate();
  UpdateScrollBar();
}

// Three outcomes reach the caller: true for result 1 with text that is not blank, false with
// browse set when the user asked for the file dialog instead, and false with browse clear for all
// the rest. The text and title are written in every case, so callers may rely on them only after
// true.
bool TPlayListForm::ShowURLDialog(const QString& caption, QString& text, QString& title, bool& browse) {
  TURLInputForm form(this);
  FHost->LoadLanguage(&form);
  form.setWindowTitle(caption);
  form.ComboBox1->setEditText(text);
  FHost->BeforeModal();
  const int result = form.ShowModalCentred();
  FHost->AfterModal();
  browse = result == TURLInputForm::ResultOpenFile;
  text = form.ComboBox1->currentText().trimmed();
  title = form.FTitle;
  return result == 1 && !text.isEmpty();
}

void TPlayListForm::AddURLClick() {
  QString text, title;
  bool browse = false;
  if (ShowURLDialog(AddURLFileMsg, text, title, browse)) {
    FListBox.SetItemIndex(AddFileToList(text, title, 0, -1));
    UpdateScrollBar();
  } else if (browse) {
    AddFilesClick();
  }
}

void TPlayListForm::ReplaceURLClick() {
  const int row = FListBox.ItemIndex();
  if (row < 0) return;
  QString text = GetListFileName(row), title;
  bool browse = false;
  if (ShowURLDialog(ModifyUrlFileMsg, text, title, browse)) {
    SetListFileName(row, text);
    // A row that already has a title keeps it when its address changes; only an empty title is
    // filled, with the name taken from the new address.
    if (FPlayList->Get2(row).isEmpty()) FPlayList->Put2(row, ExtractUrlFileName(text));
    FListBox.Invalidate();
  } else if (browse) {
    ReplaceFileClick();
  }
}

void TPlayListForm::ReplaceFileClick() {
  const int row = FListBox.ItemIndex();
  if (row < 0) return;
  const QStringList chosen = FHost->SelectMovieFiles(GetListFileName(row));
  if (chosen.isEmpty()) return;
  // One row can take one file, so only the first of the chosen names is used and the others are
  // ignored.
  SetListFileName(row, chosen.first());
  FListBox.Invalidate();
}

// The folder around the file is scanned, not just the file: for "/films/a.mkv" the scan starts at
// "/films". The caller's list is passed on to the scan.
void TPlayListForm::AddAllFileToPlayList(const QString& fileName, TMyWideStrings* list) {
  int position = -1;
  ScanFile(QFileInfo(fileName).absolutePath(), position, list);
}

// With a list, plain names are collected there; without one they go into the playlist at position.
// A true dropList walks all the names, folders included, while false takes just the first name.
// The return value is the first name that is not a folder, whether or not addOne accepted it, and
// it stays empty when there was none.
QString TPlayListForm::DragFileList(int position, const QStringList& names, bool dropList, TMyWideStrings* list) {
  const int top = FListBox.TopIndex();
  QList<int> selected;
  for (int i = 0; i < FListBox.Count(); ++i)
    if (FListBox.Selected(i)) selected << i;
  // The row of the drop is kept apart from position, which is handed to the scan and insert calls,
  // so the selection made at the end still refers to the row where the drop began.
  const int given = position;
  QString first;
  const QString masks = FHost->GetAllExt().toUpper();
  auto addOne = [&](const QString& name, bool checkExtension) {
    // Collecting into a list comes before the other tests, so names go there without an extension
    // check and without playlist files being parsed.
    if (list) {
      list->Add(name);
      return;
    }
    const QString ext = ExtractFileExt(name).toUpper();
    // Both sides are in upper case, so ".mkv" is tested as "*.MKV" against the host's masks. A
    // name without an extension is refused when the check is on.
    if (checkExtension && (ext.isEmpty() || !MatchExtensionMask(masks, u'*' + ext))) return;
    QString s = name, old = name;
    if (IsPlayListFile(name, true) && FHost->ParserPlayList(position, s, old, ext)) return;
    InsertToList(position, name, QString(), 0, -1);
  };
  if (dropList) {
    // The flag stays off for the whole loop and is on again before the single notify call that
    // follows it. An early return placed between the two would leave it off.
    PlayListNotifyEnabled = false;
    FListBox.BeginUpdate();
    for (const QString& name : names) {
      // Names of up to 260 characters pass; from 261 on they are skipped.
      if (name.size() > 260) continue;
      const QFileInfo info(name);
      if (info.isDir()) {
        // A disc folder is passed over as a whole instead of having its streams listed one by one.
        // For other folders the executable permission means the right to enter, so closed folders
        // are not scanned.
        if (!isBluRayFolder(name) && info.isExecutable()) ReScanDirSub(info.absoluteFilePath(), position, list);
      } else {
        addOne(name, true);
        if (first.isEmpty()) first = name;
      }
      ProcessAllMessages();
    }
    FListBox.EndUpdate();
    PlayListNotifyEnabled = true;
    if (!names.isEmpty()) notify(1036, 1, FCurrAlbum);
  } else if (!names.isEmpty()) {
    // An address can end without an extension, as live streams often do, so the extension check is
    // turned off here.
    addOne(names.first(), false);
    first = names.first();
  }
  if (list) list->SortFileList(0);
  FListBox.ClearSelection();
  // After a drop on row 3, row 3 alone is selected and current. With no row given, the earlier
  // selection is put back instead.
  if (position >= 0 && given >= 0 && given < FListBox.Count()) {
    FListBox.SetItemIndex(given);
    FListBox.SetSelected(given, true);
  } else {
    RestoreSelection(selected, top);
  }
  // This stands after both branches because the first one never restores the top row itself.
  FListBox.SetTopIndex(top);
  UpdateScrollBar();
  return first;
}

void TPlayListForm::dragEnterEvent(QDragEnterEvent* e) {
  // Qt delivers the drop only if the drag was accepted here, so this test must let in all the
  // kinds of data that DropMimeData can read.
  if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
}

void TPlayListForm::dropEvent(QDropEvent* e) {
  DropMimeData(*e->mimeData(), e->position().toPoint());
  e->acceptProposedAction();
}

void TPlayListForm::DropMimeData(const QMimeData& data, QPoint windowPoint) {
  // The point is in the form's coordinates and has to be mapped to the list box before the row
  // under it can be found.
  const int position = PlayListAddLast ? -1 : FListBox.ItemAtPos(FListBox.mapFrom(this, windowPoint));
  QStringList files;
  QString other;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files << LocalFileOfUrl(url);
    else if (other.isEmpty()) other = url.toString();
  }
  if (!files.isEmpty()) {
    DragFileList(position, files, true, nullptr);
    return;
  }
  // Plain text is the last resort and only its first line is used: "a", a line break and "b" give
  // "a".
  if (other.isEmpty() && data.hasText()) other = data.text().section(u'\n', 0, 0).trimmed();
  if (!other.isEmpty()) DragFileList(position, {other}, false, nullptr);
}

// The file manager shows the row's file: a message to it, never a command line.
void TPlayListForm::OpenContainingFolder() {
  const QString file = GetListFileName(FListBox.ItemIndex());
  if (file.isEmpty()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems expects URIs and not paths, hence the conversion, and it takes a list even for one
  // file.
  call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
  // The call does not wait and its reply is dropped, so the window stays responsive even when no
  // file manager answers.
  QDBusConnection::sessionBus().asyncCall(call);
}

// Tags 0 and 10 ask first; other tags take the check boxes as LoadSettings left them, which is why
// the form is built even when it is not shown. Tags below 10 work on the selected rows, or on the
// current row if none is selected. From 10 on the target is the file being played, found by name
// without regard to letter case.
void TPlayListForm::DeleteFileMenuClick(int Tag) {
  TDeleteConfirmForm form(this);
  FHost->LoadLanguage(&form);
  form.LoadSettings();
  if (Tag == 0 || Tag == 10) {
    FHost->BeforeModal();
    const int result = form.ShowModalCentred();
    FHost->AfterModal();
    if (result != 1) return;
  }
  // The boxes are read after the dialog has closed, so changes made in it count for this deletion.
  const bool withSubtitles = form.CheckBox1->isChecked(), toTrash = form.CheckBox2->isChecked();
  const QString current = FHost->CurrentMediaFile();
  const QStringList subtitleExts = FHost->SubtitleExtensions();
  auto remove = [&](const QString& path) {
    if (!QFileInfo::exists(path)) return;
    if (toTrash) DeleteToRecycleBin(path);
    else QFile::remove(path);
  };
  int lowest = -1;
  bool deletedPlaying = false;
  const int top = FListBox.TopIndex();
  FListBox.BeginUpdate();
  // Going from the end keeps the numbers of the rows still to be visited valid after each
  // deletion.
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i) {
    const QString name = FPlayList->Get(i);
    const bool target = Tag < 10 ? (FListBox.Selected(i) || (FListBox.SelCount() == 0 && i == FListBox.ItemIndex()))
                                 : (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0);
    if (!target) continue;
    // The host lets go of the playing file before that file is removed from disk.
    if (!current.isEmpty() && name.compare(current, Qt::CaseInsensitive) == 0) {
      FHost->ClearInterface();
      deletedPlaying = true;
    }
    remove(name);
    if (withSubtitles)
      for (QString ext : subtitleExts) {
        // The list may hold "srt" or ".srt"; both turn "film.mkv" into "film.srt". Each extension
        // can simply be tried, since remove does nothing for a path that does not exist.
        if (!ext.startsWith(u'.')) ext.prepend(u'.');
        remove(ChangeFileExt(name, ext));
      }
    FPlayList->Delete(i);
    // Because the loop runs downwards, the last value stored is the topmost deleted row: deleting
    // 7, 4 and 2 leaves 2.
    lowest = i;
  }
  FIndexValid = false;
  FListBox.SetCount(FPlayList->GetCount());
  FListBox.ClearSelection();
  int select = lowest;
  // If the tail of the list went, the new last row is chosen: with lowest 8 and 8 rows left, row
  // 7. An emptied list gives -1, which the tests below treat as no row.
  if (select >= FListBox.Count()) select = FListBox.Count() - 1;
  if (lowest >= 0) FListBox.SetTopIndex(std::max(lowest - top, 0));
  FListBox.SetItemIndex(select);
  FListBox.EndUpdate();
  if (deletedPlaying && select >= 0 && AutoPlayDeleteFile) openRow(select);
  if (select >= 0) FListBox.SetSelected(select, true);
  UpdateScrollBar();
}
