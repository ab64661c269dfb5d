/*
 * Asks the file system about names, contents and folder listings through POSIX calls on the bytes
 * EncodeFileName gives, and turns names read back into text with DecodeFileName. Failures come
 * back as default facts, false or an empty list, with no error code. FolderEntries classifies its
 * entries by the same lstat-then-stat steps as FileFacts. Nothing is remembered between calls, so
 * each answer holds for the moment of asking.
 */
#include "platform/win32/LocalFiles.h"
#include <QDir>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <algorithm>
#include "platform/win32/FileNames.h"

TFileFacts FileFacts(const QString& path) {
  TFileFacts facts;
  const QByteArray bytes = EncodeFileName(path);
  // A zero byte would end the name early in the C call and ask about a different, shorter path.
  if (bytes.isEmpty() || bytes.contains('\0')) return facts;
  struct stat st {};
  if (::lstat(bytes.constData(), &st) != 0) return facts;
  facts.IsSymLink = S_ISLNK(st.st_mode);
  // IsSymLink stays set here while Exists stays false, so PathExists answers false for such a
  // link.
  if (facts.IsSymLink && ::stat(bytes.constData(), &st) != 0) return facts;  // a dangling link
  facts.Exists = true;
  facts.IsDir = S_ISDIR(st.st_mode);
  facts.IsFile = S_ISREG(st.st_mode);
  if (facts.IsFile) facts.Size = st.st_size;
  facts.ModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return facts;
}

bool PathExists(const QString& path) { return FileFacts(path).Exists; }

bool ReadFileBytes(const QString& path, std::int64_t maxBytes, QByteArray& bytes) {
  bytes.clear();
  const QByteArray name = EncodeFileName(path);
  if (name.isEmpty() || name.contains('\0')) return false;
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Opening a folder read-only succeeds, so the type is checked here, on the descriptor that is
  // then read.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char piece[65536];
  while (bytes.size() < maxBytes) {
    // Asks for no more than is still wanted: with maxBytes 100000 a full first read takes 65536
    // and the next asks for 34464.
    const ssize_t n = ::read(fd, piece, std::size_t(std::min<std::int64_t>(sizeof piece, maxBytes - bytes.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(piece, n);
  }
  ::close(fd);
  return true;
}

QString JoinFolderName(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString AbsoluteFileName(const QString& path) {
  // An absolute path comes back uncleaned; "../x" under "/home/u" becomes "/home/x".
  if (path.startsWith(u'/')) return path;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  // Cleaned as Qt's absolute names are: "." and ".." go (a string operation, no file is asked).
  return QDir::cleanPath(JoinFolderName(DecodeFileName(cwd), path));
}

std::vector<TFolderEntry> FolderEntries(const QString& folder) {
  std::vector<TFolderEntry> entries;
  const QByteArray bytes = EncodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (bytes.contains('\0')) return entries;
  DIR* dir = ::opendir(bytes.constData());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..") continue;
    TFolderEntry entry;
    entry.Name = DecodeFileName(name);
    struct stat st {};
    const QByteArray full = bytes + '/' + QByteArray(e->d_name);
    if (::lstat(full.constData(), &st) == 0) {
      entry.IsSymLink = S_ISLNK(st.st_mode);
      // A dangling link stays in the list, but as neither folder nor file.
      if (entry.IsSymLink && ::stat(full.constData(), &st) != 0) st.st_mode = 0;
      entry.IsDir = S_ISDIR(st.st_mode);
      entry.IsFile = S_ISREG(st.st_mode);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
  return entries;
}
