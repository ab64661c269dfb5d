#pragma once
// The list of playable entries: text (path or URL), title, image URL, extended data, a caller's
// object, play time and file size per item, with change notification and the file-list sorts.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TObjectRef = void*;  // the caller's object; never owned by the list

struct TMyWStringItem {
  QString WString1;
  QString WString2;
  TObjectRef Objects = nullptr;
  std::int32_t RunTime = 0;
  std::int64_t FileSize = 0;
  // The image address and extended data: few entries have them, and a list holds a million
  // entries, so they are kept apart and made on first use.
  QString ImageURL() const { return Extras ? Extras->ImageURL : QString(); }
  QString ExtedAPI() const { return Extras ? Extras->ExtedAPI : QString(); }
  void SetImageURL(const QString& value) { if (Extras || !value.isEmpty()) extras().ImageURL = value; }
  void SetExtedAPI(const QString& value) { if (Extras || !value.isEmpty()) extras().ExtedAPI = value; }

  struct TExtras {
    QString ImageURL, ExtedAPI;
  };
  std::unique_ptr<TExtras> Extras;

  // Records come from slabs of their own: a list of a million entries spends no allocator
  // header or rounding on each.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size);

 private:
  TExtras& extras() {
    if (!Extras) Extras = std::make_unique<TExtras>();
    return *Extras;
  }
};
using PMyWStringItem = TMyWStringItem*;

class TMyWideStrings;
using TMyWideStringListSortCompare = std::function<int(TMyWideStrings& list, int index1, int index2)>;
using TNotifyEvent = std::function<void(TMyWideStrings* sender)>;

// Change-mask bits read (and cleared) by the list's consumer.
enum : std::int32_t {
  wsChangedText = 1,
  wsChangedTitle = 2,
  wsChangedObject = 4,
  wsChangedRunTime = 8,
  wsChangedFileSize = 16,
  wsChangedStructure = 255,
};

class TMyWideStrings {
 public:
  TMyWideStrings() = default;
  virtual ~TMyWideStrings();
  TMyWideStrings(const TMyWideStrings&) = delete;
  TMyWideStrings& operator=(const TMyWideStrings&) = delete;

  int Add(const QString& text);
  int AddObject(const QString& text, TObjectRef object);
  void InsertObject(int index, const QString& text, TObjectRef object);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);
  int IndexOf(const QString& text) const;
  int IndexOf2(const QString& text) const;
  int IndexOfIgnoreCase(const QString& text) const;

  virtual QString Get(int index) const;
  virtual void Put(int index, const QString& text);
  virtual TObjectRef GetObj(int index) const;
  virtual void PutObj(int index, TObjectRef object);
  virtual QString Get2(int index) const;
  virtual void Put2(int index, const QString& text);
  virtual std::int32_t GetRunTime(int index) const;
  virtual void PutRunTime(int index, std::int32_t value);
  virtual std::int64_t GetFileSize(int index) const;
  virtual void PutFileSize(int index, std::int64_t value);
  virtual int GetCapacity() const;
  virtual void SetCapacity(int capacity);
  virtual void SetCount(int count);
  virtual int GetCount() const;
  virtual void CustomSort(const TMyWideStringListSortCompare& compare);

  PMyWStringItem GetItem(int index) const;
  // Replaces the entry's record; the previous record goes back to the caller unreleased.
  void PutItem(int index, PMyWStringItem item);

  void BeginUpdate();
  void EndUpdate();
  void Assign(const QStringList& source);
  void Assign(const TMyWideStrings& source);
  void SetText(const QString& text);
  QStringList& MapStrings();
  void UnmapStrings(bool unique);
  void SortFileList(int method);

  TNotifyEvent OnChange;
  std::int32_t UpdateFlag = 0;

 protected:
  void Changed();
  bool InRange(int index) const { return index >= 0 && index < int(FWideStringList.size()); }

 private:
  template <class Less, class Greater>
  void quickSort(int l, int r, Less before, Greater after);
  void checkIndex(int index) const;

  std::vector<PMyWStringItem> FWideStringList;
  std::int32_t FBeginUpdate = 0;
  QStringList FStringList;
};

// Natural order of file names: ASCII case folded, digit runs compared as numbers.
int CompareNatural(const QString& a, const QString& b, bool descending);
