/*
 * Keeps an ordered list of heap records that it owns, each with two texts, an object reference, a
 * run time and a file size. Changed forwards to OnChange only while no update batch is open, and
 * UpdateFlag tells the listener what kind of edit took place. Sorting runs through one quicksort
 * that moves records with Exchange, and file lists are ordered by CompareNatural. Records normally
 * come from a process-wide pool, so new and delete of a record must agree on where its memory
 * lives.
 */
#include "foundation/strings/MyWideStrings.h"
#include <cstddef>
#include <mutex>
#include <random>
#include "platform/vcl/Exceptions.h"

namespace {

// Only A to Z change, so comparisons built on this treat accented letters of different case as
// different.
QChar asciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

QString asciiLowered(const QString& s) {
  QString out = s;
  for (QChar& c : out) c = asciiLower(c);
  return out;
}

bool equalsAsciiNoCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

int sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// What follows the last backslash or colon of a path.
QString fileNamePart(const QString& path) {
  // Without either character both searches give -1 and the whole path is returned; C:\music\a.mp3
  // gives a.mp3.
  const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
  return path.mid(at + 1);
}

// Fixed-size blocks carved from slabs, handed out and taken back through a free list. The
// slabs live as long as the process: records may be freed after static objects are gone.
class TRecordPool {
 public:
  void* Take() {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FFree) grow();
    void* block = FFree;
    // A free block keeps the pointer to the next free one in its own first bytes, so a record must
    // be at least pointer-sized, and its contents are lost once it is given back.
    FFree = *static_cast<void**>(block);
    return block;
  }
  void Give(void* block) {
    std::lock_guard<std::mutex> lock(FLock);
    *static_cast<void**>(block) = FFree;
    FFree = block;
  }

 private:
  // Small slabs come from the heap itself, so that memory another structure just gave back
  // (the parse of a list) serves its entries.
  static constexpr std::size_t kBlock = sizeof(TMyWStringItem), kPerSlab = 4000 / kBlock;
  // Called from Take with FLock held, so it must not lock again. Going from the last block down
  // leaves the lowest address at the head of the free list, to be handed out first.
  void grow() {
    auto* slab = static_cast<std::byte*>(::operator new(kBlock * kPerSlab));
    for (std::size_t i = kPerSlab; i-- > 0;) {
      void* block = slab + i * kBlock;
      *static_cast<void**>(block) = FFree;
      FFree = block;
    }
  }
  std::mutex FLock;
  void* FFree = nullptr;
};

TRecordPool& recordPool() {
  static auto* pool = new TRecordPool;
  return *pool;
}

// A sanitizer sees each record on its own, to find one used after it was freed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

