/*
 * Adds, renames, deletes and looks up entries in the list FPlayList points to, and mirrors its
 * count into the list box. Edits made here update a hash index of the names alongside the list,
 * with FOwnChange raised so that PlayListChanged does not discard it. A text change from elsewhere
 * invalidates the index, and duplicateOf rebuilds it through ensureIndex. AddFileToList,
 * InsertToList and ListToList all end in appendItem, which fills in a missing size or title and
 * may read the file's details.
 */
#include "playlist/PlayListForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include "foundation/general/FileHelpers.h"
#include "foundation/general/TextHelpers.h"
#include "foundation/general/UrlHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "platform/win32/Path.h"
#include "playlist/MediaInfoLibrary.h"
#include "platform/win32/LocalFiles.h"
#include "platform/win32/FileNames.h"

Q_LOGGING_CATEGORY(lcPlayListForm, "rerudoza.playlistform")

TPlayListForm* PlayListForm = nullptr;

namespace {

// One host shared by the forms that were given none, made on first use, so FHost can be called
// after construction without a null test.
THeadlessPlayListHost& defaultHost() {
  static THeadlessPlayListHost host;
  return host;
}

// A cheap test that keeps NormalizeShoutcastUrl away from ordinary file names.
bool mayBeStream(const QString& name) { return name.contains(QLatin1String("stream.nsv"), Qt::CaseInsensitive); }

// The name as it is matched, and its stream-address form when that differs.
struct TMatchName {
  explicit TMatchName(const QString& name) : Name(name), Upper(name.toUpper()) {
    if (mayBeStream(Upper)) Stream = NormalizeShoutcastUrl(Upper);
    // An empty Stream tells Matches and duplicateOf that there is no second form to try.
    if (Stream == Upper) Stream.clear();
  }
  // Against the name itself: upper case turns the byte escapes of a name (FileNames.h) into
  // U+FFFD, so names that differ only there share an index key.
  bool Matches(const QString& itemName) const {
    if (itemName.compare(Name, Qt::CaseInsensitive) == 0) return true;
    return !Stream.isEmpty() && mayBeStream(itemName) && NormalizeShoutcastUrl(itemName.toUpper()) == Stream;
  }
  QString Name, Upper, Stream;
};

}  // namespace

// FPlayList starts on the form's own list. Only addresses of later members are taken here, so
// their not being constructed yet does no harm.
TPlayListForm::TPlayListForm(TPlayListHost* host, QWidget* parent)
    : QWidget(parent), FPlayList(&FOrgPlayList), OldPlayList(&FListBox), FHost(host ? host : &defaultHost()) {
  setObjectName(QStringLiteral("PlayListForm"));
  FOrgPlayList.OnChange = [this](TMyWideStrings* s) { PlayListChanged(s); };
  FPlayQueue.OnChange = [this](TMyWideStrings* s) { PlayQueueChanged(s); };
  FMediaInfo = new TMediaInfoLibrary();
  const QFont font = FListBox.font();
  OldPlayListFontName = font.family();
  OldPlayListFontSize = font.pointSize();
  AlphaBlendValue = 255;
  BindPlayListFormOptionFields(this);
  AlbumBox = new QComboBox(this);
  AlbumBox->setObjectName(QStringLiteral("AlbumBox"));
  AlbumBox->hide();
  // The activated signal comes from a user's choice only; setting the current index in code does
  // not run AlbumBoxSelect.
  QObject::connect(AlbumBox, qOverload<int>(&QComboBox::activated), this, [this] { AlbumBoxSelect(); });
  // The parser of the albums' playlist files fills the window it knows.
  if (!PlayListForm) PlayListForm = this;
  CreateWindowParts();
  PrepareAlbums();
}

// The order matters: the skin elements are released and the albums stored while the window parts
// and lists still exist. The empty lock scope further down waits until a thread holding FListLock
// has left it.
TPlayListForm::~TPlayListForm() {
  // The layout's elements live below the window's frame and in the main window's lists.
  if (FHost) FHost->ReleaseSkinElements(this);
  StoreAlbumsAtEnd();
  DestroyWindowParts();
  PlayListNotifyEnabled = false;
  // The handlers capture this, and FListBox and the index are destroyed before the two lists, so a
  // late change notice would reach dead members.
  FOrgPlayList.OnChange = nullptr;
  FPlayQueue.OnChange = nullptr;
  BindPlayListFormOptionFields(nullptr);
  delete FMediaInfo;
  { TBCAutoLock lock(&FListLock); }
  if (PlayListForm == this) PlayListForm = nullptr;
}

