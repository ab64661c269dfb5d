/*
 * Turns open modes into POSIX calls and moves bytes through the resulting descriptor. FileOpen and
 * FileCreate check the mode and share openChecked, which reports failure through errno.
 * TFileStream turns that errno into an exception and closes the descriptor when destroyed, while
 * THandleStream leaves closing to its owner. The position lives in the descriptor, so reads,
 * writes and seeks act on it in turn.
 */
#include "platform/vcl/HandleStream.h"
#include "platform/win32/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bits 4 to 7 hold the share mode: 0x40 gives 4 and passes, 0x50 gives 5 and is refused.
bool shareModeValid(std::uint32_t mode) { return ((mode & 0xF0) >> 4) <= 4; }

THandle openChecked(const QString& fileName, int flags, int rights) {
  const QByteArray path = EncodeFileName(fileName);
  // An embedded NUL would end the C string early and open a different, shorter name.
  if (path.isEmpty() || path.contains('\0')) {
    errno = ENOENT;
    return InvalidFileHandle;
  }
  int fd;
  do {
    fd = ::open(path.constData(), flags | O_CLOEXEC, rights);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return InvalidFileHandle;
  // A folder opens on POSIX but is no file to stream.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EISDIR;
    return InvalidFileHandle;
  }
  return fd;
}

}  // namespace

THandle FileOpen(const QString& fileName, std::uint32_t mode) {
  static constexpr int access[3] = {O_RDONLY, O_WRONLY, O_RDWR};
  if ((mode & 3) == 3 || !shareModeValid(mode)) {
    errno = EINVAL;
    return InvalidFileHandle;
  }
  return openChecked(fileName, access[mode & 3], 0);
}

THandle FileCreate(const QString& fileName, std::uint32_t mode, int rights) {
  if (!shareModeValid(mode & 0xFF)) {
    errno = EINVAL;
    return InvalidFileHandle;
  }
  return openChecked(fileName, O_RDWR | O_CREAT | O_TRUNC, rights);
}

void FileClose(THandle handle) {
  if (handle >= 0) ::close(handle);
}

QString FileCreateErrorText(const QString& fileName, int error) {
  return QStringLiteral("Cannot create file \"%1\". %2").arg(ExpandFileName(fileName), SysErrorMessage(error));
}

QString FileOpenErrorText(const QString& fileName, int error) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(ExpandFileName(fileName), SysErrorMessage(error));
}

// One read may return less than asked, so it repeats until count is reached. An error after some
// bytes still returns those bytes.
std::int32_t THandleStream::Read(void* buffer, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, std::size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::int32_t(n);
  }
  return done;
}

std::int32_t THandleStream::Write(const void* buffer, std::int32_t count) {
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, std::size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::int32_t(n);
  }
  return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == soCurrent) whence = SEEK_CUR;
  else if (origin == soEnd) whence = SEEK_END;
  const off_t r = ::lseek(FHandle, off_t(offset), whence);
  return r < 0 ? -1 : std::int64_t(r);
}

void THandleStream::SetSize(std::int64_t newSize) {
  // A negative size never reaches ftruncate, so errno would be stale and EINVAL is passed instead.
  if (newSize < 0 || ::ftruncate(FHandle, off_t(newSize)) != 0) RaiseLastOSError(newSize < 0 ? EINVAL : errno);
  Seek(newSize, soBeginning);
}

TFileStream::TFileStream(const QString& fileName, std::uint32_t mode, int rights)
    : THandleStream(InvalidFileHandle), FFileName(fileName) {
  // All eight high bits must be set: 0xFF20 creates with share bits 0x20, while 0x0020 opens for
  // reading.
  if ((mode & fmCreate) == fmCreate) {
    FHandle = FileCreate(fileName, mode & 0xFF, rights);
    if (FHandle < 0) throw EFCreateError(FileCreateErrorText(fileName, errno));
  } else {
    FHandle = FileOpen(fileName, mode);
    if (FHandle < 0) throw EFOpenError(FileOpenErrorText(fileName, errno));
  }
}

TFileStream::~TFileStream() { FileClose(FHandle); }
