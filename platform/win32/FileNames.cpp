#include "platform/win32/FileNames.h"
#include <QUrl>

namespace {
// Length of the valid UTF-8 sequence at p (1 to 4) and its character c, or 0 when the bytes
// there are not one: overlong forms, surrogates and values above U+10FFFF are not valid.
int sequenceLength(const unsigned char* p, qsizetype left, char32_t& c) {
  const unsigned char b = p[0];
  c = b;
  if (b < 0x80) return 1;
  int n = 0;
  char32_t min = 0;
  if ((b & 0xE0) == 0xC0) { n = 2; min = 0x80; c = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { n = 3; min = 0x800; c = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { n = 4; min = 0x10000; c = b & 0x07; }
  else return 0;
  if (left < n) return 0;
  for (int k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = c << 6 | (p[k] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    char32_t c = 0;
    const int n = sequenceLength(p + i, size - i, c);
    if (n == 0) {
      out += QChar(char16_t(0xDC00 + p[i]));
      ++i;
    } else {
      // Qt's decoders would drop a leading U+FEFF as a byte-order mark.
      if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
      } else {
        out += QChar(char16_t(c));
      }
      i += n;
    }
  }
  return out;
}

QByteArray EncodeFileName(const QString& name) {
  QByteArray out;
  out.reserve(name.size());
  const qsizetype size = name.size();
  for (qsizetype i = 0; i < size;) {
    const char16_t u = name.at(i).unicode();
    const bool high = QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode());
    if (!high && u >= 0xDC80 && u <= 0xDCFF) {
      out += char(u - 0xDC00);
      ++i;
      continue;
    }
    const qsizetype n = high ? 2 : 1;
    out += QStringView(name).mid(i, n).toUtf8();
    i += n;
  }
  return out;
}

QString LocalFileOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  const QString name = DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
  if (url.host().isEmpty()) return name;
  return QStringLiteral("//") + url.host() + (name.startsWith(u'/') ? QString() : QStringLiteral("/")) + name;
}