// Builds a script call: notify(1036, 1, "Rock") gives OnZuvNotify(1036,1,"Rock"); and code 1025
// gets a blank before the quoted text. The argument is put in last, so a %1 or %4 inside it is not
// taken for a place marker.
void TPlayListForm::notify(int code, int subCode, const QString& argument) {
  if (!WebNotifyEnabled) return;
  const QString script = QStringLiteral("OnZuvNotify(%1,%2,%3\"%4\");")
                             .arg(code)
                             .arg(subCode)
                             .arg(code == 1025 ? QStringLiteral(" ") : QString())
                             .arg(EscapeScriptString(argument));
  FHost->BkgndWebScriptCall(script);
}

// Runs on a change of the shown list; a null sender stands for that list. The list box count is
// set each time, while the host hears only of a count that differs from the last one it was told.
void TPlayListForm::PlayListChanged(TMyWideStrings* sender) {
  TMyWideStrings* list = sender ? sender : FPlayList;
  // Names changed by others: the name index is made again when next needed.
  if (!FOwnChange && (list->UpdateFlag & wsChangedText)) FIndexValid = false;
  FListBox.SetCount(FPlayList->GetCount());
  if (FPlayList->GetCount() != FKnownCount) {
    FKnownCount = FPlayList->GetCount();
    FHost->PlayListCountChanged();
  }
  if (list->UpdateFlag & 3) {
    // Cleared before the notice goes out, so one change is not announced again by the next call.
    list->UpdateFlag = 0;
    if (PlayListNotifyEnabled) notify(1036, 1, FCurrAlbum);
  }
}

// The queue concerns the window only while it is the list shown.
void TPlayListForm::PlayQueueChanged(TMyWideStrings* sender) {
  if (FPlayList == &FPlayQueue) PlayListChanged(sender);
}

// The index of names, kept by this model's own edits; any other change rebuilds it on use.
void TPlayListForm::ensureIndex() {
  // The index belongs to one list, so pointing FPlayList at another makes it stale even when no
  // text changed.
  if (FIndexValid && FIndexedList == FPlayList) return;
  FNameIndex.clear();
  FStreamIndex.clear();
  FIndexedList = FPlayList;
  // Set before the loop, because indexAdd does nothing while the index is invalid.
  FIndexValid = true;
  for (int i = 0; i < FPlayList->GetCount(); ++i) indexAdd(FPlayList->Get(i), i);
}

// Names differing only in case share a slot: "a.mp3" and "A.MP3" leave one with Count 2. A
// position of -1 raises the count and keeps the old hint. While the index is invalid nothing is
// recorded, as the rebuild reads the whole list anyway.
void TPlayListForm::indexAdd(const QString& name, int position) {
  if (!FIndexValid) return;
  const QString upper = name.toUpper();
  const auto add = [position](TNameSlot& slot) {
    ++slot.Count;
    if (position >= 0) slot.Hint = position;
  };
  add(FNameIndex[qHash(upper)]);
  if (mayBeStream(upper)) add(FStreamIndex[qHash(NormalizeShoutcastUrl(upper))]);
}

// Takes the name as it was listed, so callers run this before they overwrite or delete the entry.
// The slot goes when its last bearer does.
void TPlayListForm::indexRemove(const QString& name) {
  if (!FIndexValid) return;
  const QString upper = name.toUpper();
  const auto remove = [](QHash<std::size_t, TNameSlot>& index, std::size_t key) {
    const auto it = index.find(key);
    if (it != index.end() && --it->Count <= 0) index.erase(it);
  };
  remove(FNameIndex, qHash(upper));
  if (mayBeStream(upper)) remove(FStreamIndex, qHash(NormalizeShoutcastUrl(upper)));
}

