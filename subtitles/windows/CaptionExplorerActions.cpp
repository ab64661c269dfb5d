// The explorer's actions on entries and offsets: sync, shifts, A-B repeat, copying, moving in
// the selection and reordering models and classes.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include "foundation/language/MessageFormat.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/SamiWriter.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/CaptionSync.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {
// Re-times subtitles against the player, sets its A-B repeat from list rows, copies rows as text
// and reorders models and classes. Re-timing either changes the player's global offset or maps the
// selected rows to entries with MapRow and rewrites their starts under FSubLock. Entry starts and
// offsets are in milliseconds, while the player's clock and repeat points count 10000 units to the
// millisecond. A tab move changes the data first and leaves a pending rebuild, which FinishTabMove
// does at once unless a drag is still running.
TSubtitleWindowHost* host() { return SubtitleWindowHost; }
}  // namespace

void TCaptionExplorerForm::ResetSync() {
  if (!host()) return;
  host()->SamiSyncPos() = 0;
  host()->RefreshCaption(false);
  PrintSyncPrint();
}

// With at most one row selected, the caret row sets the global offset and no entry changes. With
// several, the entries themselves are moved and the offset stays.
void TCaptionExplorerForm::SyncToSelection() {
  if (!host()) return;
  const std::vector<int> rows = ListBox1->SelectedRows();
  if (rows.size() <= 1) {
    const int item = ListBox1->ItemIndex();
    int cls = 0, entry = 0;
    if (item < 0 || !MapRow(item, cls, entry)) return;
    const std::int64_t now = host()->GetMediaCurrentTime();
    // The offset that makes the row start now: at clock 125000000 (12500 ms), with a row at 10000
    // ms and no seamless offset, it becomes 2500.
    host()->SamiSyncPos() = int((now - (std::int64_t(host()->SeamlessSyncPos()) + RowTime(item)) * 10000) / 10000);
    host()->RefreshCaption(false);
    PrintSyncPrint();
    return;
  }
  TSmiAnalysis* m = model();
  if (!m || m->FCaptionMode == 2) return;
  const std::int64_t now = host()->GetMediaCurrentTime() / 10000;
  // Both offsets are taken off because playback adds them again: at 20000 ms with a global offset
  // of 500, the first entry is stored at 19500 and still shows at 20000.
  const std::int64_t base = now - host()->SamiSyncPos() - host()->SeamlessSyncPos();
  int cls = 0, entry = 0;
  if (!MapRow(rows.front(), cls, entry)) return;
  // Read before the loop, since the loop overwrites this entry's start and the later rows still
  // need the old value.
  const std::int64_t first = EntryStart(*m->FClassList[std::size_t(cls)].SmiList, entry);
  {
    // The caption thread reads these starts.
    TBCAutoLock lock(m->FSubLock);
    for (int row : rows) {
      if (!MapRow(row, cls, entry)) continue;
      TMyWideStrings& list = *m->FClassList[std::size_t(cls)].SmiList;
      // Distances within the selection are kept: entries at 10000 and 12000 with a base of 19500
      // become 19500 and 21500.
      list.PutObj(entry, StartObject(std::int32_t(EntryStart(list, entry) - first + base)));
    }
  }
  PrintSyncPrint();
}

// Below two selected rows the tag goes to the host as a menu command; otherwise only the selected
// entries shift, by half a second either way.
void TCaptionExplorerForm::ShiftSync(int tag) {
  if (ListBox1->SelCount() < 2) {
    if (host()) host()->CaptionMenuCommand(tag);
    PrintSyncPrint();
    return;
  }
  ApplySync(tag == 3 ? -500 : 500);
}

// Adds a signed number of milliseconds to the start of each selected entry; the global offset is
// not touched. Rows that name no entry are skipped, and a model in caption mode 2 is left alone.
void TCaptionExplorerForm::ApplySync(int sync) {
  TSmiAnalysis* m = model();
  if (!m || m->FCaptionMode == 2 || CaptionClassTab->currentIndex() < 0) return;
  {
    TBCAutoLock lock(m->FSubLock);
    int cls = 0, entry = 0;
    for (int row : ListBox1->SelectedRows()) {
      if (!MapRow(row, cls, entry)) continue;
      TMyWideStrings& list = *m->FClassList[std::size_t(cls)].SmiList;
      list.PutObj(entry, StartObject(EntryStart(list, entry) + sync));
    }
  }
  if (host()) host()->LocalTextEffect(FormatMessageText(CaptionSyncMsg, sync / 1000.0));
  PrintSyncPrint();
}

void TCaptionExplorerForm::ShowSyncDialog(bool selected) {
  TCaptionSyncForm dialog(this);
  if (selected) {
    dialog.TntComboBox1->setEnabled(false);
    dialog.Button3->setEnabled(false);
    dialog.FRecordTime = host() ? host()->SamiSyncPos().load() : 0;
  }
  const int result = dialog.ShowModal();
  if (selected) {
    // For a selection the dialog only supplies the number; the entries change here, and only when
    // it closes with result 1.
    if (result == 1) ApplySync(dialog.FRecordTime);
    return;
  }
  if (dialog.FRecordTime > 0 && host())
    host()->LocalTextEffect(FormatMessageText(CaptionSyncMsg, dialog.FRecordTime / 1000.0));
  PrintSyncPrint();
}

void TCaptionExplorerForm::SetRepeatStart() {
  const int item = ListBox1->ItemIndex();
  if (item < 0 || item >= RowCount() || !host()) return;
  // Widened to 64 bits before multiplying: one hour is 3600000 ms, and times 10000 that no longer
  // fits in 32 bits.
  host()->SetRepeatMode(201, std::int64_t(rowPlayTime(item)) * 10000);
}

