#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include <QStringDecoder>
#include <QtEndian>

namespace {

QString utf8ToString(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

QString utf16ToString(QByteArrayView bytes, bool bigEndian) {
  // An odd last byte is no character and is dropped.
  const qsizetype n = bytes.size() / 2;
  QString s(n, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  for (qsizetype i = 0; i < n; ++i)
    s[i] = QChar(bigEndian ? qFromBigEndian<quint16>(p + 2 * i) : qFromLittleEndian<quint16>(p + 2 * i));
  return s;
}

QByteArray stringToUtf16(QStringView text, bool bigEndian) {
  QByteArray b(text.size() * 2, Qt::Uninitialized);
  auto* p = reinterpret_cast<uchar*>(b.data());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (bigEndian) qToBigEndian<quint16>(text[i].unicode(), p + 2 * i);
    else qToLittleEndian<quint16>(text[i].unicode(), p + 2 * i);
  }
  return b;
}

}  // namespace

TEncoding TEncoding::Default() { return TEncoding(Kind::CodePage, int(GetACP())); }

TEncoding TEncoding::GetEncoding(int codePage) {
  switch (codePage) {
    case cpUtf16LE: return Unicode();
    case cpUtf16BE: return BigEndianUnicode();
    case cpUtf8: return UTF8();
    default: break;
  }
  const UINT page = codePage >= 0 ? ResolveCodePage(UINT(codePage)) : 0;
  if (codePage < 0 || !IsValidCodePage(page))
    throw EEncodingError(QStringLiteral("Code page %1 is not available").arg(codePage));
  return TEncoding(Kind::CodePage, int(page));
}

QByteArray TEncoding::GetPreamble() const {
  switch (FKind) {
    case Kind::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case Kind::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case Kind::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case Kind::CodePage: break;
  }
  return {};
}

QByteArray TEncoding::GetBytes(QStringView text) const {
  switch (FKind) {
    case Kind::Utf16LE: return stringToUtf16(text, false);
    case Kind::Utf16BE: return stringToUtf16(text, true);
    case Kind::Utf8: return text.toUtf8();
    case Kind::CodePage: break;
  }
  return EncodeCodePage(UINT(FCodePage), text);
}

QString TEncoding::GetString(QByteArrayView bytes) const {
  switch (FKind) {
    case Kind::Utf16LE: return utf16ToString(bytes, false);
    case Kind::Utf16BE: return utf16ToString(bytes, true);
    case Kind::Utf8: return utf8ToString(bytes);
    case Kind::CodePage: break;
  }
  return DecodeCodePage(UINT(FCodePage), bytes);
}

bool TEncoding::DetectPreamble(QByteArrayView bytes, TEncoding& encoding, int& preambleSize) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.data());
  if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    encoding = UTF8();
    preambleSize = 3;
  } else if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    encoding = Unicode();
    preambleSize = 2;
  } else if (bytes.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    encoding = BigEndianUnicode();
    preambleSize = 2;
  } else {
    return false;
  }
  return true;
}

QString DecodeText(QByteArrayView bytes, unsigned codePage, bool utf8) {
  TEncoding marked = TEncoding::UTF8();
  int markSize = 0;
  if (TEncoding::DetectPreamble(bytes, marked, markSize)) {
    if (marked.CodePage() != TEncoding::cpUtf8) return marked.GetString(bytes.sliced(markSize));
    bytes = bytes.sliced(markSize);
  }
  if (utf8) return QString::fromUtf8(bytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return decoder.hasError() ? DecodeCodePage(codePage, bytes) : text;
}

QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  qsizetype from = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(from, i - from);
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    from = i + 1;
  }
  if (from < n) lines << text.mid(from);
  return lines;
}
