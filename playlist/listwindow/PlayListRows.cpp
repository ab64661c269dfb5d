// The list's rows: how a row is drawn, the scroll bar that follows the list, hints, dragging
// rows, and the row commands (remove, move, find, sort, rename, retitle, select, clipboard).
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include "controls/SkinSlider.h"
#include "controls/SkinPanel.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"
#include "playlist/ClipboardList.h"
#include "playlist/PlayListForm.h"
#include "platform/win32/LocalFiles.h"

namespace {

// Each channel is averaged with integer division, so 255 and 0 give 127. The result is opaque
// whatever the alpha of the two colours.
QColor blend(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

}  // namespace

// The result is the background followed by the text colour. The selected look wins over the
// others, and the current row gets it too when nothing is selected. Otherwise the playing file's
// row gets a background halfway to the selected one, and a played row gets a text colour halfway;
// a row can have both.
std::pair<QColor, QColor> TPlayListForm::RowColors(int row, bool selected) const {
  const bool shownSelected = selected || (FListBox.SelCount() == 0 && row == FListBox.ItemIndex());
  if (shownSelected) return {FSBackColor, FSFontColor};
  QColor back = FNBackColor;
  if (!FNowPlayingFile.isEmpty() && GetListFileName(row).compare(FNowPlayingFile, Qt::CaseInsensitive) == 0)
    back = blend(FSBackColor, FNBackColor);
  // The range is checked because the row comes from the list box, whose count is set separately
  // from the playlist's. An object attached to a row is its played mark.
  const bool played = row >= 0 && row < FPlayList->GetCount() && FPlayList->GetObj(row) != nullptr;
  return {back, played ? blend(FSFontColor, FNFontColor) : FNFontColor};
}

QString TPlayListForm::NumberColumnText() const {
  // An empty list counts as one row, because the logarithm of 0 is minus infinity.
  const int count = std::max(FPlayList->GetCount(), 1);
  // The number of digits of the largest row number: 9 gives 1, 10 gives 2, and 250 gives 3, so the
  // text becomes " 000. ".
  const int digits = int(std::floor(std::log10(double(count)))) + 1;
  return QStringLiteral(" %1. ").arg(0, digits, 10, QLatin1Char('0'));
}

QString TPlayListForm::RowNumberText(int row) const {
  return QStringLiteral(" %1. ").arg(row + 1);
}

QString TPlayListForm::RowText(int row) const {
  return DisplayPlayListFile ? ExtractUrlFileName(GetListFileName(row)) : GetListTitle(row);
}

void TPlayListForm::ListDrawItem(QPainter& canvas, int index, const QRect& rect, bool selected) {
  const auto [back, text] = RowColors(index, selected);
  canvas.setFont(FListBox.font());
  const QFontMetrics fm(canvas.font());
  int x = rect.left();
  if (DisplayPlayListIndex) {
    // The column is measured from the widest number and not from this row's own, so the titles of
    // all rows start at the same place.
    const int column = fm.horizontalAdvance(NumberColumnText());
    const QRect numberRect(x, rect.top(), column, rect.height());
    canvas.fillRect(numberRect, back);
    canvas.setPen(text);
    canvas.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, RowNumberText(index));
    x += column;
  }
  // QRect::right() is the last pixel inside, hence the + 1: for a 200 pixel row starting at 0 and
  // x at 40, the width is 159 + 1 - 0 minus nothing lost, that is 160.
  const QRect textRect(x, rect.top(), rect.right() + 1 - x, rect.height());
  canvas.fillRect(textRect, back);
  canvas.setPen(text);
  canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, RowText(index));
  // A row outside the playlist gets -1, which like any time under one second draws no time at all.
  const std::int32_t ms = index < FPlayList->GetCount() ? FPlayList->GetRunTime(index) : -1;
  if (DisplayPlayListTime && ms >= 1000) {
    // Minutes are not carried into hours: 3725000 ms becomes "[62:05] ".
    const QString time = QStringLiteral("[%1:%2] ").arg(ms / 60000, 2, 10, QLatin1Char('0')).arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
    const QRect timeRect(rect.right() + 1 - fm.horizontalAdvance(time), rect.top(), fm.horizontalAdvance(time), rect.height());
    // The time is drawn last and clears its own background first, so a long title is cut off under
    // it and does not show through.
    canvas.fillRect(timeRect, back);
    canvas.drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);
  }
  // The row height the font wants; touch skins get bigger rows.
  int wanted = fm.height() + 4;
  // The fixed 35 applies to fonts up to 30 pixels high; a larger font keeps its own height plus 4,
  // as 35 might not hold it.
  if (fm.height() <= 30 && FHost->CurrentSkinName().contains(QLatin1String("TOUCH"), Qt::CaseInsensitive)) wanted = 35;
  // Posted once per new height, not once per row painted.
  if (wanted != FListBox.ItemHeight() && wanted > 5 && wanted != FPendingItemHeight) {
    FPendingItemHeight = wanted;
    // The height is changed from the event loop, after the painting is over. Passing the form as
    // context makes Qt drop the call if the form is destroyed first.
    QMetaObject::invokeMethod(this, [this, wanted] {
      // Clearing the mark lets a later change of font or skin post again.
      FPendingItemHeight = 0;
      FListBox.SetItemHeight(wanted);
      UpdateScrollBar();
    }, Qt::QueuedConnection);
  }
}

