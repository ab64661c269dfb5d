/*
 * Checks named shared memory blocks that are reached through Win32 calls and kept as POSIX shared
 * memory objects. A test creates a block by name, maps a view of it and then looks at it through a
 * second handle, a peer process or the object under /dev/shm. The fixture gives each test its own
 * name and deletes that block afterwards. Several tests make objects directly with shm_open to set
 * up states such as wrong permissions, another owner or a block nobody holds. GetLastError is read
 * straight after the call it belongs to, since it also tells a new block from an existing one.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/win32/SessionFolder.h"
#include "platform/win32/SharedMemory.h"

namespace {
// A block name of this test process, removed again afterwards.
class SharedMemoryTest : public ::testing::Test {
 protected:
  // The process id separates test processes running side by side, and the counter separates the
  // tests within one.
  void SetUp() override { name_ = QStringLiteral("ZuvTest.%1.%2").arg(getpid()).arg(counter_++); }
  // Runs after a failed ASSERT too; a shared memory object would otherwise outlive the process.
  void TearDown() override { DeleteSharedMemory(name_); }
  QString name_;
  // Static because the framework builds a new fixture object for each test; a plain member would
  // start at 0 every time.
  static inline int counter_ = 0;
};

// INVALID_HANDLE_VALUE asks for memory with no file behind it. The size goes into the low half of
// the 64-bit length, the high half being 0.
HANDLE createBlock(const QString& name, DWORD size) {
  return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
}
}  // namespace

TEST_F(SharedMemoryTest, AnotherProcessSeesTheBlockByName) {
  HANDLE h = createBlock(name_, 12);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Volatile because the peer writes slot 2 behind the compiler's back; the later read must not
  // reuse the zero seen here. The 12 bytes are three DWORD slots.
  auto* block = static_cast<volatile DWORD*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 12));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0] | block[1] | block[2], 0u);  // a new block starts zero-filled
  block[0] = 0x00ABCDEF;
  block[1] = 7;

  QProcess peer;
  peer.start(QStringLiteral(WIN32_SHM_PEER), {name_, QStringLiteral("4242")});
  ASSERT_TRUE(peer.waitForFinished(30000));
  // The peer returns 2, 3 or 4 for a wrong argument count, a failed open or a failed mapping, so
  // the code tells which step went wrong.
  EXPECT_EQ(peer.exitCode(), 0);
  // 0x00ABCDEF is 11259375 in decimal, and "existing" shows that the peer joined this block
  // instead of making its own.
  EXPECT_EQ(peer.readAllStandardOutput().trimmed(), QByteArray("existing 11259375 7"));
  EXPECT_EQ(block[2], 4242u);

  EXPECT_TRUE(UnmapViewOfFile(const_cast<DWORD*>(block)));
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(SharedMemoryTest, OpeningAgainReportsThatItExists) {
  HANDLE a = createBlock(name_, 12);
  HANDLE b = createBlock(name_, 12);
  ASSERT_NE(b, nullptr);
  // The call succeeds and still sets an error code, so a valid handle alone does not say who
  // created the block.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 12));
  // Length 0 maps from the offset to the end of the block.
  auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(va && vb);
  va[5] = 'x';
  EXPECT_EQ(vb[5], 'x');
  // The view outlives the handles.
  CloseHandle(a);
  CloseHandle(b);
  va[6] = 'y';
  EXPECT_EQ(vb[6], 'y');
  UnmapViewOfFile(va);
  UnmapViewOfFile(vb);
}

TEST_F(SharedMemoryTest, BlockIsPrivateToTheUser) {
  HANDLE h = createBlock(name_, 12);
  ASSERT_NE(h, nullptr);
  struct stat st;
  // Linux shows POSIX shared memory objects as files here. The object name brings its own leading
  // slash, so none is added.
  ASSERT_EQ(stat(QFile::encodeName(QStringLiteral("/dev/shm") + SharedMemoryObjectName(name_)).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  CloseHandle(h);
}

TEST_F(SharedMemoryTest, NamesAreSanitised) {
  // User id and session tag are part of every name, which keeps equal block names of different
  // users or sessions apart.
  const QString prefix = QStringLiteral("/rerudoza-%1-%2-").arg(getuid()).arg(SessionTag());
  EXPECT_EQ(SharedMemoryObjectName(QStringLiteral("Zuv3.0")), prefix + QStringLiteral("Zuv3.0"));
  EXPECT_EQ(SharedMemoryObjectName(QStringLiteral("a/b c\\d")), prefix + QStringLiteral("a_b_c_d"));
  // Dots are kept and only the slash is replaced, which leaves a single name component.
  EXPECT_EQ(SharedMemoryObjectName(QStringLiteral("../x")), prefix + QStringLiteral(".._x"));
  EXPECT_EQ(SharedMemoryObjectName(QStringLiteral("한")), prefix + QStringLiteral("_"));
}

// A block is scoped like the windows it points to: another session's runtime folder names
// another block, the same folder the same one.
TEST_F(SharedMemoryTest, BlocksAreScopedToTheSession) {
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", "/run/user/first");
  const QString first = SharedMemoryObjectName(QStringLiteral("Zuv3.0"));
  qputenv("XDG_RUNTIME_DIR", "/run/user/second");
  const QString second = SharedMemoryObjectName(QStringLiteral("Zuv3.0"));
  // Going back to the first folder shows that the name depends on the current environment alone,
  // not on the order of calls.
  qputenv("XDG_RUNTIME_DIR", "/run/user/first");
  EXPECT_EQ(SharedMemoryObjectName(QStringLiteral("Zuv3.0")), first);
  EXPECT_NE(first, second);
  // A null value means the variable was unset, which differs from empty, so it is removed again
  // rather than set to "".
  if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(SharedMemoryTest, ErrorsAreReportedNotRaised) {
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name_), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(createBlock(name_, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x7777), FILE_MAP_WRITE, 0, 0, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  int local = 0;
  EXPECT_FALSE(UnmapViewOfFile(&local));

  HANDLE h = createBlock(name_, 12);
  ASSERT_NE(h, nullptr);
  // 13 is one byte past the block. The limit is the requested size, not the larger memory page
  // behind it.
  EXPECT_EQ(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 13), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE ro = OpenFileMappingW(FILE_MAP_READ, FALSE, name_);
  ASSERT_NE(ro, nullptr);
  // The access asked for on opening caps the views: a read-only handle gives no writable one, even
  // to the block's owner.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 12), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(ro);
  CloseHandle(h);
}

TEST_F(SharedMemoryTest, ExistingSmallerBlockGrows) {
  HANDLE small = createBlock(name_, 4);
  // The second request has to extend the 4-byte block, or the 12-byte view below would reach past
  // its end.
  HANDLE big = createBlock(name_, 12);
  ASSERT_NE(big, nullptr);
  void* v = MapViewOfFile(big, FILE_MAP_ALL_ACCESS, 0, 0, 12);
  EXPECT_NE(v, nullptr);
  UnmapViewOfFile(v);
  CloseHandle(small);
  CloseHandle(big);
}

TEST_F(SharedMemoryTest, ForeignOrOpenBlocksAreNotTrusted) {
  const QByteArray shmName = QFile::encodeName(SharedMemoryObjectName(name_));
  const int fd = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // Set with fchmod because the umask would filter a mode passed to shm_open.
  ASSERT_EQ(fchmod(fd, 0666), 0);
  HANDLE h = createBlock(name_, 12);
  ASSERT_NE(h, nullptr);
  struct stat st;
  // Reads the original object through its own descriptor, so a new block put in its place would
  // not satisfy the check.
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // made private again
  // Closing the last handle also removes the name, which the exclusive create further down relies
  // on.
  CloseHandle(h);

  close(fd);

  // Another user's block under our name (held open by that user, so not stale).
  const int foreign = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(foreign, 0);
  if (fchown(foreign, 65534, 65534) != 0) {
    close(foreign);
    GTEST_SKIP() << "changing the owner needs root";
  }
  // The shared lock plays the part of a live holder; an unheld block would count as absent, not as
  // denied.
  flock(foreign, LOCK_SH);
  EXPECT_EQ(createBlock(name_, 12), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name_), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  close(foreign);
}

// A block lives while a handle to it is open somewhere: the last one closed removes it, and one
// left behind by a process that ended without closing it (here made by hand, held by nobody)
// counts as absent.
TEST_F(SharedMemoryTest, ABlockNobodyHoldsIsGone) {
  const QByteArray path = QFile::encodeName(QStringLiteral("/dev/shm") + SharedMemoryObjectName(name_));
  HANDLE a = createBlock(name_, 12);
  HANDLE b = OpenFileMappingW(FILE_MAP_READ, FALSE, name_);
  ASSERT_TRUE(a && b);
  CloseHandle(a);
  // The creator's handle is closed, but the read-only one still keeps the name alive.
  EXPECT_EQ(access(path.constData(), F_OK), 0);
  CloseHandle(b);
  EXPECT_NE(access(path.constData(), F_OK), 0);

  const int left = shm_open(QFile::encodeName(SharedMemoryObjectName(name_)).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(left, 0);
  ASSERT_EQ(ftruncate(left, 12), 0);
  // Closing the descriptor does not remove the object; its name stays until something unlinks it.
  close(left);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name_), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // O_EXCL fails if the name exists, so success proves that the failed open above also removed the
  // leftover.
  const int again = shm_open(QFile::encodeName(SharedMemoryObjectName(name_)).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(again, 0);
  close(again);
  HANDLE fresh = createBlock(name_, 12);
  ASSERT_NE(fresh, nullptr);
  // The leftover, this time of size zero, is not reported as existing: the caller sees a newly
  // made block.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(fresh);
}
