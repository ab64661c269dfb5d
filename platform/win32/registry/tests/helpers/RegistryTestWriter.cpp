// A second process for the registry tests. Modes:
//   write <prefix> <count>  create <count> keys and values, then print "done"
//   loop <prefix>           write values forever, printing each index once it is committed
//   hold                    commit one value, then stop inside an open write transaction
#include "platform/win32/registry/RegistryApi.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

LONG SetDword(HKEY h, const QString& name, DWORD v) {
  return RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
}

HKEY Create(const QString& path) {
  HKEY h = nullptr;
  // An existing key is opened rather than refused, which lets several processes share one path.
  // The caller owns the returned handle.
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return h;
}

int Write(const QString& prefix, int count) {
  HKEY shared = Create("Software\\Race\\Shared");
  if (!shared) return 2;
  for (int i = 0; i < count; ++i) {
    // Keys are separate per prefix, while values in Shared carry the prefix in their name. For
    // prefix A and i = 3 that is key A\K3 and value A-3, so writers meet in one key without
    // overwriting each other.
    HKEY own = Create(QString("Software\\Race\\%1\\K%2").arg(prefix).arg(i));
    if (!own || SetDword(own, "v", DWORD(i)) != ERROR_SUCCESS) return 3;
    RegCloseKey(own);
    if (SetDword(shared, QString("%1-%2").arg(prefix).arg(i), DWORD(i)) != ERROR_SUCCESS) return 4;
  }
  RegCloseKey(shared);
  std::printf("done\n");
  return 0;
}

int Loop(const QString& prefix) {
  HKEY h = Create("Software\\Killed\\" + prefix);
  if (!h) return 2;
  for (DWORD i = 0;; ++i) {
    if (SetDword(h, QString("N%1").arg(i), i) != ERROR_SUCCESS) return 3;
    std::printf("%u\n", i);
    // Output to a pipe is buffered and this loop has no normal end, so without the flush a killed
    // process would lose indexes it had already stored.
    std::fflush(stdout);
  }
}

int Hold() {
  HKEY h = Create("Software\\Held");
  if (!h || SetDword(h, "committed", 1) != ERROR_SUCCESS) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open(RegistryDatabasePath().toUtf8().constData(), &db) != SQLITE_OK) return 3;
  // Waits up to ten seconds for another connection's lock instead of failing at once.
  sqlite3_busy_timeout(db, 10000);
  // IMMEDIATE takes the write lock at the start. The statements add a DWORD 1 and change the
  // committed 1 to 2, both little-endian, and no COMMIT follows.
  const char* sql =
      "BEGIN IMMEDIATE;"
      "INSERT INTO key_values(key_id, name, fold, seq, type, data)"
      " SELECT id, 'uncommitted', 'UNCOMMITTED', 99, 4, x'01000000' FROM keys WHERE fold = 'HELD';"
      "UPDATE key_values SET data = x'02000000' WHERE fold = 'COMMITTED';";
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
  std::printf("holding\n");
  std::fflush(stdout);
  // pause returns after a handled signal, hence the loop; the open connection keeps the
  // transaction pending.
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], std::atoi(argv[3]));
  if (argc >= 3 && std::strcmp(argv[1], "loop") == 0) return Loop(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "hold") == 0) return Hold();
  std::fprintf(stderr, "usage: %s write <prefix> <count> | loop <prefix> | hold\n", argv[0]);
  return 1;
}
