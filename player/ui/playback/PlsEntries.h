#pragma once
// The entries of a PLS, VUV or VPL list as reading it as an INI file gives them, in one pass
// over its lines that keeps only the fields of each entry: a list of a million entries is never
// held as an INI file, its lines and a second table of its names at once.
//
// The [playlist] section (any case, all of its parts) answers each key with its first line.
// FileN and TitleN are also found by name on any line, the first of each, where the section
// leaves them empty (lists without a section header, or with an odd one).
#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>

class TPlsEntries {
 public:
  struct TEntry {
    QString File, Title;
    std::int32_t Length = 0, Played = 0;
    std::int64_t Size = 0;
  };

  // lineCount bounds the entry numbers kept: a list names no more entries than it has lines.
  explicit TPlsEntries(qsizetype lineCount) : FLineCount(lineCount) {}
  // Each line of the list, in order.
  void Line(const QString& line);

  // "CurrentIndex" of the section, or -1.
  int CurrentIndex() const { return FCurrentIndex; }
  // Entry n (1, 2, ... in turn): its file is empty where the list ends. What it holds is handed
  // over and forgotten.
  TEntry Take(int n);
  QString Image(int n) const { return FImages.value(n); }
  QString ExtApi(int n) const { return FExtApis.value(n); }

 private:
  // What of an entry has been seen: each key counts by its first line.
  enum TSeen : std::uint16_t {
    FileSection = 1, FileNamed = 2, FileFinal = 4, TitleSection = 8, TitleNamed = 16, TitleFinal = 32,
    LengthSeen = 64, PlayedSeen = 128, SizeSeen = 256,
  };
  // Few lists give what was played and the sizes: those stand apart from the slots.
  struct TSlot {
    QString File, Title;
    std::int32_t Length = 0;
    std::uint16_t Seen = 0;
    // Marks what was seen; true the first time.
    bool First(TSeen what) {
      const bool first = !(Seen & what);
      Seen |= what;
      return first;
    }
  };
  // A file or title: the section's value when it is not empty, else the first found by name.
  static void section(TSlot& slot, QString& field, TSeen seen, TSeen final, const QString& raw);
  static void named(TSlot& slot, QString& field, TSeen seen, TSeen final, const QString& trimmed);
  TSlot* slot(int n);
  void sectionKey(const QString& key, const QString& value);
  void namedKey(const QString& key, const QString& value);

  qsizetype FLineCount;
  int FFirst = 1;  // the entry number of FSlots' front
  std::deque<TSlot> FSlots;
  QHash<int, QString> FImages, FExtApis;
  QHash<int, std::int32_t> FPlayed;
  QHash<int, std::int64_t> FSizes;
  bool FInSection = false, FCurrentIndexSeen = false;
  int FCurrentIndex = -1;
};
