// Lyrics ("WM/Lyrics") and script commands of an ASF header as SAMI caption lines.
#include "demux/asf/AsfGuids.h"
#include "demux/asf/AsfHeaderReaders.h"
#include "demux/common/StreamReaders.h"
#include "foundation/streams/MyWideFileStream.h"
#include "platform/vcl/HandleStream.h"
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Lyrics carry no times: their lines are numbered above this base.
constexpr std::int32_t kLyricsBase = 1572864000;
// Taken off each command's time: a command at 5000 ms gets a line at 2000 ms.
constexpr std::int64_t kScriptLead = 3000;  // ms
// Stands for an empty line, which the caption reader would drop.
constexpr char16_t kEmptyLine = 0xF8F7;
// More text than any header holds is damage.
constexpr std::uint32_t kMaxText = 16 * 1024 * 1024;
const QString kLyricsName = QStringLiteral("WM/Lyrics");

// The ampersand is replaced first, or the one in "&lt;" would be escaped again. The text is
// appended after arg() has run, so a "%1" inside it stays as it is.
QString samiLine(std::int64_t start, const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
  if (t.isEmpty()) t = QChar(kEmptyLine);
  return QStringLiteral("<SYNC Start=%1><P Class=KRCC>\r").arg(start) + t;
}

void addLyrics(QString text, QStringList& lines) {
  while (text.endsWith(QChar(0))) text.chop(1);
  // The pair comes first in the pattern so that CR LF counts as one break. Empty text still gives
  // one part, and so one placeholder line.
  QStringList parts = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // A final line break ends the last line; it does not start another.
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  for (qsizetype i = 0; i < parts.size(); ++i) lines << samiLine(kLyricsBase + i, parts[i]);
}

// Little-endian reads with a lasting failure: once ok is false, later calls leave the stream alone
// and return 0 or an empty string. Callers therefore test ok before they use a value, not after
// every read.
struct TReader {
  TStream* s;
  bool ok = true;
  std::uint32_t word() {
    std::uint8_t b[2];
    ok = ok && StreamRead(s, b, 2) == 2;
    return ok ? ReadWordLE(b) : 0;
  }
  std::uint32_t dword() {
    std::uint8_t b[4];
    ok = ok && StreamRead(s, b, 4) == 4;
    return ok ? ReadDwordLE(b) : 0;
  }
  void skip(std::int64_t n) { ok = ok && n >= 0 && StreamSkip(s, n); }
  QString text(std::uint32_t bytes) {
    if (!ok || bytes > kMaxText) {
      ok = false;
      return {};
    }
    // An odd byte count is rounded up for the buffer but down for the text: 7 bytes need 4 units
    // and give 3 characters.
    std::vector<char16_t> t((bytes + 1) / 2);
    ok = StreamRead(s, t.data(), std::int32_t(bytes)) == std::int32_t(bytes);
    return ok ? QString::fromUtf16(t.data(), qsizetype(bytes / 2)) : QString();
  }
};

void extendedContent(TReader& r, QStringList& lines) {
  const std::uint32_t count = r.word();
  for (std::uint32_t i = 0; i < count && r.ok; ++i) {
    const QString name = r.text(r.word());
    r.word();  // value type
    const std::uint32_t len = r.word();
    if (name.contains(kLyricsName)) {
      const QString value = r.text(len);
      if (r.ok) addLyrics(value, lines);
    } else {
      // An unwanted value must still be passed over, or the next record would be read from its
      // middle.
      r.skip(len);
    }
  }
}

void headerExtension(TReader& r, QStringList& lines) {
  // A reserved GUID and a two-byte field stand ahead of the data size.
  r.skip(18);
  const std::uint32_t size = r.dword();
  if (!r.ok || size <= 1) return;
  const QString data = r.text(size);
  const qsizetype at = data.indexOf(kLyricsName);
  // The extra character stepped over is the null behind the name.
  if (r.ok && at >= 0) addLyrics(data.mid(at + kLyricsName.size() + 1), lines);
}

void scriptCommands(TReader& r, QStringList& lines) {
  r.skip(16);
  const std::uint32_t commands = r.word(), types = r.word();
  // Type names are passed over unread; their lengths count characters of two bytes.
  for (std::uint32_t i = 0; i < types && r.ok; ++i) r.skip(2 * std::int64_t(r.word()));
  for (std::uint32_t i = 0; i < commands && r.ok; ++i) {
    const std::int64_t time = r.dword();
    r.word();  // type index
    const QString name = r.text(2 * r.word());
    // Commands in the first three seconds start at once.
    if (r.ok) lines << samiLine(std::max<std::int64_t>(time - kScriptLead, 0), name);
  }
}
}  // namespace

// Walks the objects of the header and appends their lines. Without a stream it opens the file
// itself and closes it on return; if that fails, lines stays as it was. A stream passed in is left
// wherever the reading stopped.
void ReadAsfLyrics(TStream* stream, const QString& fileName, QStringList& lines) {
  std::unique_ptr<TStream> own;
  if (!stream) {
    try {
      own = std::make_unique<TMyWideFileStream>(fileName, fmOpenRead | fmShareDenyNone);
    } catch (...) {
      return;
    }
    stream = own.get();
  }
  std::uint8_t head[30];
  if (!StreamSeek(stream, 0) || StreamRead(stream, head, 30) != 30 || !asf::IsGuid(head, asf::Header)) return;
  const std::uint32_t objects = ReadDwordLE(head + 24);
  std::int64_t at = 30;
  for (std::uint32_t i = 0; i < objects; ++i) {
    std::uint8_t obj[24];
    if (!StreamSeek(stream, at) || StreamRead(stream, obj, 24) != 24) return;
    const std::uint64_t size = ReadQwordLE(obj + 16);
    // A fresh reader for each object: damage inside one does not keep the next from being read,
    // since its place comes from the size field.
    TReader r{stream};
    if (asf::IsGuid(obj, asf::ExtendedContentDescription)) {
      extendedContent(r, lines);
    } else if (asf::IsGuid(obj, asf::HeaderExtension)) {
      headerExtension(r, lines);
    } else if (asf::IsGuid(obj, asf::ScriptCommand)) {
      scriptCommands(r, lines);
      // Script commands end the walk, so objects behind them are not looked at.
      return;
    }
    // A size below the object header's 24 bytes could keep the walk in place, and a huge one would
    // overflow the offset.
    if (size < 24 || size > std::uint64_t(INT64_MAX - at)) return;
    at += std::int64_t(size);
  }
}
