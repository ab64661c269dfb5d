// The registry functions over the persistent store: handles, access rights, and the buffer
// conventions of the Win32 calls.
#include "platform/win32/registry/RegistryApi.h"
#include "platform/win32/registry/RegistryStore.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

using zuvreg::Hive;
using zuvreg::KeyId;
using zuvreg::TRegistryStore;

namespace {

// Counted in UTF-16 units for one component, not for a whole path: a component of 255 units passes
// SplitPath, one of 256 gives ERROR_INVALID_PARAMETER.
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxValueNameLength = 16383;
// Resolve tests a mask for overlap, not for full coverage, so holding a single one of these rights
// is enough to delete a key. A handle with just KEY_SET_VALUE passes; one opened with KEY_READ
// does not.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;

// Keeps the database path and not a store pointer, because connections belong to threads: a handle
// opened on one thread is resolved on another through ForThread(dbPath). It also ties the handle
// to its database when RegistryDatabasePath() changes later.
struct OpenKeyEntry {
  QString dbPath;
  KeyId id;
  REGSAM access;
};

// Handles are process-wide, like the system's. Multiples of 4 from 0x1000: never a predefined
// key and never an odd marker value a diverting table might hand out.
class HandleTable {
 public:
  // One lock covers taking the number and inserting the entry, so two threads cannot get the same
  // handle. The first is 0x1000, the next 0x1004; remove does not give numbers back, so a closed
  // handle does not come to mean another key.
  HKEY add(const OpenKeyEntry& entry) {
    std::lock_guard lock(FMutex);
    const ULONG_PTR h = FNext;
    FNext += 4;
    FEntries.emplace(h, entry);
    return reinterpret_cast<HKEY>(h);
  }
  // Copies the entry out under the lock. A pointer into the map would dangle as soon as another
  // thread closed the handle.
  bool find(HKEY h, OpenKeyEntry* entry) {
    std::lock_guard lock(FMutex);
    auto it = FEntries.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == FEntries.end()) return false;
    *entry = it->second;
    return true;
  }
  bool remove(HKEY h) {
    std::lock_guard lock(FMutex);
    return FEntries.erase(reinterpret_cast<ULONG_PTR>(h)) != 0;
  }

 private:
  std::mutex FMutex;
  ULONG_PTR FNext = 0x1000;
  std::unordered_map<ULONG_PTR, OpenKeyEntry> FEntries;
};

// A function-local static is built once, at first use, even when several threads arrive together.
HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// A handle made usable: the thread's store connection, the key and the handle's rights.
struct Resolved {
  // Borrowed from the calling thread's connection, so a Resolved serves one call on one thread and
  // is not kept.
  TRegistryStore* store = nullptr;
  KeyId id = 0;
  REGSAM access = 0;
};

bool PredefinedHive(HKEY h, Hive* hive) {
  if (h == HKEY_CURRENT_USER) *hive = Hive::CurrentUser;
  else if (h == HKEY_LOCAL_MACHINE) *hive = Hive::LocalMachine;
  else if (h == HKEY_CLASSES_ROOT) *hive = Hive::ClassesRoot;
  else if (h == HKEY_USERS) *hive = Hive::Users;
  else if (h == HKEY_CURRENT_CONFIG) *hive = Hive::CurrentConfig;
  else return false;
  return true;
}

// Asks about the form of the handle alone, by its top bit, not whether a hive stands behind it.
// Handles from the table count up from 0x1000 and leave that bit clear.
bool IsPredefined(HKEY h) {
  return (reinterpret_cast<ULONG_PTR>(h) & (ULONG_PTR(1) << (sizeof(ULONG_PTR) * 8 - 1))) != 0;
}

