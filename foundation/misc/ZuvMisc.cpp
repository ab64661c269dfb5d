/*
 * Collects helpers for text encoding, splitting, version comparison, menu entry lists and integers
 * in ini files. DetectTextEncoding looks for a byte order mark first and otherwise judges the
 * bytes by a UTF-8 round trip. The splitting functions all end in SplitTextToList, and version
 * comparison is built on them.
 */
#include "foundation/misc/ZuvMisc.h"

#include "platform/vcl/SysUtils.h"

#include <QByteArray>

namespace {

// Up to this size the whole stream is checked for UTF-8; larger ones only this much of it.
constexpr std::int64_t kWholeCheckLimit = 524288;

// Invalid bytes decode to a replacement character, which encodes back differently, so only valid
// UTF-8 compares equal.
bool SameAfterUtf8RoundTrip(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

// Drops an incomplete UTF-8 sequence at the end of a sample cut out of longer text.
qsizetype Utf8CutPoint(const QByteArray& bytes) {
  qsizetype end = bytes.size();
  qsizetype lead = end;
  int continuation = 0;
  // Steps back over at most three continuation bytes, the most a UTF-8 sequence can have, to find
  // the byte that leads them.
  while (lead > 0 && continuation < 3 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuation;
  }
  if (lead == 0) return end;
  const uchar c = uchar(bytes[lead - 1]);
  const int needed = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // Example: EA B0 80 cut after B0 has one continuation byte where EA needs two, so the cut moves
  // to before EA. A complete sequence is left alone.
  if (needed > continuation) return lead - 1;
  return end;
}

bool HasNonAscii(const QByteArray& bytes) {
  for (char c : bytes)
    if (uchar(c) >= 0x80) return true;
  return false;
}

QString NormalizeLineBreaks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += QLatin1String("\r\n");
    } else if (c == u'\n') {
      out += QLatin1String("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// A recognised mark is consumed, leaving the stream at the text itself. In every other case the
// stream returns to where it was, so the caller can read from there.
int DetectTextEncoding(TStream& stream) {
  const std::int64_t size = stream.GetSize();
  unsigned char mark[3] = {};
  if (size - stream.GetPosition() >= 2) {
    stream.ReadBuffer(mark, 2);
    if (mark[0] == 0xFF && mark[1] == 0xFE) return teUtf16LE;
    if (mark[0] == 0xFE && mark[1] == 0xFF) return teUtf16BE;
    stream.Seek(-2, soCurrent);
  }
  if (size - stream.GetPosition() >= 3) {
    stream.ReadBuffer(mark, 3);
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return teUtf8;
    stream.Seek(-3, soCurrent);
  }
  const std::int64_t remaining = size - stream.GetPosition();
  // Nothing left to judge, as in an empty stream, counts as UTF-8.
  if (remaining <= 0) return teUtf8;
  // Large files are judged by their beginning; plain ASCII there stays ANSI, as it always was,
  // but UTF-8 text must not be mistaken for the ANSI code page.
  const bool large = size >= kWholeCheckLimit;
  const std::int64_t want = large ? std::min(remaining, kWholeCheckLimit) : remaining;
  QByteArray bytes(qsizetype(want), Qt::Uninitialized);
  const std::int32_t got = stream.Read(bytes.data(), std::int32_t(want));
  bytes.resize(got > 0 ? got : 0);
  // Goes back by the number of bytes actually read, which may be fewer than asked for.
  stream.Seek(-std::int64_t(bytes.size()), soCurrent);
  // Pure ASCII passes the round trip, so a small ASCII file is reported as UTF-8 while a large one
  // is reported as ANSI.
  if (!large) return SameAfterUtf8RoundTrip(bytes) ? teUtf8 : teAnsi;
  // Only a sample that stops before the end can split a character; without the cut, that half
  // character would fail the round trip.
  if (want < remaining) bytes.truncate(Utf8CutPoint(bytes));
  return HasNonAscii(bytes) && SameAfterUtf8RoundTrip(bytes) ? teUtf8 : teAnsi;
}

// Characters above 0xFF do not fit in the set and are ignored.
TSysCharSet CharSet(QStringView chars) {
  TSysCharSet set;
  for (QChar c : chars)
    if (c.unicode() <= 0xFF) set.set(c.unicode());
  return set;
}

// Empty text returns before the list is cleared, so its old contents stay. Pieces between adjacent
// delimiters are kept, but a delimiter at the end adds none: "a,,b," gives "a", "" and "b".
void SplitTextToList(const QString& text, const TSysCharSet& delimiters, QStringList* list) {
  if (!list) throw Exception(QStringLiteral("반환 스트링 리스트가 준비되지 않았습니다."));
  if (text.isEmpty()) return;
  const QString normalized = NormalizeLineBreaks(text);
  list->clear();
  qsizetype start = 0;
  for (qsizetype i = 0; i < normalized.size(); ++i) {
    const char16_t c = normalized[i].unicode();
    if (c <= 0xFF && delimiters.test(c)) {
      list->append(normalized.mid(start, i - start));
      start = i + 1;
    }
  }
  if (start < normalized.size()) list->append(normalized.mid(start));
}

QStringList SplitByChar(const QString& text, QChar delimiter) {
  QStringList list;
  SplitByCharInto(text, delimiter, &list);
  return list;
}

void SplitByCharInto(const QString& text, QChar delimiter, QStringList* list) {
  SplitTextToList(text, CharSet(QStringView(&delimiter, 1)), list);
}

std::array<std::int32_t, 4> ParseVersion(const QString& text) {
  std::array<std::int32_t, 4> v{0, 0, 0, 0};
  if (text.isEmpty()) return v;
  const QStringList pieces = SplitByChar(text, u'.');
  for (qsizetype i = 0; i < pieces.size() && i < 4; ++i) v[std::size_t(i)] = StrToIntDef(pieces[i], 0);
  return v;
}

int CompareVersionStrings(const QString& a, const QString& b) {
  const auto va = ParseVersion(a);
  const auto vb = ParseVersion(b);
  // Compares numbers from the left, so "1.10" is newer than "1.9".
  for (std::size_t i = 0; i < 4; ++i) {
    if (va[i] > vb[i]) return 1;
    if (va[i] < vb[i]) return -1;
  }
  return 0;
}

bool TCaptionStyle::IsEqual(const TCaptionStyle* other) const {
  return other && FontName == other->FontName && FontColor == other->FontColor && FontStyle == other->FontStyle &&
         RubyStep == other->RubyStep;
}

int TZuvMenuItems::Add(TMenuItemPack* entry) {
  FList.push_back(entry);
  return int(FList.size()) - 1;
}

// Takes the entry out without deleting it, unlike Clear. Returns its former index, or -1 if it was
// not in the list.
int TZuvMenuItems::Remove(TMenuItemPack* entry) {
  for (std::size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == entry) {
      FList.erase(FList.begin() + std::ptrdiff_t(i));
      return int(i);
    }
  return -1;
}

void TZuvMenuItems::Clear() {
  while (!FList.empty()) {
    delete FList.back();
    FList.pop_back();
  }
}

TMenuItemPack* TZuvMenuItems::GetItems(int index) const {
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FList[std::size_t(index)];
}

TMenuItemPack* TZuvMenuItems::FindMenuItem(const TMenuItem* item) const {
  for (TMenuItemPack* p : FList)
    if (p && p->MenuItem == item) return p;
  return nullptr;
}

// Tests for loaded content, not for a file on disk: an ini without any lines counts as not
// existing.
bool TZuvMemIniFile::IsExist() const {
  QStringList lines;
  GetStrings(lines);
  return !lines.isEmpty();
}

// Rewrites a 0x prefix as $, the hex prefix StrToInt64Def understands: "0x1F" becomes "$1F", which
// is 31. Text that is no number gives def.
std::int64_t IniInt64(const QString& text, std::int64_t def) {
  if (text.size() >= 3 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))))
    return StrToInt64Def(QString(text).replace(0, 2, QLatin1String("$")), def);
  return StrToInt64Def(text, def);
}

// Reads the value as text so that both hex spellings pass through IniInt64.
std::int64_t TZuvMemIniFile::ReadInt64(const QString& section, const QString& ident, std::int64_t def) {
  return IniInt64(ReadString(section, ident, QString()), def);
}
