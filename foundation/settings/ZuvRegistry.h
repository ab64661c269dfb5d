#pragma once
// The one settings store: registry-key operations over either the registry or, in portable
// mode, one INI file shared by every store object of the process.
//
// INI layout: one section per key, named by the key's full path ("\Software\...\OptionArea"),
// one entry per value ("@" for the unnamed value); every stored text starts with a type prefix:
// "str:" text, "int:" decimal, "bin:" upper-case hex pairs.
#include "foundation/misc/ZuvMisc.h"
#include "platform/win32/Sync.h"
#include "platform/win32/registry/Registry.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

using TDateTime = double;  // days since 1899-12-30

// Program-wide settings globals, set at start-up.
extern QString SettingsRegistryKey;  // "\Software\Rerudoza\"
extern QString SettingsIdentityKey;  // "Zuv3.0"
extern QString OptionAreaKey;        // "OptionArea" or "OptionList\" + set name
extern QString SelectedOptionSet;    // "" or "_*_": the default area
extern bool UseIniSettings;

class TZuvRegistry {
 public:
  explicit TZuvRegistry(bool useini);
  TZuvRegistry(bool useini, std::uint32_t usage);
  ~TZuvRegistry();
  TZuvRegistry(const TZuvRegistry&) = delete;
  TZuvRegistry& operator=(const TZuvRegistry&) = delete;

  HKEY RootKey() const { return FReg->RootKey(); }
  void SetRootKey(HKEY value) { FReg->SetRootKey(value); }
  bool UsesIni() const { return Fini != nullptr; }
  bool Opened() const { return IsOpened; }
  // The calling thread's writes of one scope in one commit of the registry; nil for the INI
  // file, which is written as a whole anyway.
  std::unique_ptr<TRegistryWriteBatch> BatchWrites() const {
    return UsesIni() ? nullptr : std::make_unique<TRegistryWriteBatch>();
  }

  // The calling thread owns the object from OpenKey to CloseKey; other threads wait in OpenKey.
  // A key starting with "\" is absolute. In the registry a relative key is below the root key;
  // in the INI file below the last absolute key opened.
  bool OpenKey(const QString& key, bool canCreate);
  // Harmless when no key is open; while another thread holds the object it changes nothing.
  void CloseKey();

  // An empty name is the key's unnamed value throughout.
  QString ReadString(const QString& name);
  void WriteString(const QString& name, const QString& value);
  std::int32_t ReadInteger(const QString& name);
  void WriteInteger(const QString& name, std::int32_t value);
  // A read and the test for the value in one: false when it is missing.
  bool TryReadInteger(const QString& name, std::int32_t& value);
  bool TryReadString(const QString& name, QString& value);
  bool ReadBool(const QString& name) { return ReadInteger(name) != 0; }
  void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  // Returns the bytes read; 0 when the value is missing. A value larger than bufSize raises.
  std::int32_t ReadBinaryData(const QString& name, void* buffer, std::int32_t bufSize);
  void WriteBinaryData(const QString& name, const void* buffer, std::int32_t bufSize);
  TDateTime ReadDateTime(const QString& name);
  void WriteDateTime(const QString& name, TDateTime value);

  TRegDataType GetDataType(const QString& valueName);
  // -1 (registry) or 0 (INI) when the value is missing.
  std::int32_t GetDataSize(const QString& valueName);
  bool ValueExists(const QString& name);
  bool DeleteValue(const QString& name);

  bool KeyExists(const QString& key);
  // Deletes the key with everything below it.
  bool DeleteKey(const QString& key);
  void MoveKey(const QString& oldName, const QString& newName, bool del);
  void GetKeyNames(QStringList& strings);
  void GetValueNames(QStringList& strings);

  // The object's lock without a key, for whoever replaces a shared object: Lock waits until
  // no other thread is between OpenKey and CloseKey.
  void Lock();
  void Unlock();
  bool TryLock();
  // OpenKey calls not yet closed.
  std::int32_t LockCount() const { return FLockCount; }

 private:
  void init(bool useini);
  void lockForOpen();
  QString iniKeyPath(const QString& key) const;
  bool iniRead(const QString& name, QString& stored);
  static QString textOfStored(const QString& stored);
  void iniWrite(const QString& name, const QString& stored);

  mutable zuv::CriticalSection FCritSec;
  std::atomic<std::int32_t> FLockCount{0};
  std::shared_ptr<TZuvMemIniFile> Fini;  // the shared INI file; null in registry mode
  QString FBaseSection;
  QString FCurrentSection;
  std::unique_ptr<TRegistry> FReg;
  bool IsOpened = false;
};

// Module start and end, called from main(). Finalisation writes the portable INI file (through a
// temporary file and a rename, so a failed write keeps the previous file) and frees it.
void InitializeZuvRegistry();
void FinalizeZuvRegistry();
// Forgets the shared INI file without writing it (portable mode switched off). Store objects
// that still point at it keep a private copy that is never written.
void DiscardSharedSettingsIni();
// ZuvCfg.ini could not be read: this session works on defaults and never writes over it.
void ProtectSettingsIni();
// The shared INI object, or null before the first INI-mode store object.
std::shared_ptr<TZuvMemIniFile> SharedSettingsIni();
// An entry or section name in the settings INI's escaped form ("=", brackets, line breaks and
// blanks at the ends as a mark and four hex digits), and back.
QString IniEntryName(const QString& name);
QString NameOfIniEntry(const QString& entry);
