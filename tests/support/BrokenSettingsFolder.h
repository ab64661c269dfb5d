#pragma once
// Settings folders the player cannot write, as ZUV_CONFIG_HOME values: a plain file where the
// "rerudoza" folder belongs, a folder without write rights, and a folder where "registry.db"
// belongs. Rights do not stop root, so for root the read-only folder is one that cannot be made
// (below /proc).
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

enum class TBrokenSettings { PlainFile, ReadOnlyFolder, DatabaseIsAFolder };

struct TBrokenSettingsCase {
  TBrokenSettings kind;
  const char* name;
};
inline constexpr TBrokenSettingsCase kBrokenSettingsCases[] = {
    {TBrokenSettings::PlainFile, "the settings folder is a plain file"},
    {TBrokenSettings::ReadOnlyFolder, "the settings folder is read-only"},
    {TBrokenSettings::DatabaseIsAFolder, "registry.db is a folder"},
};

// Makes the case in root, an empty folder of the caller's; the value for ZUV_CONFIG_HOME.
inline QString MakeBrokenSettings(TBrokenSettings kind, const QString& root) {
  const QString folder = root + QStringLiteral("/rerudoza");
  switch (kind) {
    case TBrokenSettings::PlainFile: {
      QFile file(folder);
      if (file.open(QIODevice::WriteOnly)) file.write("not a folder\n");
      break;
    }
    case TBrokenSettings::ReadOnlyFolder:
      if (geteuid() == 0) return QStringLiteral("/proc/self/rerudoza-settings");
      QDir().mkpath(folder);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
      break;
    case TBrokenSettings::DatabaseIsAFolder:
      QDir().mkpath(folder + QStringLiteral("/registry.db"));
      break;
  }
  return root;
}

// Every name below root with its size: the same list before and after shows nothing was written.
inline QStringList SettingsTree(const QString& root) {
  QStringList tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    tree << QStringLiteral("%1 %2").arg(info.filePath()).arg(info.isDir() ? -1 : info.size());
  }
  tree.sort();
  return tree;
}
