/*
 * Moves external filter entries between the settings store and TFakeFilter records, and turns a
 * chosen entry into a graph candidate. The read and write functions work on whichever key the
 * caller has opened in the store, so a TStoreKeyBlock has to be alive around them. CreateExtFilter
 * opens the keys itself: it first collects the entry names, then visits them in sorted order,
 * counting down the enabled entries of the wanted kind. Its result is either a registered filter
 * found by display name or a module loaded from a file.
 */
#include "pipeline/extfilters/ExtFilterEntries.h"

#include <QStringList>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/win32/Path.h"

namespace {

// Returns def itself after a failed read, so the result does not depend on what the store left in
// v.
std::int32_t readInt(TZuvRegistry* s, const QString& name, std::int32_t def) {
  std::int32_t v = def;
  return s->TryReadInteger(name, v) ? v : def;
}

QString readText(TZuvRegistry* s, const QString& name) {
  QString v;
  return s->TryReadString(name, v) ? v : QString();
}

GUID readGuid(TZuvRegistry* s, const QString& name) {
  GUID g = GUID_NULL;
  QString text;
  // Missing text and text that does not parse both end as GUID_NULL; the reset drops whatever a
  // failed parse left in g.
  if (s->TryReadString(name, text) && !GuidFromString(text, g)) g = GUID_NULL;
  return g;
}

}  // namespace

QString ExtFilterListPath() { return IdentityKeyPath() + u'\\' + ExtFilterListKey; }

bool IsLoadableFilterPath(const QString& path) { return !path.isEmpty() && IsAbsolutePath(path); }

// Entry may be a reused record: both lists are emptied and the scalar values overwritten, so
// nothing old survives a missing value.
void ReadExtFilterEntry(TZuvRegistry* Store, TFakeFilter& Entry) {
  Entry.guids.Clear();
  Entry.backup.Clear();
  Entry.fDisabled = readInt(Store, QStringLiteral("Disabled"), 0) != 0;
  // Only the low byte of the stored number counts: 0x101 reads as 1.
  Entry.ftype = TFilterType(readInt(Store, QStringLiteral("ftype"), 0) & 0xFF);
  Entry.dispname = readText(Store, QStringLiteral("dispname"));
  Entry.path = readText(Store, QStringLiteral("path"));
  Entry.name = readText(Store, QStringLiteral("name"));
  Entry.clsid = readGuid(Store, QStringLiteral("clsid"));
  Entry.iLoadType = TMeritType(readInt(Store, QStringLiteral("LoadType"), 0) & 0xFF);
  // The store holds signed 32-bit numbers. A merit of 0x80000001 is written as -2147483647, and
  // this cast restores the same bits.
  Entry.dwMerit = DWORD(readInt(Store, QStringLiteral("Merit"), 0));
  for (int i = 0;; ++i) {
    const QString name = QStringLiteral("Guid%1").arg(i);
    QString text;
    // The first missing number ends the list: with Guid0, Guid1 and Guid3 stored, two ids are
    // read.
    if (!Store->TryReadString(name, text)) break;
    GUID g = GUID_NULL;
    // A malformed id still takes its place as GUID_NULL. Dropping it would shift the later ids and
    // break up the pairs.
    if (!GuidFromString(text, g)) g = GUID_NULL;
    Entry.guids.Add(g);
  }
  Entry.ext = readText(Store, QStringLiteral("ext"));
}

void WriteExtFilterEntry(const TFakeFilter& Entry, TZuvRegistry* Store) {
  Store->WriteInteger(QStringLiteral("Disabled"), Entry.fDisabled ? 1 : 0);
  Store->WriteInteger(QStringLiteral("ftype"), std::int32_t(Entry.ftype));
  Store->WriteString(QStringLiteral("dispname"), Entry.dispname);
  Store->WriteString(QStringLiteral("path"), Entry.path);
  Store->WriteString(QStringLiteral("name"), Entry.name);
  Store->WriteString(QStringLiteral("clsid"), GuidToString(Entry.clsid));
  Store->WriteInteger(QStringLiteral("LoadType"), std::int32_t(Entry.iLoadType));
  Store->WriteInteger(QStringLiteral("Merit"), std::int32_t(Entry.dwMerit));
  // Numbered from 0 without a gap, as the reader stops at the first missing number.
  for (int i = 0; i < Entry.guids.Count(); ++i)
    Store->WriteString(QStringLiteral("Guid%1").arg(i), GuidToString(Entry.guids.Items(i)));
  Store->WriteString(QStringLiteral("ext"), Entry.ext);
}

TBaseGraphFilter* CreateExtFilter(int Index, DWORD KindMask, const TGUIDArray* MediaTypes, LONGLONG Merit) {
  if (!SettingsStore || Index < 0) return nullptr;
  QStringList names;
  {
    TStoreKeyBlock key(ExtFilterListPath());
    if (!key.Open()) return nullptr;
    // The names are copied out while the list key is open; the inner scope ends before the loop
    // opens the entries' own keys.
    SettingsStore->GetKeyNames(names);
  }
  names.sort();  // the five-digit names are the list order
  TBaseGraphFilter* result = nullptr;
  int n = Index;
  for (const QString& name : names) {
    TStoreKeyBlock key(ExtFilterListPath() + u'\\' + name);
    // An entry that cannot be opened is passed over without using up a position.
    if (!key.Open()) continue;
    TZuvRegistry* s = SettingsStore.get();
    // The stored Merit value serves here as the kind mask. The candidate's own merit is the Merit
    // argument, which has nothing to do with it.
    if (readInt(s, QStringLiteral("Disabled"), 0) != 0 || (DWORD(readInt(s, QStringLiteral("Merit"), 0)) & KindMask) == 0)
      continue;
    if (n > 0) {
      --n;
      continue;
    }
    const QString dispname = readText(s, QStringLiteral("dispname"));
    if (dispname.isEmpty() || (readInt(s, QStringLiteral("ftype"), 0) & 0xFF) != 0) {
      // A stored module runs in the process: only by an absolute path, never a searched name.
      const QString path = readText(s, QStringLiteral("path"));
      if (IsLoadableFilterPath(path))
        result = new TDLLGraphFilter(readGuid(s, QStringLiteral("clsid")), nullptr, readText(s, QStringLiteral("name")),
                                     path, Merit);
    } else
      result = new TRegGraphFilter(dispname, Merit);
    // The matching entry ends the search even when its path was refused. The result is then null,
    // and a later entry does not slip into its position.
    break;
  }
  if (result) {
    // The candidate must carry just the caller's types, so the list is emptied before they are
    // added.
    result->FGuidList.Clear();
    result->AddGuid(MediaTypes);
  }
  return result;
}
