#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include "foundation/options/ProcessQueries.h"

namespace {

TEST(ProcessQueriesTest, FindsCountsAndEndsTheUsersOwnProcess) {
  QTemporaryDir dir;
  const QString name = QStringLiteral("zuvsleep%1").arg(getpid());
  const QString program = dir.path() + u'/' + name;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_FALSE(IsProcessRunning(name + QStringLiteral(".exe")));
  EXPECT_FALSE(KillProcessByName(name));
  QProcess child;
  child.start(program, {QStringLiteral("60")});
  ASSERT_TRUE(child.waitForStarted());
  EXPECT_TRUE(IsProcessRunning(name + QStringLiteral(".EXE")));
  EXPECT_EQ(CountProcessesByName(name), 1);
  EXPECT_TRUE(KillProcessByName(name + QStringLiteral(".exe")));
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(CountProcessesByName(name), 0);
}

TEST(ProcessQueriesTest, FindsItselfAndNothingForAnEmptyName) {
  const QString self = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
  EXPECT_GE(CountProcessesByName(self), 1);
  EXPECT_FALSE(IsProcessRunning(QString()));
}

}  // namespace
