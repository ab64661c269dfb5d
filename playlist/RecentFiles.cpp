// The record of recently opened files under "LastViewFile": value names are the files, the
// data their age order (0 = oldest), at most 30 kept and only while "KeepLastFile" is on.
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "playlist/PlayListForm.h"

void TPlayListForm::AddToHistroy(const QString& source) {
  // A password in an address is never stored.
  const QString fileName = StripUrlUserInfo(source);
  bool keep = false;
  {
    TStoreKeyBlock area(OptionAreaPath(), false);
    if (area.Open()) keep = ReadOptionBool(QStringLiteral("KeepLastFile"), false);
  }
  if (!fileName.isEmpty()) {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"), true);
    if (key.Open()) {
      QStringList names;
      SettingsStore->GetValueNames(names);
      for (const QString& name : std::as_const(names)) SettingsStore->DeleteValue(name);
      names.removeIf([&](const QString& n) { return n.compare(fileName, Qt::CaseInsensitive) == 0; });
      names << fileName;
      while (names.size() > MaxRecentFiles) names.removeFirst();
      if (keep)
        for (int i = 0; i < names.size(); ++i) SettingsStore->WriteInteger(names[i], i);
    }
  }
  FNowPlayingFile = source;
}
