#pragma once
// The entries of a PLS, VUV or VPL list as reading it as an INI file gives them, handed over
// while the list is read: a first reading notes the last line that names each entry, and the
// second keeps an entry's fields only until that line has passed. Keys may come in any order;
// a list of a million entries in the usual order is never held beside the playlist it fills.
//
// The [playlist] section (any case, all of its parts) answers each key with its first line.
// FileN and TitleN are also found by name on any line, the first of each, where the section
// leaves them empty (lists without a section header, or with an odd one).
#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

class TPlsEntries {
 public:
  struct TEntry {
    QString File, Title, Image, ExtApi;
    std::int32_t Length = 0, Played = 0;
    std::int64_t Size = 0;
  };

  // lineCount bounds the entry numbers kept: a list names no more entries than it has lines.
  explicit TPlsEntries(qsizetype lineCount) : FLineCount(lineCount) {}
  // The first reading: each line of the list, in order.
  void Plan(const QString& line);
  // The second reading: the same lines again, in order.
  void Line(const QString& line);
  // The second reading is over: every entry is complete.
  void End() { FEnded = true; }

  // "CurrentIndex" of the section, or -1 (complete once the list is read).
  int CurrentIndex() const { return FCurrentIndex; }
  // The next entry (1, 2, ... in turn) is complete: no line still to come names it.
  bool Ready() const;
  // The next entry: its file is empty where the list ends, and no entry follows. What it holds
  // is handed over and forgotten.
  TEntry Take();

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
  // Entry n's slot while it is being read; in the first reading it notes the line and is nil.
  TSlot* slot(int n);
  // Entry n is named by the line being read (the first reading notes it): false when its fields
  // are not kept.
  bool kept(int n);
  void line(const QString& line);
  void sectionKey(const QString& key, const QString& value);
  void namedKey(const QString& key, const QString& value);

  qsizetype FLineCount;
  bool FPlanning = false, FEnded = false, FStopped = false;
  std::uint32_t FPlanned = 0, FLine = 0;  // the lines of each reading so far
  // Per entry number, the last line that names it (0: none).
  std::vector<std::uint32_t> FLastLine;
  int FFirst = 1;  // the entry number of FSlots' front
  std::deque<TSlot> FSlots;
  QHash<int, QString> FImages, FExtApis;
  QHash<int, std::int32_t> FPlayed;
  QHash<int, std::int64_t> FSizes;
  bool FInSection = false, FCurrentIndexSeen = false;
  int FCurrentIndex = -1;
};