std::mt19937& shuffleRandom() {
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

// Compares ASCII-lowercased texts character by character, but takes digit runs as numbers: a2
// comes before a10, since 2 < 10. Different texts can compare as equal, for example 007 and 7. An
// empty text sorts before a longer one, and descending negates the result, so equal stays 0.
int CompareNatural(const QString& aText, const QString& bText, bool descending) {
  const QString a = asciiLowered(aText), b = asciiLowered(bText);
  int result = 0;
  if (a == b || a.isEmpty() || b.isEmpty()) {
    result = sign(a.size() - b.size());
  } else {
    qsizetype i = 0, j = 0;
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (true) {
      if (isDigit(a[i]) && isDigit(b[j])) {
        auto run = [&](const QString& s, qsizetype& k) {
          const qsizetype start = k;
          while (k < s.size() && isDigit(s[k])) ++k;
          bool ok = false;
          const long long v = s.mid(start, k - start).toLongLong(&ok);
          return ok ? v : 0LL;  // a run too long for 64 bits counts as 0
        };
        const long long x = run(a, i), y = run(b, j);
        result = x < y ? -1 : x > y ? 1 : 0;
      } else {
        result = sign(int(a[i].unicode()) - int(b[j].unicode()));
        ++i;
        ++j;
      }
      if (result != 0) break;
      if (i >= a.size() || j >= b.size()) {
        // One text has run out with everything so far equal, so the one with less left comes
        // first: a against ab gives 0 - 1.
        result = sign((a.size() - i) - (b.size() - j));
        break;
      }
    }
  }
  return descending ? -result : result;
}

void* TMyWStringItem::operator new(std::size_t size) {
  // A type of another size goes to the heap. The test has to match the one in operator delete, or
  // a block would return to the wrong owner.
  return kPooled && size == sizeof(TMyWStringItem) ? recordPool().Take() : ::operator new(size);
}

void TMyWStringItem::operator delete(void* record, std::size_t size) {
  if (!record) return;
  if (kPooled && size == sizeof(TMyWStringItem)) recordPool().Give(record);
  else ::operator delete(record);
}

TMyWideStrings::~TMyWideStrings() {
  for (auto p : FWideStringList) delete p;
}

void TMyWideStrings::Changed() {
  if (FBeginUpdate == 0 && OnChange) OnChange(this);
}

void TMyWideStrings::checkIndex(int index) const {
  if (!InRange(index)) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

int TMyWideStrings::Add(const QString& text) { return AddObject(text, nullptr); }

int TMyWideStrings::AddObject(const QString& text, TObjectRef object) {
  FWideStringList.push_back(new TMyWStringItem{text, {}, object, 0, 0, {}});
  // Assigned rather than or-ed: a change of structure replaces the finer flags set by the setters.
  UpdateFlag = wsChangedStructure;
  Changed();
  return int(FWideStringList.size()) - 1;
}

void TMyWideStrings::InsertObject(int index, const QString& text, TObjectRef object) {
  if (index < 0 || index > int(FWideStringList.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  FWideStringList.insert(FWideStringList.begin() + index, new TMyWStringItem{text, {}, object, 0, 0, {}});
  Changed();
}

void TMyWideStrings::Delete(int index) {
  if (!InRange(index)) return;
  delete FWideStringList[std::size_t(index)];
  FWideStringList.erase(FWideStringList.begin() + index);
  UpdateFlag = wsChangedStructure;
  Changed();
}

void TMyWideStrings::Clear() {
  for (auto p : FWideStringList) delete p;
  FWideStringList.clear();
  UpdateFlag = wsChangedStructure;
  Changed();
}

void TMyWideStrings::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  std::swap(FWideStringList[std::size_t(index1)], FWideStringList[std::size_t(index2)]);
  UpdateFlag = wsChangedStructure;
  Changed();
}

// A blank slot left by SetCount reads as an empty text, so a search for an empty text can find it.
int TMyWideStrings::IndexOf(const QString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) == text) return i;
  return -1;
}

int TMyWideStrings::IndexOf2(const QString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (Get2(i) == text) return i;
  return -1;
}

int TMyWideStrings::IndexOfIgnoreCase(const QString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (equalsAsciiNoCase(Get(i), text)) return i;
  return -1;
}

// Null means a bad index or a blank slot, and the getters below turn both into an empty or zero
// value.
PMyWStringItem TMyWideStrings::GetItem(int index) const {
  return InRange(index) ? FWideStringList[std::size_t(index)] : nullptr;
}

void TMyWideStrings::PutItem(int index, PMyWStringItem item) {
  if (InRange(index)) FWideStringList[std::size_t(index)] = item;
  UpdateFlag = wsChangedStructure;
  Changed();
}

QString TMyWideStrings::Get(int index) const {
  auto p = GetItem(index);
  return p ? p->WString1 : QString();
}
QString TMyWideStrings::Get2(int index) const {
  auto p = GetItem(index);
  return p ? p->WString2 : QString();
}
TObjectRef TMyWideStrings::GetObj(int index) const {
  auto p = GetItem(index);
  return p ? p->Objects : nullptr;
}
std::int32_t TMyWideStrings::GetRunTime(int index) const {
  auto p = GetItem(index);
  return p ? p->RunTime : 0;
}
std::int64_t TMyWideStrings::GetFileSize(int index) const {
  auto p = GetItem(index);
  return p ? p->FileSize : 0;
}

// Setters change a present record only, but mark and notify in every case.
void TMyWideStrings::Put(int index, const QString& text) {
  if (auto p = GetItem(index)) p->WString1 = text;
  UpdateFlag |= wsChangedText;
  Changed();
}
void TMyWideStrings::Put2(int index, const QString& text) {
  if (auto p = GetItem(index)) p->WString2 = text;
  UpdateFlag |= wsChangedTitle;
  Changed();
}
void TMyWideStrings::PutObj(int index, TObjectRef object) {
  if (auto p = GetItem(index)) p->Objects = object;
  UpdateFlag |= wsChangedObject;
  Changed();
}
void TMyWideStrings::PutRunTime(int index, std::int32_t value) {
  if (auto p = GetItem(index)) p->RunTime = value;
  UpdateFlag |= wsChangedRunTime;
  Changed();
}
void TMyWideStrings::PutFileSize(int index, std::int64_t value) {
  if (auto p = GetItem(index)) p->FileSize = value;
  UpdateFlag |= wsChangedFileSize;
  Changed();
}

int TMyWideStrings::GetCapacity() const { return int(FWideStringList.capacity()); }

void TMyWideStrings::SetCapacity(int capacity) {
  if (capacity < int(FWideStringList.size()) || capacity > (1 << 27))
    throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
  if (capacity > int(FWideStringList.capacity())) FWideStringList.reserve(std::size_t(capacity));
}

int TMyWideStrings::GetCount() const { return int(FWideStringList.size()); }

void TMyWideStrings::SetCount(int count) {
  if (count < 0) throw EListError(QStringLiteral("List count out of bounds (%1)").arg(count));
  // Dropped entries are released: the list owns its records.
  for (std::size_t i = std::size_t(count); i < FWideStringList.size(); ++i) delete FWideStringList[i];
  // New slots are null, not records, so code that walks the list has to accept null.
  FWideStringList.resize(std::size_t(count), nullptr);
}

void TMyWideStrings::BeginUpdate() { ++FBeginUpdate; }

// Calls must pair with BeginUpdate. Changed runs when the outermost batch closes, even if nothing
// was edited in between.
void TMyWideStrings::EndUpdate() {
  if (--FBeginUpdate == 0) Changed();
}

namespace {
// Closes the batch on each way out of a scope, including early returns and exceptions from Add.
struct BatchUpdate {
  TMyWideStrings& list;
  explicit BatchUpdate(TMyWideStrings& l) : list(l) { list.BeginUpdate(); }
  ~BatchUpdate() { list.EndUpdate(); }
};
}  // namespace

void TMyWideStrings::Assign(const QStringList& source) {
  BatchUpdate batch(*this);
  Clear();
  for (const auto& s : source) Add(s);
}

void TMyWideStrings::Assign(const TMyWideStrings& source) {
  BatchUpdate batch(*this);
  Clear();
  if (&source == this) return;
  for (int i = 0; i < source.GetCount(); ++i) Add(source.Get(i));
}

void TMyWideStrings::SetText(const QString& text) {
  BatchUpdate batch(*this);
  Clear();
  QString item;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A carriage return or a null character ends an item, and the null also ends the parse. A
    // trailing return adds no empty item after it, but two returns in a row do produce one.
    if (c == u'\r' || c == u'\0') {
      Add(item);
      item.clear();
      if (c == u'\0') return;
      continue;
    }
    item.append(c);
    if (i == text.size() - 1) Add(item);
  }
}