// The slider runs in negative numbers: 0 is the top of the list and the position is minus the top
// row. With 100 rows and 20 visible, half is 10 and the range is -90 to 0; top row 30 stands at
// -30.
void TPlayListForm::UpdateScrollBar() {
  if (!PL_ScrollSlider) return;
  const int count = FListBox.Count();
  const int half = (FListBox.ItemHeight() > 0 ? FListBox.height() / FListBox.ItemHeight() : 0) / 2;
  int min = -(count - half);
  // A list shorter than half a page would turn the range around, so it always keeps at least one
  // step.
  if (min >= 0) min = -1;
  // While this is set, ScrollSliderChange returns at once. Without it, a position set from here
  // would be taken for a user's move and change the selection.
  FSliderSetting = true;
  PL_ScrollSlider->Min = min;
  PL_ScrollSlider->Max = 0;
  PL_ScrollSlider->SetPosition(std::max(-FListBox.TopIndex(), min));
  FSliderSetting = false;
  PL_ScrollSlider->Invalidate();
}

void TPlayListForm::ScrollSliderChange() {
  if (FSliderSetting) return;
  const int count = FListBox.Count();
  if (count == 0) return;
  const int half = (FListBox.ItemHeight() > 0 ? FListBox.height() / FListBox.ItemHeight() : 0) / 2;
  const int top = std::min(-PL_ScrollSlider->Position(), count - 1);
  // Dragging the slider also selects the row in the middle of the view: top row 30 with half 10
  // gives row 40, capped at the last row.
  const int selected = std::min(top + half, count - 1);
  // Nothing is done when view and row already fit, so a selection of several rows is not lost to a
  // change without effect.
  if (top == FListBox.TopIndex() && selected == FListBox.ItemIndex()) return;
  FListBox.SetTopIndex(top);
  FListBox.ClearSelection();
  FListBox.SetItemIndex(selected);
  FListBox.SetSelected(selected, true);
  FListBox.setFocus();
}

void TPlayListForm::ListMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint p) {
  FHost->ResetPopupPanel();
  const int row = FListBox.ItemAtPos(p);
  if (button == Qt::RightButton) {
    // A right click on a selected row keeps the whole selection, so the menu command applies to
    // all of it. On another row it makes that row the only selected one.
    if (row >= 0 && !FListBox.Selected(row)) {
      FListBox.ClearSelection();
      FListBox.SetSelected(row, true);
    }
    if (row >= 0) FListBox.SetItemIndex(row);
    RightPopupMenu->Popup(FListBox.mapToGlobal(p));
    return;
  }
  if (button == Qt::LeftButton && row >= 0) FDragIndex = row;
  UpdateScrollBar();
}

