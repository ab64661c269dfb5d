// The explorer's editor panel: one entry as SAMI text, its start and class, and adding,
// inserting and deleting entries and making classes. Every change goes into the model at once,
// parsed from one SYNC block under the subtitle lock.
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include "controls/dialogs/StrInput.h"
#include "foundation/options/OptionVariables.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SamiWriter.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {

// Edits one subtitle entry at a time, moving it between the model and the panel's memo, start box
// and class box. ListBox1Click loads the caret row and records its class and entry in FCurrSMI and
// FCurrIndex, which the later edits rely on. ApplyEdit and InsertAfter go through prepareEdit,
// build a SYNC block, parse it into the model under FSubLock and then rebuild the view. MemoTag,
// SpinTag and ClassTabTag are raised while code fills the controls, so that this is not taken for
// user input. This string marks an entry while StartTimeEdited sorts the list.
const QString kOldMarker = QStringLiteral("__old__");

// The class box wins, then the model's first default class, then KRCC, so the block always names a
// class.
QString editClassName(const TSmiAnalysis& m, const QComboBox* combo) {
  if (!combo->currentText().isEmpty()) return combo->currentText();
  return m.FDefClassList.isEmpty() ? QStringLiteral("KRCC") : m.FDefClassList.first();
}

// One SYNC block parsed into the model, nothing removed first.
void parseSyncBlock(TSmiAnalysis& m, const QString& sami) {
  m.FHTMLParser->Lines = QStringList{sami};
  m.FHTMLParser->Execute(CaptionAutoAddBR[0]);
  m.Analysis(false, 0, false, false);
  m.FHTMLParser->FreeList();
}

}  // namespace

bool TCaptionExplorerForm::IsFocusedEdit() const {
  return Memo1->hasFocus() || SpinEdit2->hasFocus() || TntComboBox1->hasFocus();
}

void TCaptionExplorerForm::ShowEditor(bool on) {
  if (on == Panel5->isVisible()) return;
  // The height is kept while the panel is still shown, so reopening restores it.
  if (!on) FEditHeight = Panel5->height();
  Panel5->setVisible(on);
  if (on) {
    const int total = Splitter1->height();
    // The list asks for at least 40 pixels: a total of 500 with an editor of 150 gives 350 and
    // 150.
    Splitter1->setSizes({std::max(40, total - FEditHeight), FEditHeight});
    // Must follow setVisible, because ListBox1Click returns early while the panel is hidden.
    ListBox1Click();
  }
}

void TCaptionExplorerForm::ListBox1Click() {
  TSmiAnalysis* m = model();
  if (!Panel5->isVisible() || !Panel5->isEnabled() || !m) return;
  const int rows = RowCount(), tab = CaptionClassTab->currentIndex();
  // Holds a row for now and becomes an entry number once MapRow succeeds. Without a caret row it
  // is 0, and so it is for an empty list, where MapRow then fails.
  FCurrIndex = std::max(0, std::min(ListBox1->ItemIndex(), rows - 1));
  FCurrSMI = tab;
  SpinTag = 1;
  SpinEdit2->setValue(RowTime(FCurrIndex));
  SpinTag = 0;
  int cls = 0, entry = 0;
  QString markup;
  if (MapRow(tab, FCurrIndex, cls, entry)) {
    FCurrSMI = cls;
    FCurrIndex = entry;
    const TCaptionClassList& c = m->FClassList[std::size_t(cls)];
    if (m->FCaptionMode == 0) {
      static const TCaptionStyleRuns none;
      // The style list may be shorter than the text list; entries beyond its end are shown without
      // styles.
      const TCaptionStyleRuns& styles = std::size_t(entry) < c.StyList.size() ? c.StyList[std::size_t(entry)] : none;
      TntComboBox1->setCurrentIndex(TntComboBox1->findText(c.ClassName));
      markup = StyledTextToSmi(c.SmiList->Get(entry), styles);
    }
  } else {
    // No entry here: the combined tab gives class -1, a class tab its own class, and the entry
    // becomes -1.
    FCurrSMI = classOfTab(tab);
    FCurrIndex = -1;
  }
  MemoTag = 1;
  Memo1->setPlainText(markup);
  MemoTag = 0;
}

// The class may be created and the file named even when null is returned, so a null result does
// not mean the model is unchanged.
TSmiAnalysis* TCaptionExplorerForm::prepareEdit(bool& rebuild) {
  TSmiAnalysis* m = model();
  if (!m) return nullptr;
  // Counted before MakeDefaultClass, which can add a class the tabs do not show yet.
  const int shown = shownClassTabs();
  const bool made = m->MakeDefaultClass();
  const bool fewer = m->ClassCount() < shown;
  rebuild = made || fewer;
  if (m->FSmiFileName.isEmpty()) {
    const QString media = SubtitleWindowHost ? SubtitleWindowHost->CurrentMediaFile() : QString();
    const QFileInfo info(media);
    // The subtitle is named after an existing media file, dropping only the last suffix:
    // film.part1.mkv gives film.part1.smi in the same folder.
    m->FSmiFileName = !media.isEmpty() && info.exists() ? info.path() + u'/' + info.completeBaseName() + QStringLiteral(".smi")
                                                        : QStringLiteral("TempSub.smi");
  }
  // An out-of-range FCurrSMI stops the edit only if the class tabs are still up to date; after a
  // class was made or lost, the edit goes on.
  if (!made && !fewer && (FCurrSMI < 0 || FCurrSMI >= m->ClassCount())) return nullptr;
  return m->FCaptionMode == 0 ? m : nullptr;
}

