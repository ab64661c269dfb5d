// The recycle bin: a file lands in the trash of the data folder, also when that folder does not
// exist yet (Qt would otherwise move it below the current folder).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/shell/RecycleBin.h"

TEST(RecycleBin, AFileGoesToTheTrashOfAFreshDataFolder) {
  QTemporaryDir dir;
  const QByteArray old = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/not/yet")).toLocal8Bit());
  const QString file = dir.path() + QStringLiteral("/clip.mp4");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  EXPECT_TRUE(DeleteToRecycleBin(file));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/not/yet/Trash/files/clip.mp4")));
  EXPECT_FALSE(QDir(QDir::currentPath() + QStringLiteral("/files")).exists(QStringLiteral("clip.mp4")));
  EXPECT_FALSE(DeleteToRecycleBin(file));
  if (old.isEmpty()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", old);
}
