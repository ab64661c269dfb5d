#pragma once
// The data folder that holds the program's writable files, and the well-known names below it.
// The program folder is used when it is writable (a portable copy keeps everything beside
// itself), else a per-user folder ($XDG_DATA_HOME/rerudoza); $ZUV_DATA_HOME, when it names an
// absolute folder, overrides both.
#include <QString>
#include "platform/win32/Guid.h"

QString GetDataFolder();
// Data folder + name, after copying a file of that name shipped beside the program on first use.
QString GetDataFilePath(const QString& name);
// Creates the folder (with parents) and copies the file into it; failures are silent.
void CopyFileToFolder(const QString& folder, const QString& file);

QString GetPlayListFolder();
QString GetAlbumArtFolder();
QString GetAlbumArtThumbnailFolder();
QString GetCaptureFolder();
QString GetAlbumArtMoviePath();
QString GetDvdBookmarkFile();
QString GetKeyMapFile();
QString GetUserListFile();
QString GetUrlListFile();
QString GetMediaLibraryIniFile();
QString GetConfigIniFile();
QString GetAutorunInfFile();

// A relative path becomes program folder + path; absolute, drive and network paths stay.
QString ExpandProgramPath(const QString& path);
QString MakeProgramRelativePath(const QString& path);

QString GetKnownFolder(REFGUID folderId, DWORD flags, HANDLE token);
// 1 when the shell module or its function is missing, else the function's result.
HRESULT GetKnownFolderPathDyn(REFGUID folderId, DWORD flags, HANDLE token, WCHAR** path);

// Forgets the cached data folder (module finalisation; tests).
void FinalizeDataFolder();