// The common entry of the calls that work on a key. A bad handle is reported before missing
// rights. Whether the key still exists is not checked here: a table handle yields its stored id,
// and the store call that follows answers ERROR_KEY_DELETED.
LONG Resolve(HKEY h, REGSAM needed, Resolved* out) {
  Hive hive;
  if (PredefinedHive(h, &hive)) {
    out->store = &TRegistryStore::ForThread(RegistryDatabasePath());
    out->access = KEY_ALL_ACCESS;
    // ERROR_SUCCESS is 0, so this form, used throughout the file, returns early on exactly the
    // failures.
    if (LONG rc = out->store->hiveRoot(hive, &out->id)) return rc;
  } else {
    OpenKeyEntry entry;
    // Also catches predefined keys that have no hive here: PredefinedHive turns them down and the
    // table does not hold them.
    if (!h || !Handles().find(h, &entry)) return ERROR_INVALID_HANDLE;
    out->store = &TRegistryStore::ForThread(entry.dbPath);
    out->id = entry.id;
    out->access = entry.access;
  }
  // A needed mask of 0 skips the test, for calls that ask no right of the handle or look at its
  // rights themselves.
  if (needed && !(out->access & needed)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Splits a key path at "\"; a leading "\" and empty components are ignored.
LONG SplitPath(const QString& path, QStringList* parts) {
  *parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  // An empty path leaves an empty list, which names the key of the handle itself.
  // "\Software\\Paths\" gives "Software" and "Paths".
  for (const QString& p : *parts)
    if (p.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// Resolve followed by SplitPath, for the calls that take a subkey path.
LONG ResolvePath(HKEY h, REGSAM needed, const QString& path, Resolved* out, QStringList* parts) {
  if (LONG rc = Resolve(h, needed, out)) return rc;
  return SplitPath(path, parts);
}

// MAXIMUM_ALLOWED is settled here, once, as full access. The two WOW64 bits select a registry view
// on Windows; they are dropped, so KEY_READ | KEY_WOW64_64KEY is stored as KEY_READ.
REGSAM EffectiveAccess(REGSAM sam) {
  if (sam & MAXIMUM_ALLOWED) return KEY_ALL_ACCESS;
  return sam & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
}

// The new handle stays in the database of the handle it was opened from, but its rights are the
// ones asked for, not those of that handle.
HKEY NewHandle(const Resolved& base, KeyId id, REGSAM sam) {
  return Handles().add({base.store->path(), id, EffectiveAccess(sam)});
}

// Name outputs: *cch holds the buffer's size in characters (NUL included) and receives the
// length without the NUL.
LONG CopyName(const QString& name, WCHAR* buffer, DWORD* cch) {
  // The terminator counts: "charlie" needs 8. With *cch at 7 the call fails and leaves both the
  // buffer and *cch as they were.
  const DWORD needed = DWORD(name.size()) + 1;
  if (*cch < needed) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.utf16(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *cch = needed - 1;
  return ERROR_SUCCESS;
}

// Data outputs: with no buffer only the size is told; a small buffer gets ERROR_MORE_DATA and
// the size needed.
LONG CopyData(const QByteArray& data, BYTE* buffer, DWORD* cb) {
  // No size and no buffer is a plain existence test. A buffer without a size is refused, as its
  // capacity would be unknown.
  if (!cb) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD size = DWORD(data.size());
  if (buffer) {
    // Sizes are bytes and nothing is copied in part: 14 bytes of data against a 4-byte buffer set
    // *cb to 14 and leave the buffer alone.
    if (*cb < size) {
      *cb = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(buffer, data.constData(), size);
  }
  *cb = size;
  return ERROR_SUCCESS;
}

void SetFileTime(std::int64_t t, FILETIME* ft) {
  if (!ft) return;
  // Cast to unsigned before masking and shifting, so no sign bits are drawn in. 0x100000002
  // becomes low 2, high 1.
  ft->dwLowDateTime = DWORD(std::uint64_t(t) & 0xFFFFFFFFu);
  ft->dwHighDateTime = DWORD(std::uint64_t(t) >> 32);
}

// Text is stored with its two-byte terminator, so empty text takes 2 bytes and "filter.so" takes
// 20.
QByteArray StringData(const QString& s) {
  QByteArray bytes(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  bytes.append(2, '\0');
  return bytes;
}

LONG StoreRegCloseKey(HKEY hKey) {
  // Predefined keys are not in the table; closing one does nothing and it stays usable.
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  return Handles().remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Every write is committed when it returns, so there is nothing left to flush.
LONG StoreRegFlushKey(HKEY hKey) {
  Resolved r;
  if (LONG rc = Resolve(hKey, 0, &r)) return rc;
  return r.store->keyAlive(r.id);
}

LONG StoreRegCreateKeyEx(HKEY hKey, const QString& lpSubKey, DWORD, const QString& lpClass, DWORD, REGSAM samDesired,
                         const void*, HKEY* phkResult, DWORD* lpdwDisposition) {
  // The output is cleared before the first step that can fail, so after such an error the caller
  // holds null and not an old handle.
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Resolved r;
  QStringList parts;
  if (LONG rc = ResolvePath(hKey, 0, lpSubKey, &r, &parts)) return rc;
  KeyId id = 0;
  // The right is handed to the store instead of being tested here, because it matters only when a
  // component is missing. An existing key opens through this call without it.
  const bool mayCreate = (r.access & KEY_CREATE_SUB_KEY) != 0;
  if (LONG rc = r.store->createPath(r.id, parts, lpClass, mayCreate, &id, lpdwDisposition)) return rc;
  *phkResult = NewHandle(r, id, samDesired);
  return ERROR_SUCCESS;
}

LONG StoreRegCreateKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  return StoreRegCreateKeyEx(hKey, lpSubKey, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             phkResult, nullptr);
}

LONG StoreRegOpenKeyEx(HKEY hKey, const QString& lpSubKey, DWORD, REGSAM samDesired, HKEY* phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Resolved r;
  QStringList parts;
  if (LONG rc = ResolvePath(hKey, 0, lpSubKey, &r, &parts)) return rc;
  KeyId id = 0;
  if (LONG rc = r.store->openPath(r.id, parts, &id)) return rc;
  *phkResult = NewHandle(r, id, samDesired);
  return ERROR_SUCCESS;
}

LONG StoreRegOpenKey(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
  // EffectiveAccess turns MAXIMUM_ALLOWED into KEY_ALL_ACCESS, so the older form gives a handle
  // with full rights.
  return StoreRegOpenKeyEx(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

// An empty subkey path deletes the key of hKey itself. Handles open on the deleted key stay in the
// table: they must still be closed, and other calls on them get ERROR_KEY_DELETED.
LONG StoreRegDeleteKey(HKEY hKey, const QString& lpSubKey) {
  Resolved r;
  QStringList parts;
  if (LONG rc = ResolvePath(hKey, kWriteRights, lpSubKey, &r, &parts)) return rc;
  KeyId id = 0;
  if (LONG rc = r.store->openPath(r.id, parts, &id)) return rc;
  return r.store->deleteKey(id);
}

LONG StoreRegDeleteValue(HKEY hKey, const QString& lpValueName) {
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_SET_VALUE, &r)) return rc;
  return r.store->deleteValue(r.id, lpValueName);
}

// No position is kept between calls: the index is looked up afresh each time. Deleting a subkey
// therefore moves the later ones down, and a loop that deletes must run from the last index to the
// first.
LONG StoreRegEnumKeyEx(HKEY hKey, DWORD dwIndex, WCHAR* lpName, DWORD* lpcchName, DWORD*, WCHAR* lpClass,
                       DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_ENUMERATE_SUB_KEYS, &r)) return rc;
  QString name, className;
  std::int64_t lastWrite = 0;
  if (LONG rc = r.store->enumKey(r.id, dwIndex, &name, &className, &lastWrite)) return rc;
  // On success *lpcchName holds the length without the NUL, so the caller must set it to the
  // buffer size again before the next call.
  if (LONG rc = CopyName(name, lpName, lpcchName)) return rc;
  if (lpClass && lpcchClass) {
    if (LONG rc = CopyName(className, lpClass, lpcchClass)) return rc;
  }
  SetFileTime(lastWrite, lpftLastWriteTime);
  return ERROR_SUCCESS;
}

LONG StoreRegEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* lpValueName, DWORD* lpcchValueName, DWORD*, DWORD* lpType,
                       BYTE* lpData, DWORD* lpcbData) {
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_QUERY_VALUE, &r)) return rc;
  zuvreg::ValueData value;
  if (LONG rc = r.store->enumValue(r.id, dwIndex, &value)) return rc;
  // ERROR_MORE_DATA can come from the name or from the data. When the name does not fit, the type
  // and *lpcbData are left untouched; when the data does not fit, name, type and needed size are
  // all filled in.
  if (LONG rc = CopyName(value.name, lpValueName, lpcchValueName)) return rc;
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}

LONG StoreRegQueryInfoKey(HKEY hKey, WCHAR* lpClass, DWORD* lpcchClass, DWORD*, DWORD* lpcSubKeys,
                          DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                          DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                          FILETIME* lpftLastWriteTime) {
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_QUERY_VALUE, &r)) return rc;
  zuvreg::KeyInfo info;
  if (LONG rc = r.store->queryInfo(r.id, &info)) return rc;
  if (lpClass && lpcchClass) {
    if (LONG rc = CopyName(info.className, lpClass, lpcchClass)) return rc;
  }
  // The name lengths leave out the NUL, so a caller adds 1 to size a name buffer; maxValueLen is
  // in bytes and is used as it is.
  if (lpcSubKeys) *lpcSubKeys = info.subKeys;
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubKeyLen;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = info.maxClassLen;
  if (lpcValues) *lpcValues = info.values;
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLen;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLen;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  SetFileTime(info.lastWrite, lpftLastWriteTime);
  return ERROR_SUCCESS;
}