void TPlayListForm::ListMouseMove(Qt::MouseButtons buttons, QPoint p) {
  TBCAutoLock lock(&FListLock);
  if (FDragIndex >= 0 && (buttons & Qt::LeftButton)) {
    // Each mouse move above or below the list scrolls by one row, so the rows can be dragged
    // beyond the visible part.
    if (p.y() < 0) FListBox.SetTopIndex(FListBox.TopIndex() - 1);
    else if (p.y() >= FListBox.height()) FListBox.SetTopIndex(FListBox.TopIndex() + 1);
    // The point is pulled back inside the list before the row is looked up: y of -15 becomes 0 and
    // hits the top visible row.
    const int clampedY = std::clamp(p.y(), 0, std::max(FListBox.height() - 1, 0));
    int row = FListBox.ItemAtPos(QPoint(std::clamp(p.x(), 0, std::max(FListBox.width() - 1, 0)), clampedY));
    // Below the last row there is nothing to hit, so the last row is the target.
    if (row < 0) row = FListBox.Count() - 1;
    // The offset counts from the drag row, which MoveSelection moves along when it succeeds. Each
    // event thus adds only the distance since the last successful move.
    if (row >= 0 && row != FDragIndex) MoveSelection(row, row - FDragIndex);
    UpdateScrollBar();
    return;
  }
  if (FDragIndex >= 0) return;
  const int row = FListBox.ItemAtPos(p);
  QString hint;
  if (row >= 0) {
    const QFontMetrics fm(FListBox.font());
    const QString title = GetListTitle(row);
    // A hint appears only when the title does not fit beside the room kept for a time; the sample
    // text supplies that width. The file name is put before the title unless the two differ only
    // in letter case.
    if (fm.horizontalAdvance(title) > FListBox.width() - fm.horizontalAdvance(QStringLiteral("000[00:00]"))) {
      const QString file = ExtractUrlFileName(GetListFileName(row));
      hint = file.compare(title, Qt::CaseInsensitive) != 0 ? file + u'\r' + title : title;
    }
  }
  // An unchanged hint is left alone, so the tooltip is not shown anew at every mouse move.
  if (hint == FLastHint) return;
  FLastHint = hint;
  if (hint.isEmpty()) QToolTip::hideText();
  else QToolTip::showText(FListBox.mapToGlobal(p), QString(hint).replace(u'\r', u'\n'), &FListBox);
}

// The target is the row's place after the move, which fits the delete-then-insert order: moving 2
// to 5 lets rows 3 to 5 slide up, and the insert at 5 lands behind them. The range check uses the
// count before the deletion, so a move to the last row becomes an append.
void TPlayListForm::MoveItem(int from, int to) {
  if (from < 0 || from >= FPlayList->GetCount() || to < 0 || to >= FPlayList->GetCount() || from == to) return;
  const QString name = FPlayList->Get(from), title = FPlayList->Get2(from);
  const TObjectRef mark = FPlayList->GetObj(from);
  const std::int32_t runTime = FPlayList->GetRunTime(from);
  const std::int64_t size = FPlayList->GetFileSize(from);
  // The flag encloses EndUpdate as well, so a change reported only at that point still finds it
  // set.
  FOwnChange = true;
  FPlayList->BeginUpdate();
  FPlayList->Delete(from);
  FPlayList->InsertObject(to, name, mark);
  // The insert carries just the name and the mark, so title, running time and size have to be put
  // back one by one. A further field per row would need the same here.
  FPlayList->Put2(to, title);
  FPlayList->PutRunTime(to, runTime);
  FPlayList->PutFileSize(to, size);
  FPlayList->EndUpdate();
  FOwnChange = false;
  FListBox.SetSelected(to, true);
}