// A plain scan of from up to, but not including, to; both ends are held within the list. It leaves
// the index alone, which lets const lookups use it.
int TPlayListForm::findByName(const QString& fileName, int from, int to) const {
  const TMatchName match(fileName);
  for (int i = std::max(from, 0); i < to && i < FPlayList->GetCount(); ++i)
    if (match.Matches(FPlayList->Get(i))) return i;
  return -1;
}

// Returns the row bearing the name, or -1. The hash slots only rule names out or suggest a row;
// the answer comes from comparing with the list itself.
int TPlayListForm::duplicateOf(const QString& fileName) {
  ensureIndex();
  const TMatchName match(fileName);
  const auto slot = [](QHash<std::size_t, TNameSlot>& index, const QString& key) {
    const auto it = key.isEmpty() ? index.end() : index.find(qHash(key));
    return it == index.end() ? nullptr : &*it;
  };
  TNameSlot* const found[] = {slot(FNameIndex, match.Upper), slot(FStreamIndex, match.Stream)};
  // No slot under either hash settles it without a scan, the usual case when new files are added.
  if (!found[0] && !found[1]) return -1;
  // Where the name last stood, while it still stands there: a list that names each entry again
  // far later would otherwise search most of itself for each.
  for (const TNameSlot* s : found)
    if (s && s->Hint >= 0 && s->Hint < FPlayList->GetCount() && match.Matches(FPlayList->Get(s->Hint))) return s->Hint;
  // Searched from the end: with duplicates refused the name stands once, and a list that
  // repeats one name (a sheet of clips of one file) finds it at once.
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i)
    if (match.Matches(FPlayList->Get(i))) {
      for (TNameSlot* s : found)
        if (s) s->Hint = i;
      return i;
    }
  return -1;
}

QString TPlayListForm::GetListFileName(int index) const {
  if (index < 0 || index >= FPlayList->GetCount()) return QString();
  return FPlayList->Get(index);
}

QString TPlayListForm::GetListTitle(int index) const {
  if (index < 0 || index >= FPlayList->GetCount()) return QString();
  const QString title = FPlayList->Get2(index);
  return title.isEmpty() ? ExtractUrlFileName(FPlayList->Get(index)) : title;
}

// A negative index means the selected row. The old name leaves the index before Put replaces it,
// and the new one enters afterwards, so the counts stay in step with the list.
void TPlayListForm::SetListFileName(int index, const QString& fileName) {
  if (index < 0) index = FListBox.ItemIndex();
  if (index < 0 || index >= FPlayList->GetCount()) return;
  indexRemove(FPlayList->Get(index));
  FOwnChange = true;
  FPlayList->Put(index, fileName);
  FOwnChange = false;
  indexAdd(fileName, index);
}

// Looks from the playing row down first, then from the top. With a name at rows 2 and 8, playing
// row 5 gives 8 and playing row 9 gives 2.
int TPlayListForm::GetFileIndex(const QString& fileName) const {
  const int count = FPlayList->GetCount();
  const int from = std::max(FPlayingItemIndex, 0);
  const int found = findByName(fileName, from, count);
  return found >= 0 ? found : findByName(fileName, 0, count);
}

int TPlayListForm::GetPlayingIndex() const {
  if (FHost->CurrentMediaFile().isEmpty()) return -1;
  return GetFileIndex(FNowPlayingFile);
}

QString TPlayListForm::GetCurrentTitle(const QString& fileName) const {
  const TMatchName match(fileName);
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i)
    if (match.Matches(FPlayList->Get(i))) return GetListTitle(i);
  return QString();
}

// Searches from the end, so the last of several equal names answers. An unlisted name gives 0, the
// same as a stored time of 0.
std::int32_t TPlayListForm::GetCurrentMS(const QString& fileName) const {
  const TMatchName match(fileName);
  for (int i = FPlayList->GetCount() - 1; i >= 0; --i)
    if (match.Matches(FPlayList->Get(i))) return FPlayList->GetRunTime(i);
  return 0;
}

void TPlayListForm::SetMediaTitle(const QString& filePath, const QString& title) {
  if (title.isEmpty()) return;
  try {
    FHost->ShowMediaTitle(title);
    TBCAutoLock lock(&FListLock);
    const TMatchName match(filePath);
    for (int i = FPlayList->GetCount() - 1; i >= 0; --i) {
      // Rows that already carry the title are passed over, so with a name listed twice a repeated
      // call reaches the earlier row.
      if (!match.Matches(FPlayList->Get(i)) || FPlayList->Get2(i) == title) continue;
      FPlayList->Put2(i, title);
      break;
    }
  } catch (...) {
    // a title is a nicety: nothing to report
  }
}

