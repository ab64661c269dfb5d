#pragma once
// Text lines held in one buffer: a subtitle file of millions of short lines costs its text and
// an offset a line, not a string object a line. Each line is handed out as a QString.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

class TTextLines {
 public:
  TTextLines() = default;
  TTextLines(std::initializer_list<QString> lines);
  explicit TTextLines(const QStringList& lines);
  TTextLines& operator=(const QStringList& lines);

  void append(QStringView line);
  // A long line is shared, not copied: a file of one huge line is not held twice.
  void append(const QString& line);
  TTextLines& operator<<(const QString& line) {
    append(line);
    return *this;
  }

  qsizetype size() const { return FStarts.size(); }
  bool isEmpty() const { return FStarts.isEmpty(); }
  QString at(qsizetype i) const;
  QString operator[](qsizetype i) const { return at(i); }
  QString first() const { return at(0); }
  // Up to n lines from pos (n < 0: to the end) as a list.
  QStringList mid(qsizetype pos, qsizetype n = -1) const;
  QStringList toStringList() const { return mid(0); }

  // Frees the buffers, unlike QList::clear.
  void clear();
  void squeeze();

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = QString;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = QString;
    const_iterator() = default;
    const_iterator(const TTextLines* lines, qsizetype i) : FLines(lines), FIndex(i) {}
    QString operator*() const { return FLines->at(FIndex); }
    const_iterator& operator++() {
      ++FIndex;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++FIndex;
      return was;
    }
    bool operator==(const const_iterator& other) const { return FIndex == other.FIndex; }

   private:
    const TTextLines* FLines = nullptr;
    qsizetype FIndex = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  // A line of characters below U+0100 is kept a byte a character; any other line as its UTF-16
  // code units, so that every QString (lone surrogates, U+0000) comes back exactly. A line longer
  // than kSharedLine is kept as the string it came as, where a string object costs nothing.
  static constexpr quint64 kWide = quint64(1) << 63;
  static constexpr quint64 kShared = quint64(1) << 62;
  static constexpr quint64 kOffset = kShared - 1;
  static constexpr qsizetype kSharedLine = 4096;
  QByteArray FBytes;
  QList<quint64> FStarts;  // each line's first byte, with its kind
  std::vector<std::pair<qsizetype, QString>> FShared;  // by line index, in order
};