// The selected rows move together or not at all. Rows are taken from the edge they move towards,
// so the row most likely to run out of the list is tested first, before anything has changed.
void TPlayListForm::MoveSelection(int anchor, int offset) {
  QList<int> rows;
  for (int i = 0; i < FListBox.Count(); ++i)
    if (FListBox.Selected(i)) rows << i;
  if (rows.isEmpty() && FListBox.ItemIndex() >= 0) rows << FListBox.ItemIndex();
  if (rows.isEmpty() || offset == 0) return;
  const int count = FPlayList->GetCount();
  QList<int> moved;
  FListBox.BeginUpdate();
  FListBox.ClearSelection();
  bool complete = true;
  if (offset < 0) {
    // Upward moves must start at the top: with rows 3 and 4 and offset -1, 3 goes to 2 and 4 to 3.
    // Starting with 4 would push the other row down to 4, and the next step would move the same
    // entry again.
    for (int r : rows) {
      if (r + offset < 0) {
        complete = false;
        break;
      }
      MoveItem(r, r + offset);
      moved << r + offset;
    }
  } else {
    for (int k = int(rows.size()) - 1; k >= 0; --k) {
      if (rows[k] + offset >= count) {
        complete = false;
        break;
      }
      MoveItem(rows[k], rows[k] + offset);
      moved << rows[k] + offset;
    }
  }
  // The next mouse move measures from here. A refused move leaves the old start, so the drag can
  // still succeed once the pointer comes back.
  if (complete) FDragIndex = anchor;
  FListBox.ClearSelection();
  for (int r : (complete ? moved : rows)) FListBox.SetSelected(r, true);
  // In both directions the topmost moved row becomes current. The downward list was filled from
  // the bottom: rows 3 and 4 moved by 1 give 5, 4, and the last entry is the upper one.
  if (complete && !moved.isEmpty()) FListBox.SetItemIndex(offset < 0 ? moved.first() : moved.last());
  FListBox.EndUpdate();
}

void TPlayListForm::MoveSelectionUp() {
  const int row = FListBox.ItemIndex();
  if (row > 0) MoveSelection(row - 1, -1);
}

void TPlayListForm::MoveSelectionDown() {
  const int row = FListBox.ItemIndex();
  if (row >= 0 && row < FListBox.Count() - 1) MoveSelection(row + 1, 1);
}

void TPlayListForm::MoveAfterPlaying() {
  const int playing = GetPlayingIndex();
  const int row = FListBox.ItemIndex();
  if (playing < 0 || row < 0 || row == playing) return;
  // Taking out a row above the playing one shifts the playing row up by one. With 5 playing and
  // row 2 moved, the playing row ends at 4 and the moved one at 5; a row from below goes to 6.
  const int target = row < playing ? playing : playing + 1;
  FListBox.ClearSelection();
  MoveItem(row, target);
  FListBox.SetItemIndex(target);
}

void TPlayListForm::RemoveRows(int Tag) {
  const int top = FListBox.TopIndex();
  const int previous = FListBox.ItemIndex();
  int lowest = -1;
  FListBox.BeginUpdate();
  FPlayList->BeginUpdate();
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i) {
    // With nothing selected the current row stands in, so Tag 1 then keeps that single row.
    const bool selected = FListBox.Selected(i) || (FListBox.SelCount() == 0 && i == FListBox.ItemIndex());
    const bool remove = Tag == 0 ? selected : Tag == 1 ? !selected : FPlayList->GetObj(i) != nullptr;
    if (!remove) continue;
    FPlayList->Delete(i);
    lowest = i;
  }
  FPlayList->EndUpdate();
  FIndexValid = false;
  FListBox.SetCount(FPlayList->GetCount());
  FListBox.ClearSelection();
  FListBox.SetTopIndex(std::max(top, 0));
  // The row that took the place of the topmost removed one is chosen, or the earlier current row
  // if nothing was removed. The next line caps it at the last row and gives -1 for an empty list.
  int select = lowest >= 0 ? lowest : previous;
  if (select >= FListBox.Count()) select = FListBox.Count() - 1;
  FListBox.SetItemIndex(select);
  if (select >= 0) FListBox.SetSelected(select, true);
  FListBox.EndUpdate();
  UpdateScrollBar();
}

