/*
 * Looks resources up by type and upper-case name, first in a table filled at run time and then
 * among Qt's built-in files, and wraps the bytes found in a stream. A mutex guards the table
 * alone.
 */
#include "platform/vcl/ResourceStream.h"
#include <QFile>
#include <map>
#include <mutex>

namespace {
std::mutex tableLock;
// Built at the first call, so a static initialiser elsewhere can already register resources.
std::map<std::pair<int, QString>, QByteArray>& table() {
  static std::map<std::pair<int, QString>, QByteArray> t;
  return t;
}
}  // namespace

void RegisterResource(int type, const QString& name, const QByteArray& data) {
  std::lock_guard lock(tableLock);
  // Registering the same type and name again replaces the earlier data.
  table()[{type, name.toUpper()}] = data;
}

void UnregisterResource(int type, const QString& name) {
  std::lock_guard lock(tableLock);
  table().erase({type, name.toUpper()});
}

bool FindResourceData(int type, const QString& name, QByteArray& data) {
  {
    // The lock ends with this block, before the slower file read.
    std::lock_guard lock(tableLock);
    auto it = table().find({type, name.toUpper()});
    if (it != table().end()) {
      data = it->second;
      return true;
    }
  }
  QFile f(QStringLiteral(":/zuv/%1/%2").arg(type).arg(name.toUpper()));
  if (!f.open(QIODevice::ReadOnly)) return false;
  data = f.readAll();
  return true;
}

TResourceStream::TResourceStream(HINSTANCE, const QString& name, int type) {
  if (!FindResourceData(type, name, FData)) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
  // Read only: constData keeps a resource shared (data() would copy it, and built-in data is
  // the program's own image).
  SetPointer(const_cast<char*>(FData.constData()), FData.size());
}