// Stores the value in the object slot of one matching row, preferring the playing row or a later
// one. Names are compared in upper case only, without the stream form that TMatchName also tries.
void TPlayListForm::MarkCompleteFile(const QString& fileName, std::intptr_t value) {
  const QString upper = fileName.toUpper();
  const int count = FPlayList->GetCount();
  const auto mark = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (FPlayList->Get(i).toUpper() != upper) continue;
      FPlayList->PutObj(i, reinterpret_cast<TObjectRef>(value));
      return true;
    }
    return false;
  };
  if (!mark(std::max(FPlayingItemIndex, 0), count)) mark(0, count);
}

void TPlayListForm::ClearSelMask() {
  FPlayList->BeginUpdate();
  for (int i = 0; i < FPlayList->GetCount(); ++i) FPlayList->PutObj(i, nullptr);
  FPlayList->EndUpdate();
  FListBox.Invalidate();
}

void TPlayListForm::DeleteFileName(const QString& fileName) {
  const QString upper = fileName.toUpper();
  for (int i = 0; i < FPlayList->GetCount(); ++i) {
    if (FPlayList->Get(i).toUpper() != upper) continue;
    indexRemove(FPlayList->Get(i));
    FOwnChange = true;
    FPlayList->Delete(i);
    FOwnChange = false;
    // Only the first match goes; returning here also avoids stepping on with an index the deletion
    // has shifted.
    return;
  }
}

void TPlayListForm::DeleteItemsFrom(int index) {
  // Runs backwards so that deletions do not move rows still to be removed: with 5 entries and
  // index 3, row 4 goes, then row 3. A negative index empties the list.
  for (int i = FPlayList->GetCount() - 1; i >= std::max(index, 0); --i) {
    indexRemove(FPlayList->Get(i));
    FOwnChange = true;
    FPlayList->Delete(i);
    FOwnChange = false;
  }
  FListBox.SetCount(FPlayList->GetCount());
}

void TPlayListForm::SetPosition(int index) {
  if (index < 0 || index >= FPlayList->GetCount()) return;
  // The list box gets its count first, so the row exists there when it is selected.
  FListBox.SetCount(FPlayList->GetCount());
  FListBox.SetItemIndex(index);
  FLastIndex = index;
}

// Steps 2 and 3 of adding: the item with its size, title and running time, at the given place.
int TPlayListForm::appendItem(const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime,
                              int at) {
  // A size of 0 means not known. Names with "://" are addresses and are not looked up on disk.
  const bool sizeFromDisk = size == 0;
  if (sizeFromDisk && !fileName.contains(QLatin1String("://"))) size = GetFileSize64(fileName);
  const bool titleMade = title.isEmpty();
  FOwnChange = true;
  FPlayList->BeginUpdate();
  int index = at;
  // Anything outside the existing rows appends, including a place equal to the count.
  if (at < 0 || at >= FPlayList->GetCount()) {
    index = FPlayList->Add(fileName);
  } else {
    FPlayList->InsertObject(at, fileName, nullptr);
  }
  FPlayList->Put2(index, titleMade ? ExtractUrlFileName(fileName) : title);
  FPlayList->PutFileSize(index, size);
  if (runTime > 0) FPlayList->PutRunTime(index, runTime);
  FPlayList->EndUpdate();
  // Lowered only after EndUpdate, since the change notice may come from there.
  FOwnChange = false;
  indexAdd(fileName, index);
  // Details are read when the caller left out the size, title or running time, and only with the
  // option on.
  if ((sizeFromDisk || titleMade || runTime <= 0) && AutoGetPlayListTitle) ReadItemDetails(index);
  return index;
}

