#pragma once
// The shell's known folders, answered with the freedesktop folders of the user, and the
// "shell32.dll" module that exports them so callers can bind them by name.
#include <QString>
#include "platform/com/ComApi.h"

using REFKNOWNFOLDERID = const GUID&;

constexpr GUID FOLDERID_LocalAppData = "{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}"_guid;
constexpr GUID FOLDERID_LocalAppDataLow = "{A520A1A4-1780-4FF6-BD18-167343C5AF16}"_guid;
constexpr GUID FOLDERID_RoamingAppData = "{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}"_guid;
constexpr GUID FOLDERID_Documents = "{FDD39AD0-238F-46AF-ADB4-6C85480369C7}"_guid;
constexpr GUID FOLDERID_Music = "{4BD8D571-6D19-48D3-BE97-422220080E43}"_guid;
constexpr GUID FOLDERID_Pictures = "{33E28130-4E1E-4676-835A-98395C3BC3BB}"_guid;
constexpr GUID FOLDERID_Videos = "{18989B1D-99B5-455B-841C-AB7C74E4DDFC}"_guid;
constexpr GUID FOLDERID_Desktop = "{B4BFCC3A-DB2C-424C-B029-7FE99A87C641}"_guid;

constexpr DWORD KF_FLAG_CREATE = 0x00008000;

// Writes a task-allocated path (no trailing separator) to *path; the caller frees it with
// CoTaskMemFree in every case. E_INVALIDARG for an unknown folder id.
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, LPOLESTR* path);

// The older folder calls, as far as the program asks them: the 32-bit system folder, where outside
// runtimes are looked for, is the program folder here.
constexpr int CSIDL_SYSTEMX86 = 0x0029;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
// E_INVALIDARG for a folder not answered.
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, QString* path);

// The user's documents folder (XDG), as the shell reports it.
QString UserDocumentsFolder();

// Registers "shell32.dll" as a module compiled into the program.
void RegisterShellModule();