// First half of a pair: the list is emptied and the caller fills the returned strings, which
// UnmapStrings then adds and clears. Until that call the list does not show them.
QStringList& TMyWideStrings::MapStrings() {
  Clear();
  FStringList.clear();
  return FStringList;
}

void TMyWideStrings::UnmapStrings(bool unique) {
  // With unique set, each line is looked up among those already added, ignoring ASCII case, so the
  // first spelling stays and the cost grows with the square of the count.
  for (const auto& line : FStringList)
    if (!unique || IndexOfIgnoreCase(line) < 0) Add(line);
  FStringList.clear();
}

// Hoare partitioning as the list has always sorted: the pivot is re-read by index and follows
// its item when exchanged. Indices are kept in range so an inconsistent comparison cannot overrun.
template <class Less, class Greater>
void TMyWideStrings::quickSort(int l, int r, Less before, Greater after) {
  int i;
  do {
    i = l;
    int j = r;
    int p = int((unsigned(l) + unsigned(r)) >> 1);
    do {
      while (i < r && before(i, p)) ++i;
      while (j > l && after(j, p)) --j;
      if (i <= j) {
        // Exchange also notifies, so outside an update batch a listener sees each step of the
        // sort.
        Exchange(i, j);
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) quickSort(l, j, before, after);
    l = i;
  } while (i < r);
}

void TMyWideStrings::CustomSort(const TMyWideStringListSortCompare& compare) {
  if (GetCount() > 0)
    quickSort(0, GetCount() - 1, [&](int a, int b) { return compare(*this, a, b) < 0; },
              [&](int a, int b) { return compare(*this, a, b) > 0; });
  UpdateFlag = wsChangedStructure;
  Changed();
}

// Methods come in pairs, even ascending and odd descending: 0 and 1 by Get, 2 and 3 by Get2, 4 and
// 5 by file name. Values above 6 fall back to 4, so 9 sorts by file name ascending.
void TMyWideStrings::SortFileList(int method) {
  if (method < 0) method = 0;
  if (method > 6) method = 4;
  if (GetCount() > 0) {
    if (method == 6) {
      // Each test succeeds one time in three whatever the items are, which shuffles them. Such
      // answers contradict each other, and quickSort copes only because it limits its indexes.
      std::uniform_int_distribution<int> three(0, 2);
      quickSort(0, GetCount() - 1, [&](int, int) { return three(shuffleRandom()) == 0; },
                [&](int, int) { return three(shuffleRandom()) == 2; });
    } else {
      const bool descending = method % 2 == 1;
      auto key = [this, method](int i) {
        return method <= 1 ? Get(i) : method <= 3 ? Get2(i) : fileNamePart(Get(i));
      };
      quickSort(0, GetCount() - 1, [&](int a, int b) { return CompareNatural(key(a), key(b), descending) < 0; },
                [&](int a, int b) { return CompareNatural(key(a), key(b), descending) > 0; });
    }
  }
  UpdateFlag = wsChangedStructure;
  Changed();
}
