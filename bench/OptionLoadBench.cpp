// Loading every option group (LoadAllOptions) and writing the player state (SavePlayerState) on
// a store that holds every key, in both store modes, each beside a plain reader of the same
// keys: QSettings over an INI file of the same content, and one prepared SQLite statement over
// a table of the same rows. Prints the median of each and the ratio.
//
//   zuv_bench_option_load [--runs N]
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include "foundation/files/DataFolder.h"
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Program.h"

namespace {
using Clock = std::chrono::steady_clock;

// The result is the middle of the sorted times, for 50 runs the 26th smallest. The function needs
// at least one run, because with none there is no element to index; main keeps the count at 1 or
// more.
double medianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  work();  // warm-up: files parsed, statements prepared, pages cached
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Identity tells under which of the two store keys the name belongs: IdentityKeyPath() or
// OptionAreaPath().
struct TKeyValue {
  QString Name;
  TOptionValue Value;
  bool Identity;
};

std::vector<TKeyValue> everyKey() {
  std::vector<TKeyValue> keys;
  for (const TOptionInfo& info : OptionTable()) {
    // Entries marked Again are left out, so they add no names to the list. An entry with Count 3
    // yields three names, for indexes 0, 1 and 2, which share the entry's default.
    if (info.Again) continue;
    for (int i = 0; i < info.Count; ++i)
      keys.push_back({OptionValueName(info, i), OptionDefault(info), OptionGroupKey(info.Group) == TOptionKey::Identity});
  }
  return keys;
}

void fillStore(const std::vector<TKeyValue>& keys) {
  // One pass for each of the two keys, because the writes go to the key that the block object has
  // opened on the shared SettingsStore.
  for (bool identity : {true, false}) {
    TStoreKeyBlock key(identity ? IdentityKeyPath() : OptionAreaPath());
    for (const TKeyValue& k : keys) {
      if (k.Identity != identity) continue;
      // A variant holds one alternative at a time, so at most one of these four tests writes.
      // Doubles are stored as text with the six significant digits QString::number gives by
      // default: 0.1234567 becomes "0.123457".
      if (const auto* b = std::get_if<bool>(&k.Value)) SettingsStore->WriteBool(k.Name, *b);
      if (const auto* i = std::get_if<std::int32_t>(&k.Value)) SettingsStore->WriteInteger(k.Name, *i);
      if (const auto* s = std::get_if<QString>(&k.Value)) SettingsStore->WriteString(k.Name, *s);
      if (const auto* d = std::get_if<double>(&k.Value)) SettingsStore->WriteString(k.Name, QString::number(*d));
    }
  }
}

// The option area must be open while SavePlayerState writes, so opening the key is part of the
// measured time.
void saveState() {
  TStoreKeyBlock key(OptionAreaPath());
  SavePlayerState();
}

// The names SavePlayerState writes, as they stand in the store after one save.
QStringList savedNames() {
  // Opens the store in the mode in force at the time of the call, so it must run before
  // UseIniSettings changes. If the key can't be opened, the list comes back empty.
  TZuvRegistry probe(UseIniSettings);
  QStringList names;
  if (probe.OpenKey(OptionAreaPath(), false)) probe.GetValueNames(names);
  probe.CloseKey();
  return names;
}

// The ratio is the program's time over the peer's, so above 1 means the program is slower: 3 ms
// against 2 ms prints 1.50.
void report(const char* what, double ours, double peer, const char* peerName) {
  std::printf("%-34s %8.3f ms   %-24s %8.3f ms   ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 50;
  // Recognised only as the last argument.
  const bool iniOnly = argc > 1 && std::strcmp(argv[argc - 1], "--ini-only") == 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  QTemporaryDir dir;
  // Set before the registry and the store are created, so that they work in the temporary folder
  // rather than in the user's settings.
  qputenv("ZUV_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
  SetProgramFolder(dir.path() + QStringLiteral("/"));
  InitializeZuvRegistry();
  InitializeOptionVariables();
  const std::vector<TKeyValue> keys = everyKey();
  std::printf("%zu stored names\n", keys.size());

  // INI mode beside QSettings on the same names and values.
  UseIniSettings = true;
  CreateSettingsStore();
  fillStore(keys);
  const double iniLoad = medianMs(runs, [] { LoadAllOptions(); });
  const double iniSave = medianMs(runs, saveState);
  // Taken while the INI store is still in use; the same list drives both peers' write tests.
  const QStringList saved = savedNames();
  {
    QSettings ini(dir.path() + QStringLiteral("/peer.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("OptionArea"));
    // The visit unwraps whichever type the variant holds, so QSettings receives a bool, integer,
    // string or double rather than the variant itself.
    for (const TKeyValue& k : keys) ini.setValue(k.Name, std::visit([](const auto& v) { return QVariant::fromValue(v); }, k.Value));
    // Flushes the new values first, so that the pending write does not fall into the read timing.
    ini.sync();
    const double peerLoad = medianMs(runs, [&] {
      for (const TKeyValue& k : keys) (void)ini.value(k.Name);
    });
    const double peerSave = medianMs(runs, [&] {
      for (const QString& name : saved) ini.setValue(name, 1);
    });
    report("LoadAllOptions, INI", iniLoad, peerLoad, "QSettings reads");
    report("SavePlayerState, INI", iniSave, peerSave, "QSettings writes");
  }

  if (iniOnly) return 0;
  // Registry mode beside a bare prepared statement over the same rows.
  FinalizeSettingsStore();
  // The INI store is closed and its shared file object dropped before the mode flips, so the
  // second store starts without them.
  DiscardSharedSettingsIni();
  UseIniSettings = false;
  CreateSettingsStore();
  fillStore(keys);
  const double regLoad = medianMs(runs, [] { LoadAllOptions(); });
  const double regSave = medianMs(runs, saveState);
  sqlite3* db = nullptr;
  sqlite3_open((dir.path() + QStringLiteral("/peer.db")).toUtf8().constData(), &db);
  sqlite3_exec(db,
               "CREATE TABLE v(key_id INTEGER, fold TEXT, name TEXT, type INTEGER, data BLOB,"
               " PRIMARY KEY(key_id, fold))",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  // Parameter 1 fills both fold and name. OR REPLACE lets this one statement serve the first fill
  // and the repeated saves, which would otherwise hit the primary key (key_id, fold) a second
  // time.
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO v VALUES(1, ?1, ?1, 4, ?2)", -1, &insert, nullptr);
  // One transaction around the whole fill; outside one, SQLite would commit after each insert.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const TKeyValue& k : keys) {
    const QByteArray fold = k.Name.toLower().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since fold dies at the end of the iteration.
    // The timed loops bind with SQLITE_STATIC instead, which is valid because their vectors
    // outlive the statements' use of them.
    sqlite3_bind_text(insert, 1, fold.constData(), int(fold.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, 1);
    sqlite3_step(insert);
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT type, data FROM v WHERE key_id = 1 AND fold = ?1", -1, &select, nullptr);
  // The names are lower-cased and encoded ahead of the timing, so the peer's figure holds only
  // binding, stepping and reading.
  std::vector<QByteArray> folds;
  for (const TKeyValue& k : keys) folds.push_back(k.Name.toLower().toUtf8());
  const double peerLoad = medianMs(runs, [&] {
    for (const QByteArray& fold : folds) {
      sqlite3_bind_text(select, 1, fold.constData(), int(fold.size()), SQLITE_STATIC);
      while (sqlite3_step(select) == SQLITE_ROW) (void)sqlite3_column_int(select, 1);
      sqlite3_reset(select);
    }
  });
  std::vector<QByteArray> savedFolds;
  for (const QString& name : saved) savedFolds.push_back(name.toLower().toUtf8());
  const double peerSave = medianMs(runs, [&] {
    // A whole save is one transaction, so its figure includes a single commit however many names
    // there are.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QByteArray& fold : savedFolds) {
      sqlite3_bind_text(insert, 1, fold.constData(), int(fold.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 2, 1);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  // Both statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any is
  // left.
  sqlite3_finalize(select);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  report("LoadAllOptions, registry", regLoad, peerLoad, "SQLite reads");
  report("SavePlayerState, registry", regSave, peerSave, "SQLite writes");

  // The option variables go first and the registry, which was set up first, goes last.
  FinalizeOptionVariables();
  FinalizeSettingsStore();
  DiscardSharedSettingsIni();
  FinalizeZuvRegistry();
  return 0;
}
