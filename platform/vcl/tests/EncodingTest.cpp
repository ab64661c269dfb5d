// The line readers give what splitting the whole decoded text gives: the byte-order marks, the
// UTF-8 test with the code page after it, every kind of line break, and (for the device) lines,
// characters and breaks that span its blocks.
#include <QBuffer>
#include <gtest/gtest.h>
#include "platform/vcl/Encoding.h"

namespace {

// Collects the lines in the order the callback gets them, so the result compares as a list with
// the split of the whole text.
QStringList fromBytes(const QByteArray& bytes, bool utf8) {
  QStringList lines;
  ForEachTextLine(bytes, 949, utf8, [&lines](QString l) { lines << l; });
  return lines;
}

// QBuffer takes a pointer to a byte array that is not const, hence the copy, which is declared
// first so that it outlives the device.
QStringList fromDevice(const QByteArray& bytes, bool utf8) {
  QByteArray copy = bytes;
  QBuffer device(&copy);
  EXPECT_TRUE(device.open(QIODevice::ReadOnly));
  QStringList lines;
  EXPECT_TRUE(ForEachTextLine(device, 949, utf8, [&lines](QString l) { lines << l; }));
  return lines;
}

// Writes the mark and then each code unit as two bytes: U+AC00 becomes AC 00 in big-endian order
// and 00 AC otherwise.
QByteArray utf16(const QString& text, bool bigEndian) {
  QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
  for (QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    // The length of 1 keeps zero bytes, such as the high half of a line break, which a C string
    // would drop.
    out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
  }
  return out;
}

TEST(Encoding, LineReadersSplitAsTheWholeTextSplits) {
  // The cases below rely on this size. With block - 1 letters in front, a CR is the last byte of
  // the first block and the LF after it the first byte of the next.
  const qsizetype block = qsizetype(1) << 20;  // the device reader's block
  // The same two characters, two bytes each in the code page and three each in UTF-8.
  const QByteArray hangul949("\xC7\xD1\xB1\xDB", 4), hangulUtf8 = QStringLiteral("한글").toUtf8();
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"breaks", QByteArray("a\r\nb\rc\nd\n\ne\r\r\nf\n")},
      {"no final break", QByteArray("one\ntwo")},
      {"UTF-8 mark", QByteArray("\xEF\xBB\xBFx\ny")},
      {"UTF-8", hangulUtf8 + "\r\n" + hangulUtf8},
      {"code page", hangul949 + "\n" + hangul949 + "\r\n"},
      {"code page after a UTF-8 mark", QByteArray("\xEF\xBB\xBF") + hangul949},
      {"UTF-16LE", utf16(QStringLiteral("가\r\n나\r다\n"), false) + QByteArray("\x00", 1)},
      {"UTF-16BE", utf16(QStringLiteral("가\n\n나"), true)},
      {"a long code-page line", (hangul949 + " x").repeated(50000)},
      {"CR LF across a block", QByteArray(block - 1, 'a') + "\r\nb"},
      {"CR at a block's end", QByteArray(block - 1, 'a') + "\rb"},
      {"UTF-8 across a block", QByteArray(block - 1, 'a') + hangulUtf8 + "\n"},
      {"code page found past a block", QByteArray(block + 10, 'a') + "\n" + hangul949},
      {"a truncated UTF-8 end", QByteArray(block - 2, 'a') + hangulUtf8.first(2)},
      {"UTF-16 across a block", utf16(QString(block / 2, u'z') + QStringLiteral("\r\n끝"), false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool utf8 : {false, true}) {
      // Decoding everything at once knows no blocks, so it serves as the reference for both
      // readers.
      const QStringList whole = SplitTextLines(DecodeText(c.bytes, 949, utf8));
      EXPECT_EQ(fromBytes(c.bytes, utf8), whole);
      EXPECT_EQ(fromDevice(c.bytes, utf8), whole);
    }
  }
}

}  // namespace
