#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <utility>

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

namespace {

// Where the line that starts at `from` ends and where the next one starts (CR LF, CR or LF);
// the unit is a byte or, for UTF-16, a code unit read by `at`.
template <class At>
std::pair<qsizetype, qsizetype> lineBreak(qsizetype from, qsizetype n, At at) {
  for (qsizetype i = from; i < n; ++i) {
    const char16_t c = at(i);
    if (c != u'\r' && c != u'\n') continue;
    return {i, c == u'\r' && i + 1 < n && at(i + 1) == u'\n' ? i + 2 : i + 1};
  }
  return {n, n};
}

// A code-page line decoded a piece at a time, so that a huge line never has the converter's
// work copies beside it. Pieces end after a byte below 0x40, which no double-byte page uses
// inside a character.
QString decodePageLine(unsigned codePage, QByteArrayView line) {
  constexpr qsizetype kPiece = 1 << 16;
  if (line.size() <= kPiece) return DecodeCodePage(codePage, line);
  QString out;
  out.reserve(line.size());
  qsizetype from = 0;
  while (from < line.size()) {
    qsizetype end = std::min(line.size(), from + kPiece);
    while (end < line.size() && uchar(line[end - 1]) >= 0x40) ++end;
    out += DecodeCodePage(codePage, line.sliced(from, end - from));
    from = end;
  }
  out.squeeze();
  return out;
}

enum class TTextKind { Utf16LE, Utf16BE, Utf8, Page };

// Cuts a text's bytes, given in blocks, into lines (CR LF, CR or LF; no empty line after a
// final break), each decoded on its own. A line may span blocks.
class TLineCutter {
 public:
  TLineCutter(TTextKind kind, unsigned codePage, const TTextLineSink& line)
      : FKind(kind), FCodePage(codePage), FLine(line), FUnit(kind == TTextKind::Utf16LE || kind == TTextKind::Utf16BE ? 2 : 1) {}

  // left: how many bytes are still to come after this block.
  void Feed(QByteArrayView block, qint64 left) {
    const bool last = left == 0, carried = !FCarry.isEmpty();
    if (carried) {
      // A long line grows in place: room for the rest of the text, which it cannot outgrow, is
      // asked for once (room never written costs no memory).
      if (FCarry.size() >= kLongLine && FCarry.size() + block.size() > FCarry.capacity())
        FCarry.reserve(FCarry.size() + block.size() + qsizetype(left));
      FCarry += block;
      block = FCarry;
    }
    const auto* p = reinterpret_cast<const uchar*>(block.data());
    const qsizetype n = block.size() / FUnit;
    const auto at = [&](qsizetype i) -> char16_t {
      if (FKind == TTextKind::Utf16LE) return qFromLittleEndian<quint16>(p + 2 * i);
      if (FKind == TTextKind::Utf16BE) return qFromBigEndian<quint16>(p + 2 * i);
      return p[i];
    };
    qsizetype from = 0;
    while (from < n) {
      const auto [end, next] = lineBreak(from, n, at);
      // A CR that ends the block may be the first half of a CR LF.
      if (end == n || (!last && next == n && at(end) == u'\r')) break;
      pass(block.sliced(FUnit * from, FUnit * (end - from)));
      from = next;
    }
    if (last) {
      if (from < n) pass(block.sliced(FUnit * from, FUnit * (n - from)));
      FCarry = QByteArray();
    } else if (!carried || from > 0) {
      FCarry = block.sliced(FUnit * from).toByteArray();
    }
  }

 private:
  void pass(QByteArrayView bytes) {
    switch (FKind) {
      case TTextKind::Utf16LE: FLine(utf16ToString(bytes, false), {}); break;
      case TTextKind::Utf16BE: FLine(utf16ToString(bytes, true), {}); break;
      case TTextKind::Utf8: FLine(QString::fromUtf8(bytes), bytes); break;
      case TTextKind::Page: FLine(decodePageLine(FCodePage, bytes), bytes); break;
    }
  }