void TPlayListForm::RemoveMissingFiles() {
  // The current row is remembered by name because row numbers shift as rows are deleted. If its
  // own file is missing, the lookup gives -1 and no row is current.
  const QString remembered = GetListFileName(FListBox.ItemIndex());
  FPlayList->BeginUpdate();
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i) {
    const QString name = FPlayList->Get(i);
    // Addresses and network paths stay without a check, so the entries of a server that is
    // switched off for now are not lost.
    if (name.contains(QLatin1String("://")) || name.startsWith(QLatin1String("\\\\"))) continue;
    if (!PathExists(name)) FPlayList->Delete(i);
  }
  FPlayList->EndUpdate();
  FIndexValid = false;
  FListBox.SetCount(FPlayList->GetCount());
  FListBox.ClearSelection();
  const int row = remembered.isEmpty() ? -1 : FPlayList->IndexOf(remembered);
  FListBox.SetItemIndex(row);
  if (row >= 0) FListBox.SetSelected(row, true);
  FHost->LocalTextEffect(CheckLastFileMsg[1]);
  UpdateScrollBar();
}

void TPlayListForm::FindInList(int Tag) {
  if (Tag == 0 || FFindString.isEmpty()) {
    QString text = FFindString;
    FHost->BeforeModal();
    const bool ok = StrInputQuery(this, FindTitleCaption, FindTitleName, text);
    FHost->AfterModal();
    // Cancelling returns before the text is stored, so the previous search text stays available
    // for the next find.
    if (!ok) return;
    FFindString = text;
  }
  if (FFindString.isEmpty()) return;
  const int count = FPlayList->GetCount();
  const int start = Tag == 0 ? 0 : FListBox.ItemIndex() + 1;
  const QString needle = FFindString.toUpper();
  auto matches = [&](int i) {
    return FPlayList->Get(i).toUpper().contains(needle) || FPlayList->Get2(i).toUpper().contains(needle);
  };
  int found = -1;
  // The search runs from the start row to the end and then wraps: with row 6 current out of 10,
  // rows 7 to 9 come first, then 0 to 6. The current row is tested last, so a sole match is found
  // again.
  for (int i = start; i < count && found < 0; ++i)
    if (matches(i)) found = i;
  for (int i = 0; i < std::min(start, count) && found < 0; ++i)
    if (matches(i)) found = i;
  if (found < 0) {
    MessageBoxW(0, NotFoundMsg, windowTitle(), MB_OK);
    return;
  }
  FListBox.ClearSelection();
  FListBox.SetItemIndex(found);
  FListBox.SetSelected(found, true);
  // The view moves only if the match is out of sight.
  if (found < FListBox.TopIndex() || found >= FListBox.TopIndex() + FListBox.VisibleRows()) FListBox.SetTopIndex(found);
  UpdateScrollBar();
}

void TPlayListForm::OnPlayListSort(int Tag) {
  if (FPlayList->GetCount() == 0) return;
  FListBox.BeginUpdate();
  FPlayList->SortFileList(Tag);
  FIndexValid = false;
  FListBox.EndUpdate();
  FListBox.Invalidate();
}

void TPlayListForm::ClearList() {
  FPlayList->Clear();
  FIndexValid = false;
  UpdateScrollBar();
}

