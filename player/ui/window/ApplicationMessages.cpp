// The application-wide message hook (the taskbar buttons' commands, activation with the
// separate subtitle window) and the embedded browser's emulation value in the machine registry.
#include <QFileInfo>
#include "foundation/options/OptionHelpers.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/Registry.h"
#include "player/MainForm.h"
#include "player/ui/menus/MainMenuTree.h"
#include "foundation/utils/CaughtErrors.h"

// Shared result of the Get and Set methods below: 0 when nothing is known, 1 when the feature key
// is absent, 2 for an unusable browser version, 3 when the machine's SOFTWARE key can't be opened
// for writing, otherwise the emulation value itself, such as 11000.
int IeEmulationStatus = 0;

namespace {

constexpr UINT CmActivate = 0xB000, CmDeactivate = 0xB001;
constexpr int ThbnClicked = 0x1800;

// Reading, writing and deleting all take the path from here, so they can't end up on different
// keys.
QString featureKey() {
  return IsProgramFilesX86()
             ? QStringLiteral("\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION")
             : QStringLiteral("\\SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION");
}

// The registry value is named after the executable without its folder, so a renamed program looks
// for a different value.
QString executableName() { return QFileInfo(GetProgramFileName()).fileName(); }

}  // namespace

bool TMainForm::AppMessage(UINT msg, WPARAM wParam, LPARAM) {
  // Both gaining and losing activation run this, but only while the separate subtitle window
  // shows.
  if ((msg == CmActivate || msg == CmDeactivate) && OverlayCaptionWindowShown) TSTopMost();
  // For a taskbar button the high word of wParam holds the click code and the low word the
  // button's id. Ids 50001 to 50004 act as play menu items; 50005 goes to the screen menu's
  // handler instead.
  if (msg == WM_COMMAND && HIWORD(wParam) == ThbnClicked) {
    const std::pair<int, const char*> buttons[] = {{50001, "N36"}, {50002, "N37"}, {50003, "N39"}, {50004, "N40"}};
    for (const auto& [id, name] : buttons)
      if (LOWORD(wParam) == id) {
        PlayMenuClick(MenuItem(QString::fromLatin1(name)));
        return false;
      }
    if (LOWORD(wParam) == 50005) ScreenMenuClick(MenuItem(QStringLiteral("N188")));
  }
  return false;
}

// An empty name asks for svcVersion and falls back to Version. The order matters: Internet
// Explorer 10 and later keep a 9.x number in Version and their real one in svcVersion. Returns an
// empty string when nothing is found.
QString GetIeVersionString(const QString& Name) {
  const QString name = Name.isEmpty() ? QStringLiteral("svcVersion") : Name;
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Explorer"), false)) return QString();
  QString value;
  if (reg.TryReadString(name, value)) return value;
  if (name == QStringLiteral("svcVersion") && reg.TryReadString(QStringLiteral("Version"), value)) return value;
  return QString();
}

int TMainForm::GetZuvIeEmulationValue() {
  // Cleared first, so a failed read or an exception doesn't return the result of an earlier call.
  IeEmulationStatus = 0;
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.KeyExists(featureKey())) {
      IeEmulationStatus = 1;
    } else if (reg.OpenKey(featureKey(), false)) {
      int value = 0;
      if (reg.TryReadInteger(executableName(), value)) IeEmulationStatus = value;
    }
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return IeEmulationStatus;
}

int TMainForm::SetZuvIeEmulationValue() {
  try {
    TRegistry machine(KEY_WRITE);
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    // Opening SOFTWARE for writing tests the rights before anything else is tried; without them
    // the status is 3.
    if (!machine.OpenKey(QStringLiteral("\\SOFTWARE"), false)) return IeEmulationStatus = 3;
    machine.CloseKey();
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.KeyExists(featureKey())) return IeEmulationStatus = 1;
    const QString version = GetIeVersionString(QString());
    // A version without a point writes nothing; a major part that is no positive number is
    // status 2, never an error out of start-up.
    if (!version.contains(u'.')) return IeEmulationStatus;
    bool ok = false;
    // "11.0.9600" gives major 11 and so the value 11000.
    const int major = version.section(u'.', 0, 0).trimmed().toInt(&ok);
    if (!ok || major <= 0) return IeEmulationStatus = 2;
    IeEmulationStatus = major * 1000;
    if (reg.OpenKey(featureKey(), false)) reg.WriteInteger(executableName(), IeEmulationStatus);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  return IeEmulationStatus;
}

// Removes only this program's value; the key stays, as other programs may keep theirs in it.
// IeEmulationStatus is left as it was.
void TMainForm::DeleteZuvIeEmulationValue() {
  try {
    TRegistry machine(KEY_WRITE);
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!machine.OpenKey(QStringLiteral("\\SOFTWARE"), false)) return;
    machine.CloseKey();
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.KeyExists(featureKey()) && reg.OpenKey(featureKey(), false)) reg.DeleteValue(executableName());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
