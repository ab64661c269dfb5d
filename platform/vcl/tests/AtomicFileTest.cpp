/*
 * Checks that a save either replaces the whole file or leaves the old state in place. The tests
 * work in temporary folders of their own, and several list the folder afterwards to find leftover
 * temporary files.
 */
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/tests/TestFiles.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hidden entries are listed too, so that a leftover whose name starts with a dot shows up.
QStringList folderEntries(const QString& path) {
  return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicFile, ReplacesContentsAndKeepsPermissions) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/cfg.ini";
  // Starts at -1, so the 0 expected below must have been written by the call.
  int error = -1;
  ASSERT_TRUE(SaveFileAtomically(path, "first", &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(readFile(path), "first");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(SaveFileAtomically(path, QByteArray()));
  EXPECT_EQ(readFile(path), "");
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(folderEntries(dir.path()), QStringList({"cfg.ini"}));  // no temporary file left
}

TEST(AtomicFile, ALinkKeepsPointingAtTheReplacedFile) {
  QTemporaryDir dir;
  const QString real = dir.path() + "/real.ini", link = dir.path() + "/link.ini";
  ASSERT_TRUE(SaveFileAtomically(real, "old"));
  ASSERT_TRUE(QFile::link(real, link));
  ASSERT_TRUE(SaveFileAtomically(link, "new"));
  // A plain rename onto the link's path would have put a regular file in place of the link.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readFile(real), "new");
}

TEST(AtomicFile, FailuresLeaveTheOldStateAndNoLeftovers) {
  QTemporaryDir dir;
  int error = 0;
  EXPECT_FALSE(SaveFileAtomically(dir.path() + "/absent/f", "x", &error));
  EXPECT_EQ(error, ENOENT);
  ASSERT_TRUE(QDir(dir.path()).mkpath("folder/inside"));
  EXPECT_FALSE(SaveFileAtomically(dir.path() + "/folder", "x", &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_TRUE(QFileInfo(dir.path() + "/folder/inside").isDir());
  EXPECT_FALSE(SaveFileAtomically(QString(), "x", &error));
  EXPECT_EQ(folderEntries(dir.path()), QStringList({"folder"}));
}

// A write that fails half-way (here the file-size limit cuts it) must not touch the old file.
TEST(AtomicFile, AFailedWriteKeepsTheOldFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/cfg.ini";
  ASSERT_TRUE(SaveFileAtomically(path, "old contents"));
  // The size limit holds for a whole process and would break later tests, so a child takes it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {16, 16};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    int error = 0;
    // 4096 bytes run into the limit of 16. With SIGXFSZ ignored the write fails with EFBIG instead
    // of ending the child, which then exits with 0; 1 means the save succeeded and 2 another
    // error. Leaving by _exit matters: returning from the test would run the destructor of dir and
    // remove the parent's folder.
    const bool ok = SaveFileAtomically(path, QByteArray(4096, 'n'), &error);
    ::_exit(ok ? 1 : (error == EFBIG ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(path), "old contents");
  EXPECT_EQ(folderEntries(dir.path()), QStringList({"cfg.ini"}));
}

}  // namespace
