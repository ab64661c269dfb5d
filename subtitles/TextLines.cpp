/*
 * Packs text lines into one byte buffer and rebuilds a QString at each read. Every line has an
 * entry in FStarts that joins its byte offset with flag bits for wide or shared storage. No length
 * is stored: a line ends where the next one starts, so lines are only added at the end. A shared
 * line adds no bytes but still records the buffer's size, which closes the line before it.
 */
#include "subtitles/TextLines.h"

#include <algorithm>
#include <cstring>

TTextLines::TTextLines(std::initializer_list<QString> lines) {
  for (const QString& line : lines) append(line);
}

TTextLines::TTextLines(const QStringList& lines) { *this = lines; }

TTextLines& TTextLines::operator=(const QStringList& lines) {
  clear();
  FStarts.reserve(lines.size());
  for (const QString& line : lines) append(line);
  return *this;
}

void TTextLines::append(const QString& line) {
  if (line.size() <= kSharedLine) {
    append(QStringView(line));
    return;
  }
  // Must run before FStarts grows, while size() is still the new line's index. The rising indexes
  // keep FShared sorted for the binary search in at().
  FShared.emplace_back(size(), line);
  FStarts.push_back(quint64(FBytes.size()) | kShared);
}

void TTextLines::append(QStringView line) {
  const bool wide = std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0xFF; });
  const qsizetype at = FBytes.size();
  FStarts.push_back(quint64(at) | (wide ? kWide : 0));
  if (wide) {
    FBytes.append(reinterpret_cast<const char*>(line.utf16()), line.size() * qsizetype(sizeof(char16_t)));
    return;
  }
  FBytes.resize(at + line.size());
  char* out = FBytes.data() + at;
  for (qsizetype k = 0; k < line.size(); ++k) out[k] = char(line[k].unicode());
}

QString TTextLines::at(qsizetype i) const {
  Q_ASSERT(i >= 0 && i < size());
  const quint64 start = FStarts[i];
  if (start & kShared) {
    const auto it = std::lower_bound(FShared.begin(), FShared.end(), i,
                                     [](const std::pair<qsizetype, QString>& s, qsizetype index) { return s.first < index; });
    return it->second;
  }
  const qsizetype from = qsizetype(start & kOffset);
  // With "ab" followed by one wide character, the starts are 0 and 2: the first line takes bytes 0
  // to 2, the second bytes 2 to 4.
  const qsizetype to = i + 1 < size() ? qsizetype(FStarts[i + 1] & kOffset) : FBytes.size();
  const char* bytes = FBytes.constData() + from;
  if (!(start & kWide)) return QString::fromLatin1(bytes, to - from);
  // The units may stand at an odd offset: copied, never read in place.
  QString line((to - from) / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
  std::memcpy(line.data(), bytes, std::size_t(to - from));
  return line;
}

QStringList TTextLines::mid(qsizetype pos, qsizetype n) const {
  const qsizetype last = n < 0 ? size() : std::min(size(), pos + n);
  QStringList out;
  // A pos past the end makes the difference negative; it is held at zero and the list stays empty.
  out.reserve(std::max<qsizetype>(0, last - pos));
  for (qsizetype i = pos; i < last; ++i) out.push_back(at(i));
  return out;
}

void TTextLines::clear() {
  FBytes = QByteArray();
  FStarts = QList<quint64>();
  FShared = {};
}

void TTextLines::squeeze() {
  FBytes.squeeze();
  FStarts.squeeze();
  FShared.shrink_to_fit();
}
