/*
 * Wraps POSIX file calls so that a rewritten copy can replace its original. Failures come back as
 * false or null, except in RemoveTagFile, which reports none.
 */
#include "playlist/tags/TagFiles.h"
#include "platform/win32/FileNames.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray native(const QString& name) { return EncodeFileName(name); }

class TOwnedHandleStream : public THandleStream {
 public:
  using THandleStream::THandleStream;
  // The stream owns its descriptor, so destroying it closes the file.
  ~TOwnedHandleStream() override { FileClose(FHandle); }
};
}  // namespace

bool ClearTagFileAttributes(const QString& fileName) {
  struct stat st {};
  const QByteArray path = native(fileName);
  // Directories and devices are refused; a link is judged by the file it points to.
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & S_IWUSR) return true;
  return ::chmod(path.constData(), st.st_mode | S_IWUSR) == 0;
}

std::unique_ptr<THandleStream> CreateExclusiveTagFile(const QString& fileName) {
  const int fd = ::open(native(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<TOwnedHandleStream>(fd);
}

bool ReplaceTagFile(const QString& target, const QString& temp) {
  struct stat st {};
  const QByteArray to = native(target), from = native(temp);
  // The mode is set before the rename, so that the file does not first appear under the target's
  // name with mode 0600.
  if (::stat(to.constData(), &st) == 0) ::chmod(from.constData(), st.st_mode & 07777);
  return ::rename(from.constData(), to.constData()) == 0;
}

void RemoveTagFile(const QString& fileName) { ::unlink(native(fileName).constData()); }