LONG StoreRegQueryValueEx(HKEY hKey, const QString& lpValueName, DWORD*, DWORD* lpType, BYTE* lpData,
                          DWORD* lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_QUERY_VALUE, &r)) return rc;
  zuvreg::ValueData value;
  if (LONG rc = r.store->queryValue(r.id, lpValueName, &value)) return rc;
  // Told before the data is copied, so the type is known even when the buffer turns out too small.
  if (lpType) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData);
}

// A key without a default value reads as the empty text.
LONG StoreRegQueryValue(HKEY hKey, const QString& lpSubKey, WCHAR* lpData, LONG* lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  // The size is signed in this older call. Without this test -1 would turn into 4294967295 below
  // and pass for a huge buffer.
  if (lpcbData && *lpcbData < 0) return ERROR_INVALID_PARAMETER;
  Resolved r;
  QStringList parts;
  if (LONG rc = ResolvePath(hKey, 0, lpSubKey, &r, &parts)) return rc;
  KeyId id = 0;
  if (LONG rc = r.store->openPath(r.id, parts, &id)) return rc;
  zuvreg::ValueData value;
  const LONG rc = r.store->queryValue(id, QString(), &value);
  // Only the default value may be missing here, since a missing key has already returned from
  // openPath. The caller then gets 2 bytes, a lone terminator.
  if (rc == ERROR_FILE_NOT_FOUND) value.data = StringData(QString());
  else if (rc != ERROR_SUCCESS) return rc;
  else if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // CopyData works on a DWORD, so the size passes through a local. It is written back on
  // ERROR_MORE_DATA too, which is how the caller learns the size needed.
  DWORD cb = lpcbData ? DWORD(*lpcbData) : 0;
  const LONG copied = CopyData(value.data, reinterpret_cast<BYTE*>(lpData), lpcbData ? &cb : nullptr);
  if (lpcbData) *lpcbData = LONG(cb);
  return copied;
}

