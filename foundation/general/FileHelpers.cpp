#include "foundation/general/FileHelpers.h"
#include <QFileInfo>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/win32/Program.h"
#include "platform/win32/FileNames.h"

#ifndef ZUV_VERSION_TEXT
#define ZUV_VERSION_TEXT "0.1.0.0"
#endif

QString GetFileVersionText(const QString& executable) {
  if (QFileInfo(executable).canonicalFilePath() == QFileInfo(GetProgramFileName()).canonicalFilePath())
    return QStringLiteral(ZUV_VERSION_TEXT);
  return QString();
}

std::int64_t GetFileSize64(const QString& fileName) {
  const QByteArray path = EncodeFileName(fileName);
  struct stat st {};
  // Sized without opening what needs no opening: opening a FIFO waits for a writer.
  if (::stat(path.constData(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return st.st_size;
  if (!S_ISBLK(st.st_mode)) return 0;
  // A block device (a disc) tells its size only as the position of its end.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  return end > 0 ? end : 0;
}

void AppendToFile(const QString& fileName, const void* buffer, std::int32_t count) {
  if (count <= 0 || !buffer) return;
  const int fd = ::open(EncodeFileName(fileName).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* p = static_cast<const char*>(buffer);
  std::int64_t left = count;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::size_t(left));
    if (n <= 0) break;
    p += n;
    left -= n;
  }
  ::close(fd);
}

void FreePointerList(std::vector<void*>& list) {
  for (auto& p : list) {
    std::free(p);
    p = nullptr;
  }
  list.clear();
}
