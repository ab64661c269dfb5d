#pragma once
// Where the settings live (Autorun.inf beside the program, ZuvCfg.ini in the data folder) and
// the single-instance rule: the first instance keeps its application window in a named block,
// later starts hand their arguments to it and end.
#include <QString>
#include <QStringList>
#include <cstdint>
#include "foundation/startup/SharedMem.h"
#include "platform/win32/WinTypes.h"

// Section of Autorun.inf and the program's name.
inline constexpr char16_t ProgramNameText[] = u"Rerudoza";

// Hand-over codes of WM_COPYDATA and the bring-to-front message.
constexpr std::uint32_t HandOverPlay = 96403;
constexpr std::uint32_t HandOverQueue = 96404;
constexpr std::uint32_t HandOverCountedList = 10000;
constexpr UINT WM_SINGLE_INSTANCE = 0x0400 + 1001;  // 2025
// Bytes of the single-instance block: application window, unused, main window.
constexpr std::int32_t SingleInstanceBlockSize = 12;

extern bool IsEnqueueToList;
extern bool IsFirstInstance;
// The block named by SettingsIdentityKey; owned by the application object.
extern TSharedMem* SingleInstanceBlock;

void LoadBootstrapSettings();
// True when this start handed its arguments to a running instance and must end.
bool CheckSingleInstance();
// Sends this process's arguments to the running instance's application window. False when
// the window could not be reached (nothing was handed over).
bool RelayCommandLine(HWND Wnd);
void DisableWindowsGhosting();

// The window handles of the block's slots (0 for an inactive block).
DWORD ReadSingleInstanceSlot(int slot);
void WriteSingleInstanceSlot(int slot, DWORD value);
// The main window slot of the instance that runs under identity, as another program finds it
// (0 when none runs).
DWORD RunningInstanceMainWindow(const QString& identity);

// The text a second start sends for its arguments and the code it sends it with.
struct THandOver {
  std::uint32_t Code = HandOverPlay;
  QString Text;
};
THandOver BuildHandOver(const QStringList& params);
// A command-line switch ("/DVD", "/SUB" ...): a word after one slash that names no file. Absolute
// paths start with a slash too; a name with a folder in it is a file.
bool IsCommandLineSwitch(const QString& arg);
// A name's line breaks for the hand-over's line list, and back.
QString EscapeHandOverName(QString name);
QString UnescapeHandOverName(QString name);
