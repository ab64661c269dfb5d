// The subtitle models the user loads, closes and reorders: a file into the shown model (whole,
// appended at an offset, or as a class), a second or third model of its own, the shown model
// closed, a model moved in the list; all under the subtitle lock the caption put thread reads
// them by.
#include <QFileInfo>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "player/session/PlaybackSession.h"
#include "subtitles/SmiAnalysis.h"

bool TPlaybackSession::LoadSubtitle(const QString& fileName, int kk, int smi_time, bool keepSeamless) {
  TBCAutoLock l(&FSubLock);
  if (kk == 0) FSamiSyncPos = 0, FSecSamiSyncPos = 0;
  TSmiAnalysis* current = GetSmiAnalysis(-1, true);
  if (kk >= 81 && kk <= 83) {
    int offset = 0;
    if (kk == 81) {
      offset = smi_time;
      // Appended after the last entry of the shown class.
      if (smi_time < 0 && current) {
        offset = 0;
        const int cls = current->FClassIndex >= 0 ? current->FClassIndex : current->FDefaultIndex;
        if (cls >= 0 && cls < current->ClassCount()) {
          const TMyWideStrings* entries = current->FClassList[std::size_t(cls)].SmiList.get();
          if (entries && entries->GetCount() > 0) offset = EntryStart(*entries, entries->GetCount() - 1);
        }
      }
    }
    return current && current->LoadSmiFile(fileName, CaptionAutoAddBR[0], offset, false, kk == 83, false);
  }
  if (kk >= 84 && kk <= 86) {
    auto model = std::make_unique<TSmiAnalysis>(&FSubLock);
    model->SetDefaultClass(CaptionDefLang2);
    if (!LoadSubtitleFile(model.get(), fileName, false, QString(), true, 0)) return false;
    FSmiList.push_back(std::move(model));
    ++FAddInternalSub;
    if (kk == 85) FSecSmiIndex = int(FSmiList.size());
    if (kk == 86) FThrSmiIndex = int(FSmiList.size());
    return true;
  }
  const bool loaded = LoadSubtitleFile(current, fileName, false, QString(), true, 0);
  if (!keepSeamless) {
    FSeamlessSyncPos = 0;
    FSeamlessSubtitleMode = false;
  }
  return loaded;
}

void TPlaybackSession::CloseCurrentSubtitle() {
  TBCAutoLock l(&FSubLock);
  // A file closed by the user is no longer offered again with its medium.
  TSmiAnalysis* current = GetSmiAnalysis(-1, true);
  if (current && QFileInfo::exists(current->FSmiFileName) && SettingsStore) {
    TStoreKeyBlock history(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), true);
    if (history.Open()) SettingsStore->DeleteValue(current->FSmiFileName);
  }
  if (FSmiIndex > 0 && FSmiIndex <= int(FSmiList.size())) RemoveExtraSubtitle(FSmiIndex);
  else if (FBaseSmiAnalysis) FBaseSmiAnalysis->Clear();
  ClearCurrentCaptionState();
}

void TPlaybackSession::RemoveExtraSubtitle(int index) {
  TBCAutoLock l(&FSubLock);
  if (index < 1 || index > int(FSmiList.size())) return;
  if (FSmiList[std::size_t(index - 1)].get() == FMirrorOf) FMirrorOf = nullptr;
  FSmiList.erase(FSmiList.begin() + (index - 1));
  --FAddInternalSub;
  // Filter models above it move down with the list.
  for (auto it = FFilterSmiIndex.begin(); it != FFilterSmiIndex.end();) {
    if (it->second == std::size_t(index - 1)) it = FFilterSmiIndex.erase(it);
    else (it->second > std::size_t(index - 1) ? --it->second : it->second), ++it;
  }
  for (int* slot : {&FSecSmiIndex, &FThrSmiIndex}) {
    if (*slot == index) *slot = -1;
    else if (*slot > index && *slot < 1000) --*slot;
  }
  if (FSmiIndex == index) FSmiIndex = 0;
  else if (FSmiIndex > index) --FSmiIndex;
}

void TPlaybackSession::MoveSubtitleModel(int from, int to) {
  TBCAutoLock l(&FSubLock);
  std::vector<std::unique_ptr<TSmiAnalysis>> all;
  all.push_back(std::move(FBaseSmiAnalysis));
  for (auto& m : FSmiList) all.push_back(std::move(m));
  FSmiList.clear();
  if (from >= 0 && to >= 0 && from < int(all.size()) && to < int(all.size())) {
    auto moved = std::move(all[std::size_t(from)]);
    all.erase(all.begin() + from);
    all.insert(all.begin() + to, std::move(moved));
  }
  FBaseSmiAnalysis = std::move(all.front());
  for (std::size_t i = 1; i < all.size(); ++i) FSmiList.push_back(std::move(all[i]));
}

TSmiArrayOfInt TPlaybackSession::ForceCaptionIndex(int output) {
  TBCAutoLock l(&FSubLock);
  return FCurrentForceCaptionIndex[std::size_t(std::clamp(output, 0, 2))];
}
