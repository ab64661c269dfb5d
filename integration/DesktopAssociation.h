#pragma once
// The player as the desktop's default application: its desktop entry in the user's
// applications folder names the types of the associated extensions, and the user's
// mimeapps.list makes it their default. The default a type had before is kept (in the registry,
// beside the extension's own back-up) and put back when the extension is released. Only the
// user's XDG folders are written; no process is run.
#include <QString>
#include <QStringList>

// The desktop entry's file name.
inline constexpr const char* DesktopEntryName = "rerudoza.desktop";

// The MIME types of an extension (without dot), as the shared database knows them.
QStringList MimeTypesOfExtension(const QString& extension);
// Writes the desktop entry for the associated extensions (and folders when folderVerbs), makes
// it the default of their types and gives the released extensions' types their old defaults.
void ApplyDesktopAssociations(const QStringList& associated, const QStringList& released, bool folderVerbs,
                              const QString& programFile);
// Puts back the old default of each type of the extension that the player holds.
void RestoreDesktopAssociation(const QString& extension);
