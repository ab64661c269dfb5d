#include "platform/win32/SharedMemory.h"
#include "platform/win32/SessionFolder.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/win32/KernelObject.h"

using namespace zuv::win32;

namespace {
// A named block lives, as on Windows, while some process holds a handle to it: every handle
// holds a shared lock on its descriptor (gone with the process however it ends), and a block
// nobody locks is stale. The last handle closed removes the name.
class FileMapping : public KernelObject {
 public:
  ~FileMapping() override {
    if (fd < 0) return;
    if (!name.isEmpty() && flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(name.constData());
    close(fd);
  }
  int fd = -1;
  bool writable = true;
  QByteArray name;  // the shared-memory object's name; empty for an unnamed block
};

struct View {
  void* base;
  size_t length;
};

std::mutex viewLock;
std::map<const void*, View> views;

DWORD errorFromErrno(int e) {
  switch (e) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOMEM:
    case ENOSPC:
    case EFBIG: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
    case EINVAL: return ERROR_INVALID_NAME;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// The descriptor is kept so that views can be mapped after the first one.
HANDLE wrap(int fd, bool writable, const QByteArray& name = QByteArray()) {
  auto m = std::make_shared<FileMapping>();
  m->fd = fd;
  m->writable = writable;
  m->name = name;
  return insertHandle(m);
}

// Opens an existing named block for a new handle: false (and the name removed) when no process
// holds it any more, so that it counts as absent.
bool holdLiveBlock(int fd, const QByteArray& name) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    shm_unlink(name.constData());
    return false;
  }
  return flock(fd, LOCK_SH) == 0;
}

// Anyone can create names in the shared-memory folder: a block that another user made under our
// name is refused, and one we own is made private again.
bool ownedPrivately(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != getuid()) return false;
  return (st.st_mode & 077) == 0 || fchmod(fd, 0600) == 0;
}

off_t currentSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_size : -1;
}
}  // namespace

QString SharedMemoryObjectName(const QString& name) {
  QString clean;
  clean.reserve(name.size());
  for (QChar c : name) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                    u == '_' || u == '-';
    clean += ok ? c : QChar(u'_');
  }
  // Scoped like the windows the blocks point to: a block of another session (another runtime
  // folder) names windows this one cannot reach.
  return QStringLiteral("/rerudoza-%1-%2-%3").arg(getuid()).arg(SessionTag(), clean);
}

HANDLE CreateFileMappingW(HANDLE file, void*, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          const QString& name) {
  const ULONGLONG size = (ULONGLONG(maximumSizeHigh) << 32) | maximumSizeLow;
  if ((file != nullptr && file != INVALID_HANDLE_VALUE) || size == 0 ||
      (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool writable = protect == PAGE_READWRITE;
  int fd = -1;
  bool existed = false;
  QByteArray shmName;
  if (name.isEmpty()) {
    fd = memfd_create("rerudoza-mapping", MFD_CLOEXEC);
  } else {
    shmName = QFile::encodeName(SharedMemoryObjectName(name));
    // A second round when the block found was stale: then it is made anew.
    for (int round = 0; round < 2 && fd < 0; ++round) {
      fd = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) {
        existed = false;
        flock(fd, LOCK_SH);
        break;
      }
      if (errno != EEXIST) break;
      existed = true;
      fd = shm_open(shmName.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
      if (fd < 0) continue;
      if (!ownedPrivately(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      if (!holdLiveBlock(fd, shmName)) {
        close(fd);
        fd = -1;
      }
    }
  }
  if (fd < 0) {
    SetLastError(errorFromErrno(errno));
    return nullptr;
  }
  // Grow only: another process may be using a larger block of the same name.
  const off_t have = currentSize(fd);
  if (have < 0 || (ULONGLONG(have) < size && (!writable || ftruncate(fd, off_t(size)) != 0))) {
    const int e = have < 0 ? errno : (writable ? errno : EACCES);
    close(fd);
    SetLastError(errorFromErrno(e));
    return nullptr;
  }
  HANDLE h = wrap(fd, writable, shmName);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, const QString& name) {
  if (name.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
  const QByteArray shmName = QFile::encodeName(SharedMemoryObjectName(name));
  const int fd = shm_open(shmName.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(errorFromErrno(errno));
    return nullptr;
  }
  if (!ownedPrivately(fd)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!holdLiveBlock(fd, shmName)) {
    close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return wrap(fd, writable, shmName);
}

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto m = lookupHandleAs<FileMapping>(mapping);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  if (write && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const ULONGLONG offset = (ULONGLONG(offsetHigh) << 32) | offsetLow;
  const off_t size = currentSize(m->fd);
  const long page = sysconf(_SC_PAGESIZE);
  if (size < 0 || offset % ULONGLONG(page) != 0 || offset >= ULONGLONG(size) ||
      (bytes != 0 && bytes > ULONGLONG(size) - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t length = bytes ? bytes : size_t(ULONGLONG(size) - offset);
  void* base = mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, m->fd, off_t(offset));
  if (base == MAP_FAILED) {
    SetLastError(errorFromErrno(errno));
    return nullptr;
  }
  std::lock_guard g(viewLock);
  views[base] = View{base, length};
  return base;
}

BOOL UnmapViewOfFile(const void* baseAddress) {
  std::lock_guard g(viewLock);
  auto it = views.find(baseAddress);
  if (it == views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  munmap(it->second.base, it->second.length);
  views.erase(it);
  return TRUE;
}

BOOL DeleteSharedMemory(const QString& name) {
  if (name.isEmpty()) return FALSE;
  return shm_unlink(QFile::encodeName(SharedMemoryObjectName(name)).constData()) == 0 ? TRUE : FALSE;
}
