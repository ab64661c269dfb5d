/*
 * Both readings run through the one parser, line: Plan sets FPlanning so that kept only notes line
 * numbers, and Line then fills the slots. The caller plans the whole text first, then feeds the
 * lines again, taking entries while Ready says so, and calls End after the last line. FSlots
 * begins at entry FFirst, and both move on with each Take. Since kept refuses numbers below
 * FFirst, a taken entry cannot come back.
 */
#include "player/ui/playback/PlsEntries.h"
#include "foundation/misc/ZuvMisc.h"
#include "platform/vcl/SysUtils.h"

namespace {

// The INI reading's trim: characters up to U+0020 at both ends.
QStringView iniTrimmed(QStringView text) {
  qsizetype from = 0, to = text.size();
  while (from < to && text[from].unicode() <= 0x20) ++from;
  while (to > from && text[to - 1].unicode() <= 0x20) --to;
  // A text of blanks alone brings from up to to, and the result is an empty view.
  return text.sliced(from, to - from);
}

// The entry number after a key's name, written as numbers are written (1, 2, ... 10): 0 for
// anything else, or for a number no list reaches.
int entryNumber(QStringView digits) {
  // At most nine digits keep n * 10 within an int. The leading zero rule refuses "File01" as well
  // as "File0".
  if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0') return 0;
  int n = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}

// The number of a key "<name>N", its name compared as the INI reading does (case folded).
int numberedKey(QStringView key, QStringView name) {
  // The size test comes first because first() needs a key at least as long as the name. A bare
  // "File" ends here too.
  if (key.size() <= name.size() || key.first(name.size()).compare(name, Qt::CaseInsensitive) != 0) return 0;
  return entryNumber(key.sliced(name.size()));
}

}  // namespace

// The first line counts even when it is empty: after "File1=" a later "File1=a.mp3" changes
// nothing.
void TPlsEntries::section(TSlot& slot, QString& field, TSeen seen, TSeen final, const QString& raw) {
  if ((slot.Seen & final) || !slot.First(seen) || raw.isEmpty()) return;
  field = raw;
  slot.Seen |= final;
}

// For a line of the section this runs before section, which then replaces the trimmed value with
// the raw one and sets the final bit against later lines.
void TPlsEntries::named(TSlot& slot, QString& field, TSeen seen, TSeen final, const QString& trimmed) {
  if (!(slot.Seen & final) && slot.First(seen)) field = trimmed;
}

// The bound is tested before the resize, so "File999999999=" in a short list cannot make FLastLine
// huge. Lines come in order, so the last write is the highest line.
bool TPlsEntries::kept(int n) {
  if (n < 1 || n > FLineCount) return false;
  if (FPlanning) {
    if (std::size_t(n) > FLastLine.size()) FLastLine.resize(std::size_t(n));
    FLastLine[std::size_t(n - 1)] = FPlanned;
    return false;
  }
  return !FStopped && n >= FFirst;
}

TPlsEntries::TSlot* TPlsEntries::slot(int n) {
  if (!kept(n)) return nullptr;
  // With FFirst at 3, entry 5 lands at index 2, and empty slots stand in for 3 and 4 until their
  // lines come.
  const std::size_t at = std::size_t(n - FFirst);
  if (at >= FSlots.size()) FSlots.resize(at + 1);
  return &FSlots[at];
}

void TPlsEntries::Plan(const QString& text) {
  ++FPlanned;
  FPlanning = true;
  line(text);
  FPlanning = false;
}

void TPlsEntries::Line(const QString& text) {
  ++FLine;
  line(text);
}

void TPlsEntries::line(const QString& line) {
  const QStringView trimmed = iniTrimmed(line);
  const qsizetype eq = line.indexOf(u'=');
  // Runs ahead of the section test, so that keys under another header or none are found by name.
  if (eq > 0) namedKey(QStringView(line).first(eq).trimmed().toString().toLower(), line.sliced(eq + 1));
  if (trimmed.isEmpty()) return;
  if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
    FInSection = iniTrimmed(trimmed.sliced(1, trimmed.size() - 2)).compare(u"playlist", Qt::CaseInsensitive) == 0;
    return;
  }
  if (!FInSection || trimmed.front() == u';' || eq < 0) return;
  sectionKey(iniTrimmed(QStringView(line).first(eq)).toString(), line.sliced(eq + 1));
}

