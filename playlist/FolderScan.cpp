// The media files of a folder, with or without its subfolders, by explicit paths: the process's
// current folder is never changed, other threads rely on it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include "foundation/general/TextHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Path.h"
#include "playlist/PlayListForm.h"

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
  QDir dir(folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    if (QCoreApplication::closingDown()) return;
    const QString ext = ExtractFileExt(entry.fileName()).toUpper();
    if (ext.isEmpty() || !MatchExtensionMask(masks, u'*' + ext)) continue;
    const QString path = entry.absoluteFilePath();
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
  const QFileInfoList subfolders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo& sub : subfolders) {
    // A link back up the tree would never end.
    if (sub.isSymLink()) continue;
    if (sub.isReadable() && sub.isExecutable()) ReScanDirSub(sub.absoluteFilePath(), position, list);
  }
}
