/*
 * Derives a folder path from the environment or user id, and a tag from that path's hash; no
 * folder is created.
 */
#include "platform/win32/SessionFolder.h"
#include <QCryptographicHash>
#include <QFile>
#include <unistd.h>

QString SessionFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // A relative value is ignored.
  if (runtime.startsWith('/')) return QFile::decodeName(runtime) + QStringLiteral("/rerudoza");
  return QStringLiteral("/tmp/rerudoza-%1").arg(getuid());
}

QString SessionTag() {
  return QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(SessionFolder()), QCryptographicHash::Sha1).toHex().left(8));
}
