#pragma once
// A registry key object in the manner of the VCL's TRegistry: a root key, one current key, and
// typed reads and writes that raise ERegistryException on failure.
#include "platform/win32/registry/RegistryApi.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;  // longest value name, in characters
  int MaxDataLen = 0;
  FILETIME FileTime = {};
};

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

TRegDataType DataTypeToRegData(DWORD type);
DWORD RegDataToDataType(TRegDataType type);

class TRegistry {
 public:
  TRegistry();
  explicit TRegistry(REGSAM access);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY value);  // closes the current key
  REGSAM Access() const { return FAccess; }
  void SetAccess(REGSAM value) { FAccess = value; }
  HKEY CurrentKey() const { return FCurrentKey; }
  const QString& CurrentPath() const { return FCurrentPath; }

  // A key starting with "\" is below the root; any other below the current key when one is open.
  bool OpenKey(const QString& key, bool canCreate);
  void CloseKey();
  bool KeyExists(const QString& key);
  // Deletes the key with everything below it.
  bool DeleteKey(const QString& key);
  // Copies values and subkeys to newName, then deletes oldName when del is set. Nothing happens
  // when oldName is missing or newName already exists.
  void MoveKey(const QString& oldName, const QString& newName, bool del);

  bool GetKeyInfo(TRegKeyInfo& info);
  QStringList GetKeyNames();
  QStringList GetValueNames();  // the default value (empty name) included
  bool GetDataInfo(const QString& valueName, TRegDataInfo& info);
  TRegDataType GetDataType(const QString& valueName);
  int GetDataSize(const QString& valueName);  // -1 when the value is missing
  bool ValueExists(const QString& name);
  bool DeleteValue(const QString& name);

  QString ReadString(const QString& name);
  void WriteString(const QString& name, const QString& value);
  int ReadInteger(const QString& name);
  void WriteInteger(const QString& name, int value);
  // One query each: false when the value is missing; a value of another type raises as the
  // reads above do.
  bool TryReadInteger(const QString& name, int& value);
  bool TryReadString(const QString& name, QString& value);
  bool ReadBool(const QString& name) { return ReadInteger(name) != 0; }
  void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  // Binary or untyped data; a buffer smaller than the value raises. Returns the bytes read, 0
  // when the value is missing.
  int ReadBinaryData(const QString& name, void* buffer, int bufSize);
  void WriteBinaryData(const QString& name, const void* buffer, int bufSize);

 private:
  HKEY GetBaseKey(bool relative) const;
  HKEY GetKey(const QString& key);  // opened with FAccess; nullptr when it does not open
  void ChangeKey(HKEY value, const QString& path);
  void PutData(const QString& name, const void* buffer, int bufSize, DWORD type);
  int GetData(const QString& name, void* buffer, int bufSize, TRegDataType& regData);
  HKEY CreateKeyBelowBase(const QString& key);

  HKEY FRootKey;
  HKEY FCurrentKey = nullptr;
  QString FCurrentPath;
  REGSAM FAccess;
};