void TPlsEntries::sectionKey(const QString& key, const QString& value) {
  if (key.compare(u"CurrentIndex", Qt::CaseInsensitive) == 0) {
    // Handled before kept is asked, so the first reading already sets it. A first value that is no
    // number leaves -1 for good.
    if (!FCurrentIndexSeen) FCurrentIndex = StrToIntDef(Trim(value), -1);
    FCurrentIndexSeen = true;
    return;
  }
  int n = 0;
  if ((n = numberedKey(key, u"Image")) > 0) {
    // These have no Seen bit: being in the hash is what marks the first line.
    if (kept(n) && !FImages.contains(n)) FImages.insert(n, value);
  } else if ((n = numberedKey(key, u"ExtAPI")) > 0) {
    if (kept(n) && !FExtApis.contains(n)) FExtApis.insert(n, value);
  } else if ((n = numberedKey(key, u"File")) > 0) {
    if (TSlot* s = slot(n)) section(*s, s->File, FileSection, FileFinal, value);
  } else if ((n = numberedKey(key, u"Title")) > 0) {
    if (TSlot* s = slot(n)) section(*s, s->Title, TitleSection, TitleFinal, value);
  } else if ((n = numberedKey(key, u"Length")) > 0) {
    if (TSlot* s = slot(n); s && s->First(LengthSeen)) s->Length = StrToIntDef(Trim(value), 0);
  } else if ((n = numberedKey(key, u"Played")) > 0) {
    if (TSlot* s = slot(n); s && s->First(PlayedSeen)) FPlayed.insert(n, StrToIntDef(Trim(value), 0));
  } else if ((n = numberedKey(key, u"Size")) > 0) {
    if (TSlot* s = slot(n); s && s->First(SizeSeen)) FSizes.insert(n, IniInt64(value, 0));
  }
}

// Names found on any line are compared lower-cased, as written.
void TPlsEntries::namedKey(const QString& key, const QString& value) {
  int n = 0;
  const bool file = key.startsWith(u"file") && (n = entryNumber(QStringView(key).sliced(4))) > 0;
  if (!file && !(key.startsWith(u"title") && (n = entryNumber(QStringView(key).sliced(5))) > 0)) return;
  if (TSlot* s = slot(n)) {
    if (file) named(*s, s->File, FileNamed, FileFinal, value.trimmed());
    else named(*s, s->Title, TitleNamed, TitleFinal, value.trimmed());
  }
}

bool TPlsEntries::Ready() const {
  if (FStopped) return false;
  const std::size_t at = std::size_t(FFirst - 1);
  return FEnded || at >= FLastLine.size() || FLastLine[at] <= FLine;
}

TPlsEntries::TEntry TPlsEntries::Take() {
  if (FStopped) return {};
  const int n = FFirst++;
  TEntry entry;
  if (!FSlots.empty()) {
    TSlot& s = FSlots.front();
    entry.File = std::move(s.File);
    entry.Title = std::move(s.Title);
    entry.Length = s.Length;
    FSlots.pop_front();
  }
  entry.Image = FImages.take(n);
  entry.ExtApi = FExtApis.take(n);
  entry.Played = FPlayed.take(n);
  entry.Size = FSizes.take(n);
  // A gap ends the list: with File1 and File3 but no File2, only entry 1 is handed out.
  if (entry.File.isEmpty()) {
    // The list ends here: what later entries gave is not kept.
    FStopped = true;
    FSlots.clear();
    FImages.clear();
    FExtApis.clear();
    FPlayed.clear();
    FSizes.clear();
    return {};
  }
  return entry;
}
