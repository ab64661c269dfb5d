// The media files of a folder, with or without its subfolders, by explicit paths: the process's
// current folder is never changed, other threads rely on it.
#include <QCoreApplication>
#include <QFileInfo>
#include "foundation/general/TextHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Path.h"
#include "playlist/PlayListForm.h"
#include "platform/win32/LocalFiles.h"

bool TPlayListForm::IsPlayListFile(const QString& name, bool shortcuts) {
  const QString ext = ExtractFileExt(name).toUpper().mid(1);
  if (ext.isEmpty() || ext == u"." || ext == u"..") return false;
  if (ext == u"LNK") return shortcuts;
  // The albums' own files, VUV under another name.
  if (ext == u"VPL") return true;
  if (PlayListExtFilterMsg.isEmpty()) return ext == u"VUV" || ext == u"ASX" || ext == u"M3U" || ext == u"PLS";
  for (const QString& entry : PlayListExtFilterMsg.split(u';', Qt::SkipEmptyParts))
    if (entry.compare(ext, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TPlayListForm::ScanFile(const QString& folder, int& position, TMyWideStrings* list) {
  const QString masks = FHost->GetAllExt().toUpper();
  const QString absolute = AbsoluteFileName(folder);
  for (const TFolderEntry& entry : FolderEntries(absolute)) {
    if (QCoreApplication::closingDown()) return;
    if (entry.IsDir) continue;
    const QString ext = ExtractFileExt(entry.Name).toUpper();
    if (ext.isEmpty() || !MatchExtensionMask(masks, u'*' + ext)) continue;
    const QString path = JoinFolderName(absolute, entry.Name);
    if (list) {
      list->Add(path);
    } else if (IsPlayListFile(path, false)) {
      QString s = path, old = path;
      FHost->ParserPlayList(position, s, old, ext);
    } else {
      InsertToList(position, path, QString(), 0, -1);
    }
    ProcessAllMessages();
  }
}

void TPlayListForm::ReScanDirSub(const QString& folder, int& position, TMyWideStrings* list) {
  if (QCoreApplication::closingDown()) return;
  ScanFile(folder, position, list);
  const QString absolute = AbsoluteFileName(folder);
  for (const TFolderEntry& sub : FolderEntries(absolute)) {
    // A link back up the tree would never end; a folder that cannot be read lists nothing.
    if (sub.IsDir && !sub.IsSymLink) ReScanDirSub(JoinFolderName(absolute, sub.Name), position, list);
  }
}