LONG StoreRegSetValueEx(HKEY hKey, const QString& lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                        DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (lpValueName.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  Resolved r;
  if (LONG rc = Resolve(hKey, KEY_SET_VALUE, &r)) return rc;
  // The bytes are kept as given: no terminator is added and the length is not compared with the
  // type. A null pointer with a count of 0 stores an empty value.
  const QByteArray data = cbData ? QByteArray(reinterpret_cast<const char*>(lpData), qsizetype(cbData)) : QByteArray();
  return r.store->setValue(r.id, lpValueName, dwType, data);
}

LONG StoreRegSetValue(HKEY hKey, const QString& lpSubKey, DWORD dwType, const QString& lpData, DWORD) {
  if (dwType != REG_SZ) return ERROR_INVALID_PARAMETER;
  Resolved r;
  QStringList parts;
  if (LONG rc = ResolvePath(hKey, KEY_SET_VALUE, lpSubKey, &r, &parts)) return rc;
  KeyId id = 0;
  // KEY_SET_VALUE is always required, the right to create only when part of the path is missing.
  const bool mayCreate = (r.access & KEY_CREATE_SUB_KEY) != 0;
  if (LONG rc = r.store->createPath(r.id, parts, QString(), mayCreate, &id, nullptr)) return rc;
  return r.store->setValue(id, QString(), REG_SZ, StringData(lpData));
}

// Filled by position: the order must match the members of TRegistryFunctions.
const TRegistryFunctions kStoreFunctions = {
    StoreRegCloseKey,     StoreRegFlushKey,      StoreRegCreateKey,     StoreRegCreateKeyEx, StoreRegDeleteKey,
    StoreRegDeleteValue,  StoreRegEnumKeyEx,     StoreRegEnumValue,     StoreRegOpenKey,     StoreRegOpenKeyEx,
    StoreRegQueryInfoKey, StoreRegQueryValue,    StoreRegQueryValueEx,  StoreRegSetValue,    StoreRegSetValueEx,
};

}  // namespace

const TRegistryFunctions& RegistryStoreFunctions() { return kStoreFunctions; }

bool RegistryChangeStamp(TRegistryStamp* stamp) {
  // A thread with its own function table does not read this store, so no stamp is given for it.
  if (!stamp || ThreadRegistryFunctions()) return false;
  TRegistryStore& store = TRegistryStore::ForThread(RegistryDatabasePath());
  stamp->path = store.path();
  return store.changeStamp(&stamp->generation);
}

TRegistryWriteBatch::TRegistryWriteBatch() {
  if (ThreadRegistryFunctions()) return;
  TRegistryStore& store = TRegistryStore::ForThread(RegistryDatabasePath());
  store.beginBatch();
  FStore = &store;
}

TRegistryWriteBatch::~TRegistryWriteBatch() {
  // The thread's connection outlives the scope unless the path changed meanwhile.
  if (!FStore) return;
  // The destructor must run on the thread that made the batch. FStore is only compared, not
  // followed, as that connection may be gone by now.
  TRegistryStore& store = TRegistryStore::ForThread(RegistryDatabasePath());
  if (&store == FStore) store.endBatch();
}
