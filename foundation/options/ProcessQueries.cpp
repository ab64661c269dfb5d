#include "foundation/options/ProcessQueries.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct TProcessEntry {
  pid_t Pid;
  uid_t Uid;
  QString ExeName;  // lower case
};

QString executableName(const QString& procDir) {
  const QString target = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
  if (!target.isEmpty()) return QFileInfo(target).fileName().remove(QStringLiteral(" (deleted)")).toLower();
  // Another user's process: its short command name is all the system tells.
  QFile comm(procDir + QStringLiteral("/comm"));
  if (!comm.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLocal8Bit(comm.readAll()).trimmed().toLower();
}

std::vector<TProcessEntry> snapshot() {
  std::vector<TProcessEntry> entries;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : pids) {
    bool ok = false;
    const pid_t pid = name.toInt(&ok);
    if (!ok || pid <= 0) continue;
    const QString dir = QStringLiteral("/proc/") + name;
    struct stat st {};
    if (stat(QFile::encodeName(dir).constData(), &st) != 0) continue;
    entries.push_back({pid, st.st_uid, executableName(dir)});
  }
  return entries;
}

bool matches(const TProcessEntry& entry, const QString& exeName) {
  const QString wanted = QFileInfo(exeName).fileName().toLower();
  if (wanted.isEmpty() || entry.ExeName.isEmpty()) return false;
  if (entry.ExeName == wanted) return true;
  return wanted.endsWith(QStringLiteral(".exe")) && entry.ExeName == wanted.chopped(4);
}

}  // namespace

bool IsProcessRunning(const QString& exeName) { return CountProcessesByName(exeName) > 0; }

std::int32_t CountProcessesByName(const QString& exeName) {
  std::int32_t count = 0;
  for (const TProcessEntry& entry : snapshot())
    if (matches(entry, exeName)) ++count;
  return count;
}

bool KillProcessByName(const QString& exeName) {
  bool ended = false;
  const uid_t self = getuid();
  const pid_t own = getpid();
  for (const TProcessEntry& entry : snapshot()) {
    if (entry.Uid != self || entry.Pid == own || !matches(entry, exeName)) continue;
    if (kill(entry.Pid, SIGKILL) == 0) ended = true;
  }
  return ended;
}