void TCaptionExplorerForm::ApplyEdit(bool rebuildTabs) {
  bool rebuild = false;
  TSmiAnalysis* m = prepareEdit(rebuild);
  if (!m) return;
  ClassTabTag = 1;
  {
    TBCAutoLock lock(m->FSubLock);
    // Removal and parsing share one lock, so no other holder sees the entry missing. The old entry
    // leaves class FCurrSMI while the new one goes to the class in the box, which is how choosing
    // another class moves an entry.
    if (FCurrSMI >= 0) m->RemoveForceExistPos(FCurrSMI, SpinEdit2->value());
    // Start 12000, class KRCC and memo Hi give <SYNC Start=12000><P Class=KRCC>Hi. The memo is
    // appended after the arg calls, so a %1 typed there stays as text.
    parseSyncBlock(*m, QStringLiteral("<SYNC Start=%1><P Class=%2>").arg(SpinEdit2->value()).arg(editClassName(*m, TntComboBox1)) +
                           Memo1->toPlainText());
  }
  rebuildView(rebuild || rebuildTabs, CaptionClassTab->currentIndex());
  ClassTabTag = 0;
}

// The view rebuilt around the same rows: top row, caret and class tab kept.
void TCaptionExplorerForm::rebuildView(bool rebuildTabs, int keepClassTab) {
  ListBox1->BeginUpdate();
  // Read before UpdateSmi and set again last, because the refill and the tab change can both move
  // them.
  const int top = ListBox1->TopIndex(), item = ListBox1->ItemIndex();
  UpdateSmi(rebuildTabs);
  if (keepClassTab >= 0 && keepClassTab < CaptionClassTab->count() && keepClassTab != CaptionClassTab->currentIndex()) {
    CaptionClassTab->blockSignals(true);
    CaptionClassTab->setCurrentIndex(keepClassTab);
    CaptionClassTab->blockSignals(false);
    CaptionClassTabChange();
  }
  ListBox1->SetTopIndex(top);
  ListBox1->SetItemIndex(item);
  ListBox1->EndUpdate();
}

void TCaptionExplorerForm::ClassChosen() {
  ApplyEdit(true);
  TSmiAnalysis* m = model();
  const QString name = TntComboBox1->currentText();
  if (!m) return;
  if (CaptionClassTab->currentIndex() == 0) {
    FCurrSMI = m->IndexOfClass(name);
  } else if (!name.isEmpty() && !(hasCombinedView() && CaptionClassTab->currentIndex() == 0)) {
    const int k = m->IndexOfClass(name);
    if (k >= 0) {
      // The combined tab takes position 0, so class 1 is on tab 2 with it and on tab 1 without it.
      CaptionClassTab->setCurrentIndex(k + (hasCombinedView() ? 1 : 0));
      FCurrSMI = k;
    }
  }
}

void TCaptionExplorerForm::NewClass() {
  TSmiAnalysis* m = model();
  if (!m) return;
  QString name;
  if (!StrInputQuery(this, QStringLiteral("새로운 클래스:"), QStringLiteral("새로운 클래스를 입력하세요"), name)) return;
  name = name.trimmed();
  if (name.isEmpty() || m->IndexOfClass(name) >= 0) return;
  ClassTabTag = 1;
  {
    TBCAutoLock lock(m->FSubLock);
    m->ExpandClass(name, true);
  }
  TntComboBox1->clear();
  for (const TCaptionClassList& c : m->FClassList) TntComboBox1->addItem(c.ClassName);
  // Selected before ClassChosen, whose ApplyEdit takes the class from this box and so files the
  // current entry under the new class.
  TntComboBox1->setCurrentIndex(TntComboBox1->findText(name));
  ClassChosen();
  m->MakeDefaultClass();
  ClassTabTag = 0;
}

void TCaptionExplorerForm::AddAtPlayingTime() {
  if (!SubtitleWindowHost) return;
  // Guards go up because filling the memo and start box must not count as an edit; the one
  // ApplyEdit below adds the empty entry.
  MemoTag = SpinTag = 1;
  Memo1->clear();
  SpinEdit2->setValue(int(SubtitleWindowHost->GetMediaCurrentTime() / 10000));
  MemoTag = SpinTag = 0;
  ApplyEdit(false);
  for (int row = 0; row < RowCount(); ++row)
    if (RowTime(row) == SpinEdit2->value()) {
      ListBox1->SetItemIndex(row);
      ListBox1->SetTopIndex(std::max(0, row - ListBox1->RowsPerPage() / 2));
      break;
    }
  ListBox1Click();
  SubtitleWindowHost->PauseMedia();
}

