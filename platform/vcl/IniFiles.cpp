/*
 * Parses INI text into ordered sections and lines, finds entries through case-folded hash indexes
 * and turns the result back into text. In TMemIniFile, LoadValues and SetBytes decode bytes into
 * lines, SetStrings builds the sections from them, and GetStrings rebuilds the lines for
 * UpdateFile. TIniFile wraps a TMemIniFile as a cache: current() reloads it when the file's stamp
 * has changed, and write() saves it after a modification. The typed accessors of TCustomIniFile go
 * through the virtual ReadString and WriteString, so both classes share them.
 */
#include <unordered_map>
#include <utility>
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/Encoding.h"
#include "platform/vcl/HandleStream.h"
#include "platform/vcl/SysUtils.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <list>
#include <sys/stat.h>
#include <vector>

// ---- TCustomIniFile ----

std::int32_t TCustomIniFile::ReadInteger(const QString& section, const QString& ident, std::int32_t def) {
  // A missing entry reads as empty text, which is no number and so gives def.
  return StrToIntDef(Trim(ReadString(section, ident, QString())), def);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, std::int32_t value) {
  WriteString(section, ident, QString::number(value));
}

std::int64_t TCustomIniFile::ReadInt64(const QString& section, const QString& ident, std::int64_t def) {
  return StrToInt64Def(Trim(ReadString(section, ident, QString())), def);
}

void TCustomIniFile::WriteInt64(const QString& section, const QString& ident, std::int64_t value) {
  WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) {
  // The default travels as 1 or 0, so a word such as "true", being no number, gives def.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TCustomIniFile::SectionExists(const QString& section) {
  QStringList names;
  // A section holding only comments lists no names and so counts as absent here, though
  // ReadSections still reports it.
  ReadSection(section, names);
  return !names.isEmpty();
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) {
  QStringList names;
  ReadSection(section, names);
  for (const QString& n : names)
    if (n.compare(ident, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ---- the in-memory file ----

namespace {

// Folds one UTF-16 unit to one unit, so a name keeps its length. ASCII takes the short way: "K"
// (75) becomes "k" (107).
char16_t foldChar(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'A' && u <= u'Z') return char16_t(u + 32);
  return u < 0x80 ? u : c.toCaseFolded().unicode();
}
// Must fold exactly as TFoldEqual does: names that compare equal have to hash equal, or an index
// would miss them.
struct TFoldHash {
  std::size_t operator()(const QString& name) const noexcept {
    std::size_t h = 1469598103934665603ull;
    for (const QChar c : name) h = (h ^ foldChar(c)) * 1099511628211ull;
    return h;
  }
};
struct TFoldEqual {
  bool operator()(const QString& a, const QString& b) const noexcept {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
  }
};

struct Line {
  QString name;   // entry name, or the whole line when raw
  QString value;
  bool raw = false;  // a comment or a line without "=": written back, never looked up
};

struct Section {
  QString name;
  std::vector<Line> lines;
  // Holds positions, not pointers, because the vector may move its lines as it grows. Removing a
  // line shifts the later ones and calls for reindex().
  std::unordered_map<QString, qsizetype, TFoldHash, TFoldEqual> index;  // entry name -> line

  const Line* find(const QString& ident) const {
    const auto it = index.find(ident);
    return it == index.end() ? nullptr : &lines[std::size_t(it->second)];
  }
  Line* find(const QString& ident) { return const_cast<Line*>(std::as_const(*this).find(ident)); }
  // The position is taken before the push, so it is the one the new line gets. With "Name"
  // present, adding "name" fails to emplace and leaves the first value alone.
  void add(const QString& ident, const QString& value) {
    // The first entry of a name counts.
    if (index.emplace(ident, qsizetype(lines.size())).second) lines.push_back(Line{ident, value, false});
  }
  // Raw lines stay out of the index, so a comment's text can never be found as an entry.
  void reindex() {
    index.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!lines[i].raw) index.emplace(lines[i].name, qsizetype(i));
  }
};

}  // namespace

struct TMemIniFile::Data {
  QStringList header;  // lines before the first section
  // A list keeps its elements in place when others are added or removed. The index's iterators,
  // lastSection and the pointer SetStrings holds while parsing all depend on that.
  std::list<Section> sections;
  std::unordered_map<QString, std::list<Section>::iterator, TFoldHash, TFoldEqual> index;

  // The section asked for last: a store reads many values of one section in a row. Callers
  // that share one file between threads hold a lock around every call.
  QString lastName;
  Section* lastSection = nullptr;

  // The shortcut compares exactly; another spelling goes through the index and finds the same
  // section. Even a lookup changes lastName and lastSection, also when it comes from the const
  // FindValue, so concurrent reads need the lock too.
  Section* find(const QString& name) {
    if (lastSection && name == lastName) return lastSection;
    const auto it = index.find(name);
    if (it == index.end()) return nullptr;
    lastName = name;
    lastSection = &*it->second;
    return lastSection;
  }
  Section& add(const QString& name) {
    if (Section* s = find(name)) return *s;
    sections.push_back(Section{name, {}, {}});
    index.emplace(name, std::prev(sections.end()));
    return sections.back();
  }
  void erase(const QString& name) {
    const auto it = index.find(name);
    if (it == index.end()) return;
    // The remembered pointer must go before the section is freed, or the next find() could return
    // a dangling one.
    if (lastSection == &*it->second) lastSection = nullptr;
    // The list iterator is stored in the index entry, so that entry is erased second.
    sections.erase(it->second);
    index.erase(it);
  }
  void clear() {
    lastSection = nullptr;
    header.clear();
    sections.clear();
    index.clear();
  }
};

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName), d(std::make_unique<Data>()), FEncoding(TEncoding::Default()), FAutoEncoding(true) {
  LoadValues();
}

