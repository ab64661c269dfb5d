/*
 * Tells where the executable and its folder are, reading the /proc/self/exe link once and keeping
 * the answer. SetProgramFolder can put another folder in its place, a text guarded by
 * overrideLock.
 */
#include "platform/win32/Program.h"
#include <QFileInfo>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex overrideLock;
QString folderOverride;

QString realExecutable() {
  static const QString exe = [] {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length is passed on.
    return n > 0 ? QString::fromLocal8Bit(buf, int(n)) : QString();
  }();
  return exe;
}

QString withSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}
}  // namespace

QString GetProgramFileName() {
  std::lock_guard g(overrideLock);
  if (folderOverride.isEmpty()) return realExecutable();
  // The file name stays the real one: "/t/" over "/usr/bin/app" gives "/t/app".
  return folderOverride + QFileInfo(realExecutable()).fileName();
}

QString GetProgramFolder() {
  std::lock_guard g(overrideLock);
  if (!folderOverride.isEmpty()) return folderOverride;
  return withSlash(QFileInfo(realExecutable()).path());
}

void SetProgramFolder(const QString& folder) {
  std::lock_guard g(overrideLock);
  folderOverride = folder.isEmpty() ? QString() : withSlash(QString(folder).replace(u'\\', u'/'));
}
