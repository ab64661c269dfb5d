/*
 * Trims tag text, converts it between bytes and QString, and reads track numbers. The functions
 * keep no state, and both UTF-16 readers share one loop, told which byte of a pair is the high
 * one.
 */
#include "playlist/tags/TagText.h"
#include "platform/win32/CodePage.h"

QString TrimTagTextRight(QStringView t) {
  qsizetype e = t.size();
  while (e > 0 && t[e - 1].unicode() <= 0x20) --e;
  return t.left(e).toString();
}

// For blank input b reaches e in the first loop, so the result is empty.
QByteArray TrimTagBytes(const QByteArray& t) {
  qsizetype b = 0, e = t.size();
  while (b < e && static_cast<unsigned char>(t[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(t[e - 1]) <= 0x20) --e;
  return t.mid(b, e - b);
}

QString AnsiToTagText(UINT codePage, const QByteArray& bytes) { return DecodeCodePage(codePage, bytes); }
QByteArray TagTextToAnsi(UINT codePage, QStringView text) { return EncodeCodePage(codePage, text); }

QByteArray UpToZero(const QByteArray& bytes) {
  const qsizetype zero = bytes.indexOf('\0');
  return zero < 0 ? bytes : bytes.left(zero);
}

namespace {
QString utf16(const QByteArray& b, int offset, bool bigEndian) {
  QString out;
  // An odd last byte has no partner and is dropped. The bytes 41 00 give U+0041 in little-endian
  // order and U+4100 in big-endian order.
  for (qsizetype i = offset; i + 1 < b.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
    const auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
    const char16_t unit = char16_t(hi << 8 | lo);
    if (unit == 0) break;
    out.append(QChar(unit));
  }
  return out;
}
}  // namespace

QString Utf16LittleEndian(const QByteArray& b, int offset) { return utf16(b, offset, false); }
QString Utf16BigEndian(const QByteArray& b, int offset) { return utf16(b, offset, true); }

// Neither a byte order mark nor a closing zero is written.
QByteArray TagTextToUtf16LE(QStringView text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

int TrackNumberOf(QStringView text) {
  const qsizetype slash = text.indexOf(u'/');
  return StrToIntDef(slash < 0 ? text : text.left(slash), 0);
}