TMemIniFile::TMemIniFile(const QString& fileName, const TEncoding& encoding)
    : TCustomIniFile(fileName), d(std::make_unique<Data>()), FEncoding(encoding), FAutoEncoding(false) {
  LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::LoadValues() {
  d->clear();
  if (FFileName.isEmpty()) return;
  const QFileInfo info(FFileName);
  // A missing file or a folder leaves the contents empty and raises nothing.
  if (!info.exists() || info.isDir()) return;
  TFileStream file(FFileName, fmOpenRead | fmShareDenyWrite);
  const std::int64_t size = file.GetSize();
  // A settings or language file this large is no INI file; refuse rather than exhaust memory.
  constexpr std::int64_t maxSize = std::int64_t(1) << 30;
  // The limit also keeps the size within the 32-bit count that Read takes.
  if (size < 0 || size > maxSize) throw EFOpenError(FileOpenErrorText(FFileName, size < 0 ? EIO : EFBIG));
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  // The file may have shrunk since its size was taken; the buffer is cut to the bytes actually
  // read.
  bytes.resize(file.Read(bytes.data(), std::int32_t(size)));

  TEncoding encoding = FEncoding;
  int skip = 0;
  const bool marked = TEncoding::DetectPreamble(bytes, encoding, skip);
  // When the caller gave an encoding, a mark still governs how this text is read, but FEncoding
  // stays and UpdateFile writes the caller's choice.
  if (marked && FAutoEncoding) FEncoding = encoding;
  // A file edited by hand is often UTF-8 without a mark: UTF-16 text of section and key names
  // always holds zero bytes, so a file with none is read as UTF-8 rather than as garbage.
  const bool utf16 = encoding.CodePage() == TEncoding::cpUtf16LE || encoding.CodePage() == TEncoding::cpUtf16BE;
  const QString text = !marked && utf16 && !bytes.isEmpty() && !bytes.contains('\0')
                           ? DecodeText(bytes, 0)
                           : encoding.GetString(QByteArrayView(bytes).sliced(skip));

  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.append(text.mid(start, i - start));
    // CR LF counts as one break, while a lone CR or LF also ends a line: "a", CR, LF, "b" gives
    // two lines, not three.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  SetStrings(lines);
}

// FEncoding is left alone, so a later UpdateFile writes the encoding held before, not the code
// page given here.
void TMemIniFile::SetBytes(const QByteArray& bytes, unsigned codePage, bool utf8) {
  QStringList lines;
  ForEachTextLine(bytes, codePage, utf8, [&lines](QString line) { lines.push_back(std::move(line)); });
  SetStrings(lines);
}

void TMemIniFile::SetStrings(const QStringList& list) {
  d->clear();
  Section* current = nullptr;
  for (const QString& line : list) {
    const QString trimmed = Trim(line);
    // Blank lines are not stored; GetStrings puts one after each section instead.
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
      // A repeated header returns the section already there, so its entries join the first. "[
      // Main ]" is stored as "Main".
      current = &d->add(Trim(QStringView(trimmed).sliced(1, trimmed.size() - 2)));
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    // Before the first section even "a=1" is kept only as text: it is written back but no lookup
    // finds it.
    if (!current) {
      d->header.append(line);
    } else if (trimmed.startsWith(u';') || eq < 0) {
      current->lines.push_back(Line{line, QString(), true});
    } else {
      // The split uses the untrimmed line, so " Key = a=b" gives the name "Key" and the value "
      // a=b" with its leading blank.
      current->add(Trim(QStringView(line).left(eq)), line.mid(eq + 1));
    }
  }
}

void TMemIniFile::GetStrings(QStringList& list) const {
  list.clear();
  list.append(d->header);
  for (const Section& s : d->sections) {
    list.append(QLatin1Char('[') + s.name + QLatin1Char(']'));
    for (const Line& l : s.lines) list.append(l.raw ? l.name : l.name + QLatin1Char('=') + l.value);
    list.append(QString());
  }
}

// Empties memory only; the file on disk keeps its contents until UpdateFile.
void TMemIniFile::Clear() { d->clear(); }

// Without reload the contents stay, so the next UpdateFile writes them under the new name.
void TMemIniFile::Rename(const QString& fileName, bool reload) {
  FFileName = fileName;
  if (reload) LoadValues();
}

// When the entry is missing, value keeps what the caller had in it.
bool TMemIniFile::FindValue(const QString& section, const QString& ident, QString& value) const {
  const Section* s = d->find(section);
  const Line* l = s ? s->find(ident) : nullptr;
  if (l) value = l->value;
  return l != nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  const Section* s = d->find(section);
  const Line* l = s ? s->find(ident) : nullptr;
  return l ? l->value : def;
}

// An existing entry keeps its place and spelling and changes only its value. A new one goes to the
// end of its section, which is created if needed.
void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  Section& s = d->add(section);
  if (Line* l = s.find(ident)) l->value = value;
  else s.add(ident, value);
}

