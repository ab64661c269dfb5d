// The list of subtitle files last used with each medium, and the subtitles of the part a joined
// medium plays.
#include <QFileInfo>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "player/MainForm.h"

// Each value is named after a subtitle file and holds its medium. The whole list is read, deleted
// and written back, with the newest pair last.
void TMainForm::UpdateSubFileInfo(const QString& subfile) {
  if (subfile.isEmpty() || !GetSmiAnalysis(-1, false) || FSession.FCurrentMediaFile.isEmpty() || !SettingsStore) return;
  TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), true);
  if (!key.Open()) return;
  QStringList names;
  SettingsStore->GetValueNames(names);
  std::vector<std::pair<QString, QString>> entries;
  for (const QString& name : names) {
    entries.emplace_back(name, SettingsStore->ReadString(name));
    SettingsStore->DeleteValue(name);
  }
  // A file used again, in whatever letter case, loses its old entry and moves to the end.
  std::erase_if(entries, [&](const auto& e) { return e.first.compare(subfile, Qt::CaseInsensitive) == 0; });
  // Added before the trim, which drops from the front: with 30 other entries stored, the list
  // reaches 31 and the first one goes.
  entries.emplace_back(subfile, FSession.FCurrentMediaFile);
  while (entries.size() > 30) entries.erase(entries.begin());
  for (const auto& [name, media] : entries) SettingsStore->WriteString(name, media);
}

void TMainForm::SeamlessIndexMessage(int index) {
  // Messages that come while a medium opens are dropped, as is an index outside the file list
  // below.
  if (!FSession.FSeamlessControl || FSession.MediaOpening) return;
  const TMyWideStrings* files = FSession.FSeamlessControl->GetFiles();
  if (!files || index < 0 || index >= files->GetCount()) return;
  const QString part = files->Get(index);
  if (FSession.FSeamlessSubtitleMode)
    FSession.OpenSubtitleByFileName(part, true, 0, int(FSession.FSeamlessControl->GetIndexDuration(index) / 10000));
  RefreshCaption(true);
  LocalTextEffect(QFileInfo(part).fileName(), false, false);
}
