/*
 * Maps drive letters to paths, afresh on each call from the environment and the file system, with
 * nothing cached. The other lookups build on DriveTarget; a target that is not a folder is looked
 * up in /proc/mounts to find where its files are.
 */
#include "platform/cdrom/Drives.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace {
QString mountPointOf(const QString& device) {
  QFile mounts(QStringLiteral("/proc/mounts"));
  if (device.isEmpty() || !mounts.open(QIODevice::ReadOnly)) return {};
  const QString canonical = QFileInfo(device).canonicalFilePath();
  for (const QByteArray& line : mounts.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3) continue;
    const QString source = QString::fromUtf8(fields[0]);
    // Comparing resolved paths as well lets a symbolic link match the device it points to. An
    // empty canonical path is excluded, or two unresolvable names would count as equal.
    if (source != device && (canonical.isEmpty() || QFileInfo(source).canonicalFilePath() != canonical)) continue;
    QString point = QString::fromUtf8(fields[1]);
    point.replace(QStringLiteral("\\040"), QStringLiteral(" "));  // blanks are written as octal escapes
    return point;
  }
  return {};
}
}  // namespace

QString DriveTarget(QChar letter) {
  const QChar l = letter.toUpper();
  if (l < u'A' || l > u'Z') return {};
  const QByteArray name = "ZUV_DRIVE_" + QByteArray(1, char(l.unicode()));
  // An empty variable counts as unset. A mapped path is returned without testing that it exists,
  // so callers check.
  if (const char* mapped = std::getenv(name.constData()); mapped && *mapped) return QString::fromLocal8Bit(mapped);
  // A to C come from the environment alone; D is /dev/sr0 and F is /dev/sr2.
  if (l < u'D') return {};
  const QString device = QStringLiteral("/dev/sr%1").arg(l.unicode() - u'D');
  return QFileInfo::exists(device) ? device : QString();
}

QString DriveRootFolder(QChar letter) {
  const QString target = DriveTarget(letter);
  if (target.isEmpty()) return {};
  if (QFileInfo(target).isDir()) return target;
  return mountPointOf(target);
}

QStringList PresentDriveLetters() {
  QStringList letters;
  for (char16_t l = u'A'; l <= u'Z'; ++l)
    if (const QString t = DriveTarget(QChar(l)); !t.isEmpty() && QFileInfo::exists(t)) letters << QString(QChar(l));
  return letters;
}

QChar DriveLetterOf(const QString& path) {
  QString p = path;
  // Both spellings of the device prefix are four characters long.
  if (p.startsWith(QLatin1String("\\\\.\\")) || p.startsWith(QLatin1String("//./"))) p = p.mid(4);
  // The ASCII test matters because isLetter also accepts letters of other scripts.
  if (p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128) return p[0].toUpper();
  return {};
}
