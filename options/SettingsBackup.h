#pragma once
// The settings back-up: the program's whole settings branch as a registry script that the
// system's registry editor imports. Deepest keys first; UTF-16 LE with its byte-order mark, CR LF.
#include <QString>
#include <QStringList>
#include "platform/win32/registry/RegistryApi.h"

QString RegistryHiveName(HKEY root);
QString EscapeRegBackslashes(const QString& text);
QString RegHexBytes(const QByteArray& bytes);

// The lines of one key and everything below it, read from the settings in use (the registry, or
// the settings file in portable mode); false when the key cannot be opened.
bool ExportRegistryKey(QStringList& lines, HKEY root, const QString& path);
// Writes the branch root\path (path without leading backslash) to the file, replacing it as a
// whole; false when the file cannot be written.
bool ExportRegistryBranch(const QString& fileName, HKEY root, const QString& path);
