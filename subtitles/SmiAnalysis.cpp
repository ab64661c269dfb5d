/*
 * Holds the caption classes of one subtitle source and finds what to show at a media time.
 * GetCurrentInfoSub searches the entries of each class, joins the texts and styles of those still
 * running and reports their indices, which GetNextTime and GetPrevTime then step from. The search
 * is binary, so entries must be sorted by start; SortClassEntries sees to that. Styles lie beside
 * the entries under the same index, and whatever moves or deletes an entry must do the same to its
 * style. FSubLock guards the lists against the caption thread.
 */
#include "subtitles/SmiAnalysis.h"
#include <algorithm>
#include <numeric>
#include <random>
#include "subtitles/CaptionRendering.h"
#include "subtitles/HtmlParser.h"

namespace {

constexpr std::int32_t kLastUsableStart = 0x5DC00000;  // later starts mark an unused class
// Stands in for a missing end time, about 24 days in milliseconds. It is 64 bits wide so that
// adding it to a start cannot overflow.
constexpr std::int64_t kNoEndDuration = 0x7F000000;
const QString kDefaultClasses = QStringLiteral("KRCC KOR KO KR");

// The entry that starts at t, else the last that starts before it, else -1.
int findEntry(const TMyWideStrings& list, std::int64_t t) {
  // Needs a list in ascending order. Among entries with the same start, any one of them may be
  // returned.
  const int count = list.GetCount();
  unsigned lo = 0, hi = unsigned(count);
  int result = -1;
  while (hi > lo) {
    const unsigned mid = (lo + hi) / 2;
    const std::int64_t s = EntryStart(list, int(mid));
    if (s == t) {
      result = int(mid);
      break;
    }
    if (s > t) {
      // Provisional: a smaller entry found earlier is still inside the range, as lo stays on it,
      // and will be visited again. With starts 0, 1000, 3000 and t = 2000, the result goes 1, then
      // 0, then 1.
      result = 0;
      hi = mid;
    } else {
      result = int(mid);
      // Moves past mid only when mid is lo already; otherwise the range would stop shrinking and
      // the loop would not end.
      lo = mid == lo ? mid + 1 : mid;
    }
  }
  if (count > 0) {
    if (result > count - 1) result = count - 1;
    if (result == 0 && EntryStart(list, 0) > t) result = -1;
  }
  return result;
}

// From the search result i: the last entry that starts before t, else -1.
int lastStartedBefore(const TMyWideStrings& list, int i, std::int64_t t) {
  while (i >= 0 && EntryStart(list, i) >= t) --i;
  while (i + 1 < list.GetCount() && EntryStart(list, i + 1) < t) ++i;
  return i;
}

bool blankText(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

// The lock is shared and must outlive this object, because the destructor takes it through Clear.
TSmiAnalysis::TSmiAnalysis(TBCCritSec* SubLock)
    : FSubLock(SubLock),
      FHTMLParser(std::make_unique<THTMLParser>()),
      FVobSubImage(std::make_unique<TVobSubImage>()),
      FXSubImage(std::make_unique<TXSubImage>()) {
  SetDefaultClass(kDefaultClasses);
}

TSmiAnalysis::~TSmiAnalysis() { Clear(); }

// Drops the source and all that was read from it. FClassIndex and FDefaultIndex keep their values;
// shownClass turns one that is out of range into -1.
void TSmiAnalysis::Clear() {
  FIsCustomVob = false;
  FIsXSub = false;
  TBCAutoLock lock(FSubLock);
  FSmiFileName.clear();
  FHTMLParser->Lines.clear();
  FHTMLParser->Execute(false);
  FHTMLParser->FreeList();
  FClassList.clear();
  FFontStyleList.Clear();
  FStream.reset();
  FUnitPlaces.clear();
  FUnitPositionEnd = 0;
  FIdxList.clear();
  FVobSubImage->Invalidate();
  FXSubImage->Invalidate();
  FCaptionMode = 0;
  FSizeWidth = 0;
  FSizeHeight = 0;
  FSmiType = 0;
  FOldAlign = -1;
  releaseSubtitleLibrary();
}

void TSmiAnalysis::SetClassIndex(int value) {
  TBCAutoLock lock(FSubLock);
  // Any value is accepted, since the range is checked where the index is used.
  FClassIndex = value;
}

QString TSmiAnalysis::GetClassNames(int index) const {
  if (index < 0 || index >= ClassCount()) return QString();
  return FClassList[std::size_t(index)].ClassName;
}

void TSmiAnalysis::SetDefaultClass(const QString& cls) {
  if (cls == FOldClsString) return;
  const QString value = cls.isEmpty() ? kDefaultClasses : cls;
  FDefClassList.clear();
  QString part;
  // Blanks, commas and semicolons all separate, and runs of them give no empty names: "krcc,
  // kor;ko" becomes KRCC, KOR, KO. The order is the order of preference.
  for (QChar c : value.toUpper()) {
    if (c == u' ' || c == u',' || c == u';') {
      if (!part.isEmpty()) FDefClassList << part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.isEmpty()) FDefClassList << part;
  FOldClsString = value;
}

TCaptionClassList TSmiAnalysis::newClass(const QString& name) const {
  TCaptionClassList cls;
  cls.ClassName = name;
  cls.SmiList = std::make_unique<TMyWideStrings>();
  return cls;
}

bool TSmiAnalysis::MakeDefaultClass() {
  TBCAutoLock lock(FSubLock);
  if (!FClassList.empty()) return false;
  FClassList.push_back(newClass(FDefClassList.isEmpty() ? QStringLiteral("KRCC") : FDefClassList.first()));
  return true;
}

// A lookup that may change the model: the first class without a name, if met before a match, takes
// the name asked for and is returned.
int TSmiAnalysis::IndexOfClass(const QString& classname) {
  const QString name = classname.toUpper();
  for (std::size_t i = 0; i < FClassList.size(); ++i) {
    QString& own = FClassList[i].ClassName;
    if (own.isEmpty()) {
      own = name;
      return int(i);
    }
    if (own.toUpper() == name) return int(i);
  }
  return -1;
}

// Preferred classes, and any class outside text mode, go to the end; other classes go to the
// front. An insertion at the front moves all the others up by one, so indices taken earlier no
// longer fit.
int TSmiAnalysis::ExpandClass(const QString& classname, bool added) {
  if (!added && FDefClassList.contains(classname.toUpper())) added = true;
  if (FCaptionMode != 0 || added) {
    FClassList.push_back(newClass(classname));
    return int(FClassList.size()) - 1;
  }
  FClassList.insert(FClassList.begin(), newClass(classname));
  return 0;
}

void TSmiAnalysis::DeleteClass(const QString& classname) {
  TBCAutoLock lock(FSubLock);
  const QString name = classname.toUpper();
  std::erase_if(FClassList, [&](const TCaptionClassList& c) { return c.ClassName.toUpper() == name; });
  if (FClassIndex >= ClassCount()) FClassIndex = -1;
  if (FDefaultIndex >= ClassCount()) FDefaultIndex = -1;
}

int TSmiAnalysis::shownClass(int exp) const {
  int c = FClassIndex >= 0 && FClassIndex < ClassCount() ? FClassIndex : FDefaultIndex;
  // Picks the other class of two: 1 - 0 is 1 and 1 - 1 is 0. With a higher index the result is
  // negative and the method returns -1.
  if (exp >= 0 && c == exp) c = 1 - c;
  return c >= 0 && c < ClassCount() ? c : -1;
}

void TSmiAnalysis::GetCurrentInfo(std::int64_t mediatime, bool total_smi, QString& CaptionText,
                                  TCaptionStyleList& CaptionStyle, TSmiArrayOfInt& CaptionNormalIndex,
                                  TSmiArrayOfInt& CaptionForceIndex, TSmiAnalysis*& Img) {
  GetCurrentInfoSub(-1, -1, mediatime, total_smi, CaptionText, CaptionStyle, CaptionNormalIndex, CaptionForceIndex,
                    Img);
}

// CaptionForceIndex receives the entry found for every class searched, CaptionNormalIndex only
// where something is really shown. idx asks for one class, exp leaves one out, and -1 means
// neither.
void TSmiAnalysis::GetCurrentInfoSub(int idx, int exp, std::int64_t mediatime, bool total_smi, QString& CaptionText,
                                     TCaptionStyleList& CaptionStyle, TSmiArrayOfInt& CaptionNormalIndex,
                                     TSmiArrayOfInt& CaptionForceIndex, TSmiAnalysis*& Img) {
  TBCAutoLock lock(FSubLock);
  CaptionText.clear();
  CaptionStyle.clear();
  CaptionNormalIndex.assign(FClassList.size(), -1);
  CaptionForceIndex.assign(FClassList.size(), -1);
  Img = nullptr;
  if (FClassList.empty()) return;
  if (FCaptionMode == 2) {
    externalLookup(mediatime, CaptionText, CaptionStyle, CaptionNormalIndex, CaptionForceIndex, Img);
    return;
  }
  if (FCaptionMode != 1 && FCaptionMode != 0) return;

  const bool picture = FCaptionMode == 1;
  int single = -1;
  if (!total_smi) single = idx >= 0 && idx < ClassCount() ? idx : shownClass(exp);
  const QChar separator = picture ? QChar(10) : QChar(13);

  for (int j = 0; j < ClassCount(); ++j) {
    const TCaptionClassList& cls = FClassList[std::size_t(j)];
    const TMyWideStrings& list = *cls.SmiList;
    // Media time comes in units of 100 ns: 25000000 is 2500 ms. The class's sync time is taken off
    // here and added again by the methods that return a time.
    const std::int64_t t = mediatime / 10000 - cls.SyncTime;
    const int i = findEntry(list, t);
    // With a single class and nothing to show, the index arrays come back empty instead of filled
    // with -1.
    if (ClassCount() == 1 && (i < 0 || EntryStart(list, i) >= kLastUsableStart)) {
      CaptionNormalIndex.clear();
      CaptionForceIndex.clear();
      CaptionText.clear();
      CaptionStyle.clear();
      return;
    }
    if (i >= 0) CaptionForceIndex[std::size_t(j)] = i;
    const bool shown = total_smi ? j != exp : j == single;
    if (i < 0 || !shown) continue;

    int first = i, last = i;
    if (picture) {
      // A sub-picture replaces the one before it, whatever time that one had left: only the
      // last that started can show.
      first = last = lastStartedBefore(list, i, t);
      if (first < 0) continue;
    } else {
      // Looks back over ten entries at most for ones whose run time still reaches t. An entry
      // without a run time ends the walk, since it lasts only until the next one starts.
      for (int k = i - 1, n = 0; k >= 0 && n < 10; --k, ++n) {
        const std::int32_t d = list.GetRunTime(k);
        if (d <= 0) break;
        const std::int64_t s = EntryStart(list, k);
        if (s <= t && s + d >= t) first = k;
      }
      last = std::min(list.GetCount() - 1, first + 10);
    }

    bool prepend = picture;
    for (int k = first; k <= last; ++k) {
      const std::int64_t s = EntryStart(list, k);
      // An entry is shown from just after its start up to and including its end: start 1000 with a
      // run time of 2000 covers 1001 to 3000.
      if (s >= t) break;
      const QString text = list.Get(k);
      std::int64_t d = list.GetRunTime(k);
      // With auto stop, the length of the text sets the duration: 20 characters at a setting of
      // 100 last 2000 ms.
      if (d <= 0) d = FUseAutoStop ? std::int64_t(text.size()) * FAutoStopTime : kNoEndDuration;
      if (!(s < t && s + d >= t)) continue;
      int pad = 0;
      if (CaptionText.isEmpty()) {
        CaptionText = text;
      } else {
        if (!prepend && !picture && FUseParamFix && FParamFixVal > 0) {
          const int breaks = text.isEmpty() ? -1 : int(text.count(QChar(13)));
          // Fills the added text up to FParamFixVal lines: with 3 lines wanted, a text with one
          // break has two and gets one more. An empty text counts as no line, hence the -1 above.
          pad = std::max(0, FParamFixVal - 1 - breaks);
          CaptionText += QString(pad, QChar(13));
        }
        CaptionText = prepend ? text + separator + CaptionText : CaptionText + separator + text;
      }
      if (!picture && k < int(cls.StyList.size())) {
        const TCaptionStyleRuns& own = cls.StyList[std::size_t(k)];
        if (CaptionStyle.empty()) {
          own.AppendTo(CaptionStyle);
        } else if (!prepend) {
          // There is one style per character, so the padding and the separator need styles too, or
          // all later ones would be shifted against the text.
          CaptionStyle.insert(CaptionStyle.end(), std::size_t(pad + 1), CaptionStyle.back());
          own.AppendTo(CaptionStyle);
        } else {
          TCaptionStyleList joined = own.Expand();
          joined.push_back(CaptionStyle.front());
          joined.insert(joined.end(), CaptionStyle.begin(), CaptionStyle.end());
          CaptionStyle = std::move(joined);
        }
      }
      CaptionNormalIndex[std::size_t(j)] = i;
      // The first text of a class follows what other classes gave; further entries of the same
      // class that overlap it go in front.
      prepend = true;
    }
  }
  // Tells the caller that CaptionText holds picture keys for DecodeSub instead of words.
  if (picture) Img = this;
}

// Moves the shown class's index on to the next entry with text, or simply the next one with Force,
// and returns its start with the sync time added. The new index stays in nowindex, so repeated
// calls walk through the list. If only blank entries follow, it stops at the last one.
std::int32_t TSmiAnalysis::GetNextTime(TSmiArrayOfInt& nowindex, bool Force) {
  TBCAutoLock lock(FSubLock);
  if (nowindex.size() < FClassList.size()) nowindex.resize(FClassList.size(), 0);
  const int c = shownClass(-1);
  if (c < 0) return -1;
  const TCaptionClassList& cls = FClassList[std::size_t(c)];
  const int count = cls.SmiList->GetCount();
  std::int32_t& at = nowindex[std::size_t(c)];
  while (at < count - 1) {
    ++at;
    if (Force || !blankText(cls.SmiList->Get(at))) break;
  }
  if (at <= 0 || at > count - 1) return -1;
  return EntryStart(*cls.SmiList, at) + cls.SyncTime;
}

// The counterpart of GetNextTime, but without Force, and the first entry at index 0 is a valid
// result here.
std::int32_t TSmiAnalysis::GetPrevTime(TSmiArrayOfInt& nowindex) {
  TBCAutoLock lock(FSubLock);
  if (nowindex.size() < FClassList.size()) nowindex.resize(FClassList.size(), 0);
  const int c = shownClass(-1);
  if (c < 0) return -1;
  const TCaptionClassList& cls = FClassList[std::size_t(c)];
  const int count = cls.SmiList->GetCount();
  std::int32_t& at = nowindex[std::size_t(c)];
  while (at > 0) {
    --at;
    if (!blankText(cls.SmiList->Get(at))) break;
  }
  if (at < 0 || at > count - 1) return -1;
  return EntryStart(*cls.SmiList, at) + cls.SyncTime;
}

std::int32_t TSmiAnalysis::GetCurrentTime(const TSmiArrayOfInt& nowindex) {
  TBCAutoLock lock(FSubLock);
  if (FClassList.empty() || nowindex.size() < FClassList.size()) return -1;
  const int c = shownClass(-1);
  if (c < 0) return -1;
  const TCaptionClassList& cls = FClassList[std::size_t(c)];
  const std::int32_t at = nowindex[std::size_t(c)];
  if (at <= 0 || at > cls.SmiList->GetCount() - 1) return -1;
  return EntryStart(*cls.SmiList, at) + cls.SyncTime;
}

void SortClassEntries(TCaptionClassList& cls) {
  TMyWideStrings& list = *cls.SmiList;
  const int count = list.GetCount();
  if (count < 2) return;
  // The sort works on indices so that one order can be applied to entries and styles alike: starts
  // 3000, 1000, 2000 give the order 1, 2, 0. Equal starts are compared by text, ignoring case.
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::int32_t> starts(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) starts[std::size_t(k)] = EntryStart(list, k);
  const auto before = [&](int a, int b) {
    const std::int32_t sa = starts[std::size_t(a)], sb = starts[std::size_t(b)];
    if (sa != sb) return sa < sb;
    return list.Get(a).compare(list.Get(b), Qt::CaseInsensitive) < 0;
  };
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  // Equal entries keep no defined order, as the first (shuffling) pass always gave them.
  static thread_local std::minstd_rand random{std::random_device{}()};
  std::shuffle(order.begin(), order.end(), random);
  std::stable_sort(order.begin(), order.end(), before);

  std::vector<PMyWStringItem> items(static_cast<std::size_t>(count));
  // All items are fetched before any is put back, as writing in place would overwrite items still
  // to be moved.
  for (int k = 0; k < count; ++k) items[std::size_t(k)] = list.GetItem(order[std::size_t(k)]);
  for (int k = 0; k < count; ++k) list.PutItem(k, items[std::size_t(k)]);
  // Styles are moved only when there is one for each entry; otherwise the indices would not match.
  if (cls.StyList.size() == std::size_t(count)) {
    std::vector<TCaptionStyleRuns> styles(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) styles[std::size_t(k)] = std::move(cls.StyList[std::size_t(order[std::size_t(k)])]);
    cls.StyList = std::move(styles);
  }
}

void TSmiAnalysis::SortObject() {
  // The caption thread searches these lists: the sort takes the lock.
  TBCAutoLock lock(FSubLock);
  if (FClassList.empty()) return;
  SortClassEntries(FClassList.front());
}

// Compares with the stored start, without the sync time. It runs from the end so that a deletion
// does not shift entries still to be checked, and each style goes with its entry.
void TSmiAnalysis::RemoveForceExistPos(int index, std::int32_t pp) {
  TBCAutoLock lock(FSubLock);
  if (index < 0 || index >= ClassCount()) return;
  TCaptionClassList& cls = FClassList[std::size_t(index)];
  for (int k = cls.SmiList->GetCount() - 1; k >= 0; --k) {
    if (EntryStart(*cls.SmiList, k) != pp) continue;
    cls.SmiList->Delete(k);
    if (k < int(cls.StyList.size())) cls.StyList.erase(cls.StyList.begin() + k);
  }
}

QString TSmiAnalysis::ConverterClassName(const QString& capcls) const {
  if (!capcls.isEmpty()) return capcls;
  return FDefClassList.isEmpty() ? QString() : FDefClassList.first();
}

// Looks only at the low byte of each character. Values 0 to 8, 254 and 255 count as binary, while
// tab, line feed and carriage return pass.
bool ContainsBinaryChars(const QString& text) {
  for (QChar c : text) {
    const int low = c.unicode() & 0xFF;
    if (low <= 8 || low >= 254) return true;
  }
  return false;
}

