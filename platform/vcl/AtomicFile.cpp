/*
 * The public saves differ in how they supply the bytes and whether a link is followed, and meet in
 * one routine. That routine settles the target, opens a temporary file under an unused name, hands
 * the writer a put function that ends in writeAll, and goes on to flush, close and rename only
 * while the steps before succeeded. Failures travel as errno, so it is copied before another
 * system call can change it.
 */
#include "platform/vcl/AtomicFile.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system may take fewer bytes than offered: of 10 with 4 taken, the next turn offers the last
// 6. An empty piece succeeds without a call.
bool writeAll(int fd, const char* p, qsizetype n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, std::size_t(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A return of zero sets no errno, and the caller reads errno.
      if (w == 0) errno = EIO;
      return false;
    }
    p += w;
    n -= w;
  }
  return true;
}

bool fail(int* error, int code) {
  if (error) *error = code;
  return false;
}

bool saveAtomically(const QString& fileName, const std::function<bool(const TPiecePut&)>& write, int* error,
                    bool followLinks) {
  if (fileName.isEmpty()) return fail(error, ENOENT);
  QString target = fileName;
  const QFileInfo info(fileName);
  if (followLinks && info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty()) target = resolved;
  }
  const QByteArray path = QFile::encodeName(target);
  struct stat old;
  // Without following, a link counts as no old file, so its mode is not carried over.
  const bool hadOld = (followLinks ? ::stat(path.constData(), &old) : ::lstat(path.constData(), &old)) == 0 && !S_ISLNK(old.st_mode);
  if (hadOld && S_ISDIR(old.st_mode)) return fail(error, EISDIR);

  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : path.left(slash));
  // For /d/a.txt the folder is /d and the stem /d/.a.txt.tmp, to which a random number in base 36
  // is added.
  const QByteArray stem = (slash < 0 ? QByteArray() : path.left(slash + 1)) + '.' + path.mid(slash + 1) + ".tmp";
  QByteArray tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    // 0666 lets the umask decide for a new file, as for any file the program creates.
    fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a taken name is worth another try.
    if (fd < 0 && errno != EEXIST) return fail(error, errno);
  }
  if (fd < 0) return fail(error, EEXIST);

  // The replacement keeps the old file's permissions.
  bool ok = false;
  try {
    ok = (!hadOld || ::fchmod(fd, old.st_mode & 07777) == 0) &&
         write([fd](QByteArrayView piece) { return writeAll(fd, piece.data(), piece.size()); }) && ::fsync(fd) == 0;
  } catch (...) {
    errno = EIO;  // the content could not be made: the old file stays
  }
  int code = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && ::rename(tmp.constData(), path.constData()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(tmp.constData());
    return fail(error, code);
  }
  // Make the rename itself durable.
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the new file is already in place, so a failure here is not reported.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  if (error) *error = 0;
  return true;
}

std::function<bool(const TPiecePut&)> whole(const QByteArray& bytes) {
  return [&bytes](const TPiecePut& put) { return put(bytes); };
}

}  // namespace

bool SaveFileAtomically(const QString& fileName, const QByteArray& bytes, int* error) {
  return saveAtomically(fileName, whole(bytes), error, true);
}

bool SaveFileAtomically(const QString& fileName, const std::function<bool(const TPiecePut&)>& write, int* error) {
  return saveAtomically(fileName, write, error, true);
}

bool SaveFileAtomicallyNoFollow(const QString& fileName, const QByteArray& bytes, int* error) {
  return saveAtomically(fileName, whole(bytes), error, false);
}
