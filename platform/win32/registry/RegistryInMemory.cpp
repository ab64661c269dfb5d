/*
 * Records, for each database path, whether this process serves it from its file or from memory.
 * The first successful SettleOnFile or HoldInMemory on an undecided path fixes the choice; after
 * that only a forced HoldInMemory can move it from file to memory, and nothing here moves it back.
 * TRegistryStore consults this record before it opens a connection, and placesLock guards the one
 * map behind it.
 */
#include "platform/win32/registry/RegistryInMemory.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

#include "platform/win32/registry/RegistryStore.h"

namespace zuvreg {
namespace {

enum class TPlace { Undecided, File, Memory };

struct TDatabase {
  TPlace place = TPlace::Undecided;
  int number = 0;  // names the memory database
  QString reason;
  sqlite3* keeper = nullptr;  // a memory database lives while a connection to it is open
};

std::mutex placesLock;
std::map<QString, TDatabase> places;

TDatabase& entry(const QString& path) {
  auto [it, added] = places.try_emplace(path);
  // Entries are never erased, so the size after insertion is a fresh number: 1 for the first path,
  // 2 for the second.
  if (added) it->second.number = int(places.size());
  return it->second;
}

}  // namespace

QByteArray InMemoryUri(const QString& path) {
  std::lock_guard lock(placesLock);
  // memdb shares a database between the connections of a process when its name begins with "/".
  return "file:/rerudoza-registry-" + QByteArray::number(entry(path).number) + "?vfs=memdb";
}

bool SettleOnFile(const QString& path) {
  std::lock_guard lock(placesLock);
  TDatabase& d = entry(path);
  if (d.place == TPlace::Undecided) d.place = TPlace::File;
  return d.place == TPlace::File;
}

bool HoldInMemory(const QString& path, const QString& reason, bool force) {
  // Fetched before the block below, because InMemoryUri takes placesLock itself and one thread
  // cannot lock a std::mutex twice.
  const QByteArray uri = InMemoryUri(path);
  bool dropConnections = false;
  {
    std::lock_guard lock(placesLock);
    TDatabase& d = entry(path);
    if (d.place == TPlace::Memory) return true;
    if (d.place == TPlace::File && !force) return false;
    sqlite3* keeper = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(uri.constData(), &keeper, flags, nullptr) != SQLITE_OK) {
      sqlite3_close(keeper);
      return false;
    }
    dropConnections = d.place == TPlace::File;
    d.place = TPlace::Memory;
    d.reason = reason;
    d.keeper = keeper;  // kept until the process ends
  }
  if (dropConnections) TRegistryStore::ForgetConnections();
  return true;
}

bool HeldInMemory(const QString& path, QString* reason) {
  std::lock_guard lock(placesLock);
  const auto it = places.find(path);
  if (it == places.end() || it->second.place != TPlace::Memory) return false;
  if (reason) *reason = it->second.reason;
  return true;
}

}  // namespace zuvreg