void TPlayListForm::RenameFileOnDisk() {
  const int row = FListBox.ItemIndex();
  if (row < 0) return;
  const QString path = GetListFileName(row);
  const QFileInfo info(path);
  // Addresses, folders and missing files stop here, because only an existing file can be renamed.
  if (!info.isFile()) return;
  QString name = info.fileName();
  FHost->BeforeModal();
  const bool ok = StrInputQuery(this, ReanmeFileTitle, RenameFilePrompt, name);
  FHost->AfterModal();
  // A name holding a folder separator would move the file elsewhere.
  if (!ok || name.isEmpty() || name == info.fileName() || name.contains(u'/')) return;
  const QString target = info.absolutePath() + u'/' + name;
  // QFile::rename refuses to overwrite an existing file, and on any failure the row stays as it
  // was.
  if (!QFile::rename(path, target)) return;
  // A title that was merely the old file name follows the rename; a title of its own is kept. The
  // comparison is made before the row is given its new name.
  const bool titleWasFile = FPlayList->Get2(row) == info.fileName();
  SetListFileName(row, target);
  if (titleWasFile) FPlayList->Put2(row, name);
  FListBox.Invalidate();
}

void TPlayListForm::ModifyTitle() {
  const int row = FListBox.ItemIndex();
  if (row < 0) return;
  QString title = FPlayList->Get2(row);
  FHost->BeforeModal();
  const bool ok = StrInputQuery(this, ModifyTitleCaption, ModifyTitleName, title);
  FHost->AfterModal();
  // Only cancelling leaves the title alone; an emptied box is stored as an empty title.
  if (!ok) return;
  FPlayList->Put2(row, title);
  FListBox.Invalidate();
}

void TPlayListForm::SelectAllRows() {
  FListBox.BeginUpdate();
  for (int i = 0; i < FListBox.Count(); ++i) FListBox.SetSelected(i, true);
  FListBox.EndUpdate();
}

void TPlayListForm::InvertSelection() {
  FListBox.BeginUpdate();
  for (int i = 0; i < FListBox.Count(); ++i) FListBox.SetSelected(i, !FListBox.Selected(i));
  FListBox.EndUpdate();
}

void TPlayListForm::ClearSelectedRows() { FListBox.ClearSelection(); }

// Positions are restored, not files: rows past the end of a shortened list are skipped, and so is
// a top row that no longer exists.
void TPlayListForm::RestoreSelection(const QList<int>& rows, int top) {
  FListBox.ClearSelection();
  for (int r : rows)
    if (r < FListBox.Count()) FListBox.SetSelected(r, true);
  if (top < FListBox.Count()) FListBox.SetTopIndex(top);
}

void TPlayListForm::CopyToClipboard() {
  QList<TZuvListItem> items;
  for (int i = 0; i < FPlayList->GetCount(); ++i)
    if (FListBox.Selected(i) || i == FListBox.ItemIndex()) items.append({FPlayList->Get(i), FPlayList->Get2(i)});
  QApplication::clipboard()->setText(ZuvListText(items));
}

void TPlayListForm::PasteFromClipboard() {
  const QList<TZuvListItem> items = ParseZuvListText(QApplication::clipboard()->text());
  if (items.isEmpty()) return;
  QList<int> selected;
  for (int i = 0; i < FListBox.Count(); ++i)
    if (FListBox.Selected(i)) selected << i;
  const int top = FListBox.TopIndex();
  // The insert point is read once before the loop, so a change of the current row while items go
  // in cannot scatter them.
  const int at = FListBox.ItemIndex();
  int k = 0;
  for (const TZuvListItem& item : items) {
    ++k;
    if (PlayListAddLast || at < 0) {
      AddFileToList(item.first, item.second, 0, -1);
    } else {
      // Since k starts at 1, the items land below the current row in their own order: with row 4
      // current they take 5, 6 and 7.
      int position = at + k;
      InsertToList(position, item.first, item.second, 0, -1);
    }
    ProcessAllMessages();
  }
  RestoreSelection(selected, top);
  UpdateScrollBar();
}