void TCaptionExplorerForm::InsertAfter() {
  bool rebuild = false;
  TSmiAnalysis* m = prepareEdit(rebuild);
  if (!m) return;
  MemoTag = 1;
  Memo1->clear();
  MemoTag = 0;
  // The button's Tag property is the distance in milliseconds: start 10000 and Tag 500 give 10500.
  // A missing property counts as 0.
  const int start = SpinEdit2->value() + FlatSpeedButton19->property("Tag").toInt();
  const int item = ListBox1->ItemIndex();
  ClassTabTag = 1;
  {
    TBCAutoLock lock(m->FSubLock);
    // Unlike ApplyEdit, nothing is removed first, and the block has no text, so the entry starts
    // out empty.
    parseSyncBlock(*m, QStringLiteral("<SYNC Start=%1><P Class=%2>").arg(start).arg(editClassName(*m, TntComboBox1)));
  }
  rebuildView(rebuild, CaptionClassTab->currentIndex());
  // rebuildView has just put the caret back on the old row; this moves it to the next one.
  ListBox1->SetItemIndex(item + 1);
  ClassTabTag = 0;
  ListBox1Click();
  if (SubtitleWindowHost) SubtitleWindowHost->PauseMedia();
}

void TCaptionExplorerForm::DeleteEntry() {
  TSmiAnalysis* m = model();
  if (!m || RowCount() == 0 || FCurrIndex < 0 || FCurrSMI < 0 || FCurrSMI >= m->ClassCount() || m->FCaptionMode != 0)
    return;
  MemoTag = 1;
  Memo1->clear();
  MemoTag = 0;
  if (FCurrIndex < int(m->FClassList[std::size_t(FCurrSMI)].StyList.size())) {
    TBCAutoLock lock(m->FSubLock);
    // The entry is found by class and start time, not by index, so the start box must still hold
    // its start.
    m->RemoveForceExistPos(FCurrSMI, SpinEdit2->value());
  }
  const int tab = CaptionClassTab->currentIndex();
  int top = ListBox1->TopIndex(), item = ListBox1->ItemIndex();
  ClassTabTag = 1;
  UpdateSmi(true);
  // Checked against the new count, as the rebuild may leave fewer tabs than before.
  if (tab >= 0 && tab < CaptionClassTab->count()) {
    CaptionClassTab->blockSignals(true);
    CaptionClassTab->setCurrentIndex(tab);
    CaptionClassTab->blockSignals(false);
    CaptionClassTabChange();
  }
  // Past the end the rows move up by half a page, not to the new last row.
  const int half = ListBox1->RowsPerPage() / 2;
  if (top >= RowCount()) top = std::max(0, top - half);
  // With 20 rows per page, caret row 45 in a list now 45 rows long goes to 35.
  if (item >= RowCount()) item -= half;
  ListBox1->SetTopIndex(top);
  ListBox1->SetItemIndex(item);
  ClassTabTag = 0;
  ListBox1Click();
  Memo1->setFocus();
}

void TCaptionExplorerForm::TogglePause() {
  if (!SubtitleWindowHost) return;
  if (SubtitleWindowHost->IsPausedMedia()) SubtitleWindowHost->ResumeMedia();
  else SubtitleWindowHost->PauseMedia();
}

// The edited entry is marked, re-timed, the first class re-sorted and the mark found again.
void TCaptionExplorerForm::StartTimeEdited() {
  TSmiAnalysis* m = model();
  if (!m || m->ClassCount() == 0 || FCurrSMI < 0 || FCurrSMI >= m->ClassCount()) return;
  TMyWideStrings& list = *m->FClassList[std::size_t(FCurrSMI)].SmiList;
  if (FCurrIndex < 0 || FCurrIndex >= list.GetCount()) return;
  // Sorting changes the index, so the mark travels with the entry and finds it again even among
  // entries with equal starts.
  list.GetItem(FCurrIndex)->WString2 = kOldMarker;
  list.PutObj(FCurrIndex, StartObject(SpinEdit2->value()));
  m->SortObject();
  for (int k = 0; k < list.GetCount(); ++k) {
    if (list.GetItem(k)->WString2 != kOldMarker) continue;
    // Cleared at once, or a later search could stop at this entry instead of the one being edited.
    list.GetItem(k)->WString2.clear();
    FCurrIndex = k;
    // In the combined view the row of that entry.
    int row = k;
    if (hasCombinedView() && CaptionClassTab->currentIndex() == 0) {
      // FTotalList holds entry numbers from before the sort, so it is rebuilt before the search.
      UpdateSmi(false);
      // A combined row keeps the class above bit 24 and the entry below it: class 1, entry 5 is
      // 16777221.
      const auto it = std::find(FTotalList.begin(), FTotalList.end(), std::uint32_t(FCurrSMI) << 24 | std::uint32_t(k));
      row = it == FTotalList.end() ? -1 : int(it - FTotalList.begin());
    }
    ListBox1->SetItemIndex(row);
    break;
  }
  repaintList();
}
