#pragma once
// Files made by the bytes of their names, as disks from other systems hold them: Qt's file
// classes would write a name that is no UTF-8 with U+FFFD in its place.
#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool WriteByteNamedFile(const QByteArray& path, const QByteArray& body) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, body.constData(), size_t(body.size())) == body.size();
  return ::close(fd) == 0 && ok;
}

// A copy of a file (named as Qt names it) under a name given by its bytes.
inline bool CopyToByteName(const QString& from, const QByteArray& to) {
  QFile source(from);
  return source.open(QIODevice::ReadOnly) && WriteByteNamedFile(to, source.readAll());
}