void TMemIniFile::ReadSection(const QString& section, QStringList& strings) {
  strings.clear();
  if (const Section* s = d->find(section))
    for (const Line& l : s->lines)
      if (!l.raw) strings.append(l.name);
}

void TMemIniFile::ReadSections(QStringList& strings) {
  strings.clear();
  for (const Section& s : d->sections) strings.append(s.name);
}

void TMemIniFile::ReadSectionValues(const QString& section, QStringList& strings) {
  strings.clear();
  if (const Section* s = d->find(section))
    for (const Line& l : s->lines)
      if (!l.raw) strings.append(l.name + QLatin1Char('=') + l.value);
}

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) {
  const Section* s = d->find(section);
  return s && s->find(ident);
}

void TMemIniFile::EraseSection(const QString& section) { d->erase(section); }

void TMemIniFile::DeleteKey(const QString& section, const QString& ident) {
  Section* s = d->find(section);
  if (!s) return;
  const auto it = s->index.find(ident);
  if (it == s->index.end()) return;
  s->lines.erase(s->lines.begin() + it->second);
  // Later entries have moved up: with a at 0, a comment at 1 and b at 2, deleting a puts b at 1
  // while the index still says 2.
  s->reindex();
}

void TMemIniFile::UpdateFile() {
  QStringList lines;
  GetStrings(lines);
  QString text;
  for (const QString& l : lines) {
    text += l;
    text += QLatin1String("\r\n");
  }
  const QByteArray bytes = FEncoding.GetPreamble() + FEncoding.GetBytes(text);
  int error = 0;
  if (!SaveFileAtomically(FFileName, bytes, &error)) throw EFCreateError(FileCreateErrorText(FFileName, error));
}

// ---- TIniFile ----

struct TIniFile::FileStamp {
  // Stays false, with the other fields zero, when stat fails. Two stamps of a missing file are
  // therefore equal and cause no reload.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};

  static FileStamp of(const QString& fileName) {
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
      s.exists = true;
      s.dev = st.st_dev;
      s.ino = st.st_ino;
      s.size = st.st_size;
      s.mtime = st.st_mtim;
    }
    return s;
  }
  // Device and inode reveal a file replaced by another; size and modification time reveal an edit
  // in place.
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName) {}
TIniFile::~TIniFile() = default;

// The returned reference holds only until the next call, which may replace the object.
TMemIniFile& TIniFile::current() {
  // Another writer may have changed the file since the last call: read it again then.
  FileStamp now = FileStamp::of(FFileName);
  if (!FIni || !FStamp || !(*FStamp == now)) {
    FIni = std::make_unique<TMemIniFile>(FFileName);
    // This stamp was taken before reading, so a change made during the read makes the next
    // comparison differ and loads the file again. If loading throws, the old stamp stays and the
    // next call retries.
    FStamp = std::make_unique<FileStamp>(now);
  }
  return *FIni;
}

// Needs the object that current() has just supplied; each modifying method calls the two in that
// order.
void TIniFile::write() {
  try {
    FIni->UpdateFile();
  } catch (const EStreamError&) {
    // The copy holds a change that never reached the file. Dropping it makes the next call start
    // from what is on disk.
    FIni.reset();
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
  }
  // Saving changed the file, so a new stamp is taken; with the old one the next call would reload
  // our own output.
  FStamp = std::make_unique<FileStamp>(FileStamp::of(FFileName));
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& def) {
  return current().ReadString(section, ident, def);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  // Going through current() first picks up entries another program has written, which the rewrite
  // of the whole file would otherwise discard.
  current().WriteString(section, ident, value);
  write();
}

void TIniFile::ReadSection(const QString& section, QStringList& strings) { current().ReadSection(section, strings); }
void TIniFile::ReadSections(QStringList& strings) { current().ReadSections(strings); }
void TIniFile::ReadSectionValues(const QString& section, QStringList& strings) {
  current().ReadSectionValues(section, strings);
}
bool TIniFile::ValueExists(const QString& section, const QString& ident) {
  return current().ValueExists(section, ident);
}

void TIniFile::EraseSection(const QString& section) {
  current().EraseSection(section);
  write();
}

// The file is rewritten even when the key was not there, so this can raise EIniFileException with
// nothing to delete.
void TIniFile::DeleteKey(const QString& section, const QString& ident) {
  current().DeleteKey(section, ident);
  write();
}