// With duplicates refused, a listed name returns its row with the mark in its object slot cleared;
// the title, size and time passed in are dropped.
int TPlayListForm::AddFileToList(const QString& fileName, const QString& title, std::int64_t size, std::int32_t runTime) {
  if (CheckPlayListDuplicate) {
    const int listed = duplicateOf(fileName);
    if (listed >= 0) {
      FPlayList->PutObj(listed, nullptr);
      return listed;
    }
  }
  return appendItem(fileName, title, size, runTime, -1);
}

int TPlayListForm::InsertToList(int& position, const QString& fileName, const QString& title, std::int64_t size,
                                std::int32_t runTime) {
  if (position < 0) return AddFileToList(fileName, title, size, runTime);
  if (CheckPlayListDuplicate) {
    const int listed = duplicateOf(fileName);
    if (listed >= 0) {
      FPlayList->PutObj(listed, nullptr);
      return listed;
    }
  }
  position = std::min(position, FPlayList->GetCount());
  const int at = position;
  appendItem(fileName, title, size, runTime, at);
  // Moves on so that successive inserts keep their order: from position 3, two files land at 3 and
  // 4 and position ends at 5. A duplicate or a negative position leaves it unchanged.
  ++position;
  return at;
}

// Folders are scanned, playlist files go to the parser, and the rest become items. With check they
// pass the duplicate test; without it they are appended directly, except .VOD names.
void TPlayListForm::ListToList(TMyWideStrings& list, bool check) {
  QStringList handed;
  for (int i = 0; i < list.GetCount(); ++i) handed << list.Get(i);
  qCInfo(lcPlayListForm).noquote() << QStringLiteral("ListToList [%1] %2").arg(handed.join(QStringLiteral(", "))).arg(check);
  // Kept to be put back at the end, so adding names does not scroll the view or move the
  // selection.
  const int top = FListBox.TopIndex(), selected = FListBox.ItemIndex();
  FListBox.BeginUpdate();
  FPlayList->BeginUpdate();
  for (int i = 0; i < list.GetCount(); ++i) {
    const QString name = list.Get(i);
    if (FileFacts(name).IsDir) {
      int position = -1;
      ReScanDirSub(name, position, nullptr);
    } else if (IsPlayListFile(name, true) && [&] {
                 // When the parser answers false, the name falls through to the branches below and
                 // is added as an ordinary item. The copies are there because the parser takes its
                 // arguments as variables.
                 int position = -1;
                 QString s = name, old = name;
                 return FHost->ParserPlayList(position, s, old, ExtractFileExt(name).toUpper());
               }()) {
      // the parser took it
    } else if (check) {
      AddFileToList(name, list.Get2(i), 0, 0);
    } else if (ExtractFileExt(name).toUpper() != u".VOD") {
      appendItem(name, list.Get2(i), 0, 0, -1);
    }
    ProcessAllMessages();
  }
  FPlayList->EndUpdate();
  FListBox.SetCount(FPlayList->GetCount());
  FListBox.SetTopIndex(top);
  FListBox.SetItemIndex(selected);
  FListBox.EndUpdate();
}

void TPlayListForm::ReadItemDetails(int index) {
  const QString name = GetListFileName(index);
  // Addresses and missing files stop here, keeping what appendItem stored.
  if (name.isEmpty() || !FileFacts(name).IsFile) return;
  FPlayList->PutFileSize(index, GetFileSize64(name));
  const TMediaDetails details = FMediaInfo->Read(name);
  std::int32_t runTime = FPlayList->GetRunTime(index);
  QString title;
  if (details.Valid) {
    // A length read from the file wins. Without one, a stored 5000 stays, while a stored 0 becomes
    // -1, which tells "read, but no length" from "not read yet".
    if (details.DurationMs > 0) runTime = details.DurationMs;
    else if (runTime == 0) runTime = -1;  // the file says no length
    // With no title, artist or album tag the entry keeps the title it has, often its file name.
    if (!details.Title.isEmpty() || !details.Artist.isEmpty() || !details.Album.isEmpty())
      title = FHost->MakeAudioTitle(AdvTitleFormat, name, details.Title, details.Artist, details.Album, details.Track,
                                    QString(), details.Year, details.Comment, details.Genre, 0, 0);
  }
  if (runTime != FPlayList->GetRunTime(index)) FPlayList->PutRunTime(index, runTime);
  if (!title.isEmpty()) FPlayList->Put2(index, title);
}
