#pragma once
// The loaded input plug-ins of the plug-in folder, the texts of their file types, and calls into
// a plug-in in the string width its version asks for.
#include <QString>
#include <vector>
#include "platform/win32/WinTypes.h"
#include "sources/winamp/WinampPluginApi.h"

class TWinampInSource;

struct TWinampPlugInBuf {
  QString DLLName;  // full path
  HMODULE DLLHandle = nullptr;
  QString FileExt;  // upper-case patterns joined by ";"
  WinampExtendedFileInfoFunc GetExInfoA = nullptr, SetExInfoA = nullptr, GetExInfoW = nullptr, SetExInfoW = nullptr;
  WinampWriteExtendedFileInfoFunc WriteExInfo = nullptr;
  WinampInModule* FIn_Module = nullptr;

  bool Wide() const { return (FIn_Module->version & WINAMP_IN_UNICODE) != 0; }
  // The plug-in's file name in upper case as the rules name it: "in_mp3.so" is "IN_MP3.DLL".
  QString DecodeName() const;
};

inline constexpr int WinampTitleLength = 2049;
inline constexpr int WinampQueueLimit = 400;

extern std::vector<TWinampPlugInBuf> WinampInPlugIns;
extern HWND WinampHostWindow;
extern QString WinampExtensionList, WinampOpenDialogFilter;
extern TWinampInSource* ActiveWinampInSource;
extern WinampOutModule HostOutModule;

// Loads every "in_*.so" of the folder (by its absolute path) once a host window is set.
void LoadWinampInPlugins(const QString& folder);
void FreeWinampInPlugins();
// No general plug-in is loaded: only the (empty) list is released.
void LoadWinampGenPlugins(const QString& folder);
void FreeWinampGenPlugins(bool freeLibraries);
void LoadWinampExtensionFilters();
// The plug-in's patterns ("MP3;MP2" -> "*.MP3;*.MP2") and open-dialog entries.
QString WinampPattern(const QString& extensions);

// Calls in the plug-in's width; a null name asks about what it plays.
bool WinampIsOurFile(const TWinampPlugInBuf& p, const QString& name);
int WinampPlay(const TWinampPlugInBuf& p, const QString& name);
void WinampFileInfo(const TWinampPlugInBuf& p, const QString* name, QString& title, int& length);
void WinampShowInfoBox(const TWinampPlugInBuf& p, const QString& name, HWND parent);
