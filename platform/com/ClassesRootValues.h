#pragma once
// Small reads and writes below HKEY_CLASSES_ROOT, for the registry-backed parts of this layer.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "platform/win32/WinTypes.h"

// The value's type and bytes; false when the key or value is missing or unreadable.
bool ReadClassesRootValue(const QString& keyPath, const QString& valueName, DWORD& type, QByteArray& data);
// A REG_SZ / REG_EXPAND_SZ value as text (the terminating NULs removed); empty when missing.
QString ReadClassesRootString(const QString& keyPath, const QString& valueName);
// The names of the key's subkeys in enumeration order; empty when the key is missing.
QStringList ClassesRootSubKeys(const QString& keyPath);
// Writes a value of an existing key; a Win32 error code.
LONG WriteClassesRootValue(const QString& keyPath, const QString& valueName, DWORD type, const QByteArray& data);
// UTF-16 text of REG_SZ data, up to its first NUL.
QString RegistryStringFromData(const QByteArray& data);
QByteArray RegistryDataFromString(const QString& text);
