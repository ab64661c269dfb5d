// The main window's start: the option set chosen at the last close, and the values the program
// folder's Autorun.inf pushes into it.
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/SysUtils.h"
#include "player/MainForm.h"
#include "foundation/utils/CaughtErrors.h"
#include "player/ui/playback/AutorunValues.h"

bool TempRegistryMode = false;
QString InsertNextMessage;

namespace {

// The value that marks a text which is not a number; that very text stays a text.
constexpr std::int32_t kNotANumber = -912345678;
const QString kAutorunSection = QStringLiteral("Rerudoza");

void WriteAutorunValue(const QString& name, const QString& value) {
  const std::int32_t number = StrToIntDef(value, kNotANumber);
  if (number == kNotANumber) SettingsStore->WriteString(name, value);
  else SettingsStore->WriteInteger(name, number);
}

}  // namespace

void TMainForm::SelectStartOptionSet() {
  {
    TStoreKeyBlock identity(IdentityKeyPath(), false);
    if (identity.Open()) {
      SelectedOptionSet = ReadOptionString(QStringLiteral("SelOptionName"), QString());
      if (ReadOptionBool(QStringLiteral("StartBasicConfig"), false)) SelectedOptionSet.clear();
    }
  }
  OptionAreaKey = !SelectedOptionSet.isEmpty() && SelectedOptionSet != u"_*_" ? QStringLiteral("OptionList\\") + SelectedOptionSet
                                                                             : QStringLiteral("OptionArea");
}

void TMainForm::ApplyAutorunOptions() {
  // Only the program folder's own file counts: its path is absolute.
  try {
    TZuvMemIniFile autorun(GetAutorunInfFile(), TEncoding::Unicode());
    TempRegistryMode = autorun.ReadBool(kAutorunSection, QStringLiteral("TempRegistry"), false);
    if (TempRegistryMode && SettingsStore->OpenKey(SettingsRegistryKey, false)) {
      if (SettingsStore->KeyExists(SettingsIdentityKey)) SettingsStore->DeleteKey(SettingsIdentityKey);
      SettingsStore->CloseKey();
    }
    InsertNextMessage = autorun.ReadString(kAutorunSection, QStringLiteral("InsertNextMsg"), QString());
    TStoreKeyBlock area(OptionAreaPath());
    if (!area.Open()) return;
    QStringList names;
    autorun.ReadSection(QStringLiteral("Option"), names);
    for (const QString& name : names) WriteAutorunValue(name, autorun.ReadString(QStringLiteral("Option"), name, QString()));
    names.clear();
    autorun.ReadSection(QStringLiteral("DefOption"), names);
    for (const QString& name : names)
      if (!SettingsStore->ValueExists(name)) WriteAutorunValue(name, autorun.ReadString(QStringLiteral("DefOption"), name, QString()));
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}