  static constexpr qsizetype kLongLine = qsizetype(1) << 20;
  const TTextKind FKind;
  const unsigned FCodePage;
  const TTextLineSink& FLine;
  const qsizetype FUnit;
  QByteArray FCarry;
};

// The kind a byte-order mark names (UTF-8 when the mark says so or there is none), and the
// mark's length.
TTextKind markedKind(QByteArrayView head, int& markSize) {
  TEncoding marked = TEncoding::UTF8();
  markSize = 0;
  if (!TEncoding::DetectPreamble(head, marked, markSize)) return TTextKind::Utf8;
  if (marked.CodePage() == TEncoding::cpUtf16LE) return TTextKind::Utf16LE;
  if (marked.CodePage() == TEncoding::cpUtf16BE) return TTextKind::Utf16BE;
  return TTextKind::Utf8;
}

// Where a block may be cut so that no UTF-8 sequence is split: before an incomplete one at its end.
qsizetype wholeSequences(QByteArrayView bytes) {
  for (qsizetype back = 1; back <= std::min<qsizetype>(4, bytes.size()); ++back) {
    const uchar b = uchar(bytes[bytes.size() - back]);
    if (b < 0x80) return bytes.size();
    if (b < 0xC0) continue;
    const qsizetype length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

constexpr qint64 kDeviceBlock = qint64(1) << 20;

// Whether the rest of the device is UTF-8, read a block at a time.
bool deviceIsUtf8(QIODevice& device) {
  QByteArray tail;
  while (!device.atEnd()) {
    const QByteArray block = tail + device.read(kDeviceBlock);
    const qsizetype cut = wholeSequences(block);
    if (!QByteArrayView(block).first(cut).isValidUtf8()) return false;
    tail = block.sliced(cut);
  }
  return tail.isEmpty();
}

}  // namespace

void ForEachTextLine(QByteArrayView bytes, unsigned codePage, bool utf8, const std::function<void(QString)>& line) {
  int markSize = 0;
  TTextKind kind = markedKind(bytes, markSize);
  bytes = bytes.sliced(markSize);
  if (kind == TTextKind::Utf8 && !utf8 && !bytes.isValidUtf8()) kind = TTextKind::Page;
  const TTextLineSink sink = [&line](QString text, QByteArrayView) { line(std::move(text)); };
  TLineCutter(kind, codePage, sink).Feed(bytes, 0);
}

bool ForEachTextLine(QIODevice& device, unsigned codePage, bool utf8, const std::function<void(QString)>& line) {
  return ForEachTextLine(device, codePage, utf8, TTextLineSink([&line](QString text, QByteArrayView) { line(std::move(text)); }));
}

bool ForEachTextLine(QIODevice& device, unsigned codePage, bool utf8, const TTextLineSink& line) {
  if (!device.isReadable() || !device.seek(0)) return false;
  int markSize = 0;
  TTextKind kind = markedKind(device.peek(3), markSize);
  if (kind == TTextKind::Utf8 && !utf8) {
    device.seek(markSize);
    if (!deviceIsUtf8(device)) kind = TTextKind::Page;
  }
  if (!device.seek(markSize)) return false;
  TLineCutter cutter(kind, codePage, line);
  while (!device.atEnd()) {
    const QByteArray block = device.read(kDeviceBlock);
    cutter.Feed(block, device.atEnd() ? 0 : std::max<qint64>(1, device.size() - device.pos()));
  }
  return true;
}

void ForEachLine(const QString& text, const std::function<void(QString)>& line) {
  const qsizetype n = text.size();
  for (qsizetype from = 0; from < n;) {
    const auto [end, next] = lineBreak(from, n, [&text](qsizetype i) { return text[i].unicode(); });
    line(text.mid(from, end - from));
    from = next;
  }
}

QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  ForEachLine(text, [&lines](QString l) { lines.push_back(std::move(l)); });
  return lines;
}
