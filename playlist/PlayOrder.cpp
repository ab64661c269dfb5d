// What the playlist opens next: the play queue first, then by the play mode (next, previous,
// random among unplayed items, repeat one), with the folder's neighbour at the list's ends and
// the wrap-around of the completion operation.
#include <QFileInfo>
#include <random>
#include "foundation/options/SystemHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "playlist/PlayListForm.h"

namespace {

// A non-null object reference on an entry is the played mark. The value stored is the plain number
// 1, so it must not be followed as a pointer.
bool marked(const TMyWideStrings& list, int i) { return list.GetObj(i) != nullptr; }

std::mt19937& randomEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

// True means only that the row exists and its open was requested; the open's own result is
// ignored. The name enters the history before the open, which is what lets PlayPrevFile walk back
// in random mode.
bool TPlayListForm::openRow(int row) {
  if (row < 0 || row >= FPlayList->GetCount()) return false;
  const QString name = FPlayList->Get(row);
  FHistoryList << name;
  while (FHistoryList.size() > MaxHistory) FHistoryList.removeFirst();
  // The row is the playing one once the open is over (the open's own end sets it first).
  FHost->OpenMovie(name, 0, true, false, [this, row](bool) { FPlayingItemIndex = row; });
  return true;
}

// Steps count from a waiting open rather than from the medium still playing. With row 4 playing
// and row 5 pending, next goes to 6 instead of asking for 5 again.
int TPlayListForm::steppingIndex() const {
  const QString pending = FHost->PendingOpenFile();
  const int row = pending.isEmpty() ? -1 : GetFileIndex(pending);
  return row >= 0 ? row : GetPlayingIndex();
}

void TPlayListForm::OldPlayListDblClick() {
  int row = FListBox.ItemIndex();
  if (row < 0) row = FLastIndex;
  // On an empty list this gives -1, which openRow refuses.
  if (row >= FPlayList->GetCount()) row = FPlayList->GetCount() - 1;
  openRow(row);
}

int TPlayListForm::OpenItemMessage(int index) {
  openRow(index);
  return 1;
}

void TPlayListForm::repaintAndProcess() {
  FListBox.Invalidate();
  ProcessAllMessages();
}

bool TPlayListForm::PlayModeFile(bool force) {
  bool result = false;
  try {
    // The queue wins over every play mode. Its entries bypass openRow, so they leave no history
    // entry, and the last one goes through ClearPlayQueue because the view may be showing the
    // queue and has to return to the normal list.
    if (FPlayQueue.GetCount() > 0) {
      FHost->OpenMovie(FPlayQueue.Get(0), 0, true, false);
      if (FPlayQueue.GetCount() == 1) ClearPlayQueue();
      else FPlayQueue.Delete(0);
      return true;
    }
    FListBox.BeginUpdate();
    // Without a selection, the next and previous steps select the playing row again before they
    // count.
    FListBox.SetItemIndex(-1);
    FListBox.EndUpdate();
    int mode = FHost->GetPlayNextMode();
    // Repeat one rewinds the open medium instead of reopening it. If nothing is playing or paused,
    // it falls back to the next file, and FNextPlayMode is not consulted.
    if (mode == 3) {
      if (FHost->IsPlayPauseMedia()) {
        FHost->SetMediaControl(2);
        FHost->SeekPos(0, true, 0);
        FHost->SetMediaControl(0);
        notify(1025, 3, FHost->CurrentMediaFile());
        return true;
      }
      mode = 0;
    } else if (FNextPlayMode == 1) {
      mode = 2;
    } else if (FNextPlayMode == 2) {
      mode = 0;
    }
    if (mode == 0) {
      result = PlayNextFile(force, false);
    } else if (mode == 1) {
      result = PlayPrevFile(force, false);
    } else if (mode == 2) {
      // Random draws only from unmarked rows, so once all are marked nothing opens and the result
      // is false.
      std::vector<int> unplayed;
      for (int i = 0; i < FPlayList->GetCount(); ++i)
        if (!marked(*FPlayList, i)) unplayed.push_back(i);
      if (!unplayed.empty()) {
        const int row = unplayed[std::uniform_int_distribution<std::size_t>(0, unplayed.size() - 1)(randomEngine())];
        SetPosition(row);
        result = openRow(row);
      }
    }
    repaintAndProcess();
  } catch (...) {
    // the end of a medium must not end the program
  }
  return result;
}

bool TPlayListForm::PlayNextFile(bool force, bool useFolder) {
  // PlayModeFile calls back here when FNextPlayMode is 2, because that value turns random into
  // in-order play. Without the second test the two methods would call each other endlessly.
  if (FHost->GetPlayNextMode() == 2 && FNextPlayMode != 2) return PlayModeFile(true);
  const bool opened = playNextInOrder(force, useFolder);
  FHost->RepaintVideoPanel();
  return opened;
}

bool TPlayListForm::playNextInOrder(bool force, bool useFolder) {
  FListBox.SetCount(FPlayList->GetCount());
  if (FListBox.ItemIndex() < 0) FListBox.SetItemIndex(GetPlayingIndex());
  const QStringList parts = FHost->MediaPartFiles();
  // The parts play as one medium, so all of them are marked and force is dropped. With parts in
  // rows 3 to 5 and row 3 playing, the scan passes 4 and 5 and starts looking at 6.
  if (!parts.isEmpty()) {
    TBCAutoLock lock(&FListLock);
    for (const QString& part : parts) {
      const int i = GetFileIndex(part);
      if (i >= 0) FPlayList->PutObj(i, reinterpret_cast<TObjectRef>(std::intptr_t(1)));
    }
    force = false;
  }
  const int count = FPlayList->GetCount();
  if (count == 0) return false;
  int c;
  if (FListBox.ItemIndex() < 0) {
    FListBox.SetItemIndex(0);
    // Nothing is selected or playing, so c is set one before the first unmarked row: if that is
    // row 2, c is 1 and both the forced step and the scan land on 2.
    c = -1;
    int unplayed = -1;
    for (int i = 0; i < count && unplayed < 0; ++i)
      if (!marked(*FPlayList, i)) unplayed = i;
    if (unplayed >= 0) {
      FListBox.SetItemIndex(unplayed);
      c = unplayed - 1;
    }
  } else {
    c = steppingIndex();
  }
  if (c >= 0 && c == count - 1 && FindPrevNextFile && useFolder) {
    OpenFolderNeighbour(FPlayList->Get(c), false);
    return true;
  }
  if (force && c + 1 < count) return openRow(c + 1);
  for (int i = c + 1; i < count; ++i)
    if (!marked(*FPlayList, i)) return openRow(i);
  // The wrap-around covers the rows up to and including the current one; force takes row 0
  // whatever its mark.
  if (FHost->GetCompOperation() == 1 && c >= 0) {
    if (force) return openRow(0);
    for (int i = 0; i <= c; ++i)
      if (!marked(*FPlayList, i)) return openRow(i);
  }
  repaintAndProcess();
  return false;
}

bool TPlayListForm::PlayPrevFile(bool force, bool useFolder) {
  if (FHost->GetPlayNextMode() == 2) {
    // The newest entry is the current file, so it is dropped first. takeLast removes the target
    // too, and openRow appends it again: A, B, C becomes A, B with B playing. Names no longer in
    // the list are skipped.
    if (!FHistoryList.isEmpty()) FHistoryList.removeLast();
    while (!FHistoryList.isEmpty()) {
      const int i = GetFileIndex(FHistoryList.takeLast());
      if (i < 0) continue;
      SetPosition(i);
      openRow(i);
      FHost->RepaintVideoPanel();
      return true;
    }
    return PlayModeFile(true);
  }
  bool opened = false;
  const int count = FPlayList->GetCount();
  FListBox.SetCount(count);
  if (FListBox.ItemIndex() < 0) FListBox.SetItemIndex(GetPlayingIndex());
  if (FListBox.ItemIndex() < 0) FListBox.SetItemIndex(0);
  if (count > 0) {
    const int p = steppingIndex();
    if (p == 0 && FindPrevNextFile && useFolder) {
      OpenFolderNeighbour(FPlayList->Get(0), true);
      opened = true;
    } else if (force && p - 1 >= 0) {
      opened = openRow(p - 1);
    } else {
      for (int i = p - 1; i >= 0 && !opened; --i)
        if (!marked(*FPlayList, i)) opened = openRow(i);
      // Going back wraps without asking GetCompOperation. With five rows and p at 1, the unforced
      // search tries 0, then 4, 3, 2 and 1.
      if (!opened && force) {
        opened = openRow(count - 1);
      } else if (!opened) {
        for (int i = count - 1; i >= std::max(p, 0) && !opened; --i)
          if (!marked(*FPlayList, i)) opened = openRow(i);
      }
    }
  }
  FHost->RepaintVideoPanel();
  return opened;
}

void TPlayListForm::OpenFolderNeighbour(const QString& file, bool previous) {
  TMyWideStrings files;
  int none = -1;
  ScanFile(QFileInfo(file).absolutePath(), none, &files);
  files.SortFileList(0);
  // Playlist files are no neighbours to play. Counting down keeps the remaining indexes valid
  // while entries are deleted.
  for (int i = files.GetCount() - 1; i >= 0; --i)
    if (IsPlayListFile(files.Get(i), true)) files.Delete(i);
  const int f = files.IndexOfIgnoreCase(QFileInfo(file).absoluteFilePath());
  if (f < 0) return;
  const int playing = GetPlayingIndex();
  int row;
  if (previous) {
    if (f == 0) return;
    // The previous file takes the playing row's place and pushes it down, while the next file goes
    // right after it. With nothing playing, both go in at row 0.
    int position = std::max(playing, 0);
    row = InsertToList(position, files.Get(f - 1), QString(), 0, -1);
  } else {
    if (f == files.GetCount() - 1) return;
    int position = playing + 1;
    row = InsertToList(position, files.Get(f + 1), QString(), 0, -1);
  }
  SetPosition(row);
  openRow(row);
}

void TPlayListForm::AddSelectedToPlayQueue() {
  const int row = FListBox.ItemIndex();
  if (row < 0 || row >= FPlayList->GetCount()) return;
  const bool wasEmpty = FPlayQueue.GetCount() == 0;
  const int k = FPlayQueue.Add(FPlayList->Get(row));
  FPlayQueue.Put2(k, FPlayList->Get2(row));
  FPlayQueue.PutRunTime(k, FPlayList->GetRunTime(row));
  // The album list is reloaded only when the queue changes between empty and filled;
  // ClearPlayQueue does the same in the other direction.
  if (wasEmpty) LoadAlbumList();
}

void TPlayListForm::ClearPlayQueue() {
  const bool shown = FPlayList == &FPlayQueue;
  const bool had = FPlayQueue.GetCount() > 0;
  // The view leaves the queue before it is emptied, so the count set below is that of the normal
  // list.
  FPlayList = &FOrgPlayList;
  FPlayQueue.Clear();
  FListBox.SetCount(FPlayList->GetCount());
  if (had) LoadAlbumList();
  if (shown) LoadAlbum(FLastAlbumName, false);
}