void TCaptionExplorerForm::SetRepeatEnd() {
  const int item = ListBox1->ItemIndex();
  TSmiAnalysis* m = model();
  if (item < 0 || item >= RowCount() || !host() || !m) return;
  // Outside mode 1 the end lies one second after the row's start, so a row playing at 60000 ms
  // ends the repeat at 61000.
  const int extra = m->FCaptionMode == 1 ? 0 : 1000;
  host()->SetRepeatMode(202, (std::int64_t(rowPlayTime(item)) + extra) * 10000);
  host()->SetRepeatCount(NorRepeatCnt);
  if (AutoRepeatStart) host()->SetRepeatMode(203, 0);
}

void TCaptionExplorerForm::RepeatSelection() {
  if (!host()) return;
  const std::vector<int> rows = ListBox1->SelectedRows();
  // Points are set only while no repeat runs; otherwise the existing ones stay and just the count
  // and mode 203 are sent.
  if (!host()->RepeatRunning() && !rows.empty()) {
    // The repeat ends where the row after the selection starts: rows 4 to 6 run from the start of
    // row 4 to the start of row 7. The list's last row has no successor, so its own start is used.
    const int last = rows.back(), after = last + 1 < RowCount() ? last + 1 : last;
    host()->SetRepeatMode(201, std::int64_t(rowPlayTime(rows.front())) * 10000);
    host()->SetRepeatMode(202, std::int64_t(rowPlayTime(after)) * 10000);
  }
  host()->SetRepeatCount(CapRepeatCnt);
  host()->SetRepeatMode(203, 0);
}

// Listed times include the global offset but not the seamless one. Rows whose listing line is
// empty are left out.
void TCaptionExplorerForm::CopySelection() {
  const int sync = host() ? host()->SamiSyncPos().load() : 0;
  QString out;
  for (int row : ListBox1->SelectedRows())
    if (const QString line = CaptionListingLine(std::int64_t(RowTime(row)) + sync, RowText(row)); !line.isEmpty())
      out += line + QStringLiteral("\r\n");
  QApplication::clipboard()->setText(out);
}

void TCaptionExplorerForm::GoToSelectionStart() {
  const std::vector<int> rows = ListBox1->SelectedRows();
  if ((host() && host()->RepeatRunning()) || rows.size() < 2) return;
  ListBox1->SetItemIndex(rows.front());
  // Puts the row in mid-page: row 100 with 20 rows per page gives top row 90, and rows near the
  // beginning stop at 0.
  ListBox1->SetTopIndex(std::max(0, rows.front() - ListBox1->RowsPerPage() / 2));
}

void TCaptionExplorerForm::GoToSelectionEnd() {
  const std::vector<int> rows = ListBox1->SelectedRows();
  if (!rows.empty()) ListBox1->SetItemIndex(rows.back());
}

// A model tab dropped on another: the models follow in the main window's sequence.
void TCaptionExplorerForm::MoveModelTab(int from, int to) {
  if (!host() || from == to) return;
  host()->MoveSubtitleModel(from, to);
  FPendingMove = CaptionListTab;
  FPendingTab = to;
  if (!FTabDragging) FinishTabMove();
}

// A class tab dropped on another class tab: the class record moves there; the model's chosen
// class numbers stay, so they may name another class now. A move onto or of the combined tab
// is undone.
void TCaptionExplorerForm::MoveClassTab(int from, int to) {
  TSmiAnalysis* m = model();
  const int a = classOfTab(from), b = classOfTab(to);
  const bool valid = m && m->FCaptionMode != 2 && a >= 0 && b >= 0 && a < m->ClassCount() && b < m->ClassCount();
  if (valid && a != b) {
    TBCAutoLock lock(m->FSubLock);
    auto& classes = m->FClassList;
    // One class moves and those between close up: A B C D with 0 to 2 gives B C A D, and with 2 to
    // 0 gives C A B D.
    if (a < b) std::rotate(classes.begin() + a, classes.begin() + a + 1, classes.begin() + b + 1);
    else std::rotate(classes.begin() + b, classes.begin() + a, classes.begin() + a + 1);
  }
  FPendingMove = CaptionClassTab;
  // -1 still causes a rebuild, which puts the tabs back in the model's order, but selects no tab
  // afterwards.
  FPendingTab = valid ? to : -1;
  if (!FTabDragging) FinishTabMove();
}

// The tab bar moves its own tabs while the drag runs; the tabs are rebuilt from the models once
// it ends.
void TCaptionExplorerForm::FinishTabMove() {
  QTabBar* bar = FPendingMove;
  // Cleared first, so a second call for the same move finds nothing to do.
  FPendingMove = nullptr;
  if (!bar) return;
  if (bar == CaptionListTab) {
    SmiToList(-1);
    CaptionListTab->setCurrentIndex(FPendingTab);
    if (host()) host()->RefreshCaption(true);
    return;
  }
  ClassTabTag = 1;
  UpdateSmi(true);
  ClassTabTag = 0;
  if (FPendingTab < 0) return;
  // Signals are blocked and the handler is called directly, so it runs exactly once, even when the
  // index does not change and the bar would emit nothing.
  CaptionClassTab->blockSignals(true);
  CaptionClassTab->setCurrentIndex(FPendingTab);
  CaptionClassTab->blockSignals(false);
  CaptionClassTabChange();
  if (host()) host()->RefreshCaption(true);
}
