#include "platform/shell/RecycleBin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool DeleteToRecycleBin(const QString& path) {
  if (!QFileInfo::exists(path)) return false;
  // Without the data folder Qt cannot make the trash and moves the file into "files" below the
  // current folder instead; the folder is made first, and a file that did not land in a trash
  // is put back.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty() || !QDir().mkpath(data)) return false;
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash)) return false;
  if (QFileInfo(inTrash).isAbsolute() && inTrash.contains(QLatin1String("Trash"))) return true;
  QFile::rename(inTrash, path);
  return false;
}
