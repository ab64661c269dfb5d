/*
 * Finds the target of a link file. ResolveShellLink answers symbolic links itself and hands other
 * files, read whole, to parseShellLink, which walks the binary layout front to back with TReader.
 * Each optional part is announced by a header flag and must be stepped over by its exact size,
 * since the next part starts where it ends.
 */
#include "platform/shell/ShellLink.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::uint32_t HasLinkTargetIDList = 0x1, HasLinkInfo = 0x2, HasName = 0x4, HasRelativePath = 0x8,
                        IsUnicode = 0x80;
constexpr qint64 kMaxLinkFile = 1 << 20;

// Little-endian reads at absolute offsets. It keeps a reference, so the byte array must outlive
// the reader.
class TReader {
 public:
  explicit TReader(const QByteArray& b) : FBytes(b) {}
  bool U16(qsizetype at, std::uint32_t& v) const { return get(at, 2, v); }
  bool U32(qsizetype at, std::uint32_t& v) const { return get(at, 4, v); }
  // NUL-terminated 8-bit text at the offset, within limit bytes of it.
  QString Ansi(qsizetype at, qsizetype limit) const {
    if (at < 0 || at >= FBytes.size()) return QString();
    const qsizetype end = std::min(FBytes.size(), at + limit);
    qsizetype n = at;
    while (n < end && FBytes[n] != '\0') ++n;
    return QString::fromLocal8Bit(FBytes.mid(at, n - at));
  }
  // Stops early at the end of the bytes, or at a NUL when terminated is set; counted strings pass
  // false.
  QString Utf16(qsizetype at, qsizetype chars, bool terminated) const {
    QString s;
    for (qsizetype i = 0; i < chars; ++i) {
      std::uint32_t c = 0;
      if (!U16(at + 2 * i, c) || (terminated && c == 0)) break;
      s += QChar(char16_t(c));
    }
    return s;
  }
  qsizetype Size() const { return FBytes.size(); }

 private:
  // Leaves v untouched when the value would cross the end. The highest byte is taken first: bytes
  // 34 12 give 0x12, then 0x1234.
  bool get(qsizetype at, int n, std::uint32_t& v) const {
    if (at < 0 || at + n > FBytes.size()) return false;
    v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(FBytes[at + i]);
    return true;
  }
  const QByteArray& FBytes;
};

// fromNativeSeparators leaves backslashes alone on Unix, hence the explicit replace.
QString localPath(const QString& windowsPath) { return QDir::fromNativeSeparators(QString(windowsPath).replace(u'\\', u'/')); }

bool parseShellLink(const QByteArray& bytes, const QString& folder, QString& target) {
  const TReader r(bytes);
  std::uint32_t size = 0, flags = 0;
  if (!r.U32(0, size) || size != kHeaderSize || !r.U32(0x14, flags)) return false;
  qsizetype at = kHeaderSize;
  if (flags & HasLinkTargetIDList) {
    std::uint32_t idSize = 0;
    if (!r.U16(at, idSize)) return false;
    // The size does not count its own two bytes: a list of 20 moves from 76 to 98.
    at += 2 + idSize;
  }
  QString base;
  if (flags & HasLinkInfo) {
    std::uint32_t infoSize = 0, headerSize = 0, baseOffset = 0, baseOffsetUnicode = 0;
    if (!r.U32(at, infoSize) || !r.U32(at + 4, headerSize) || !r.U32(at + 16, baseOffset)) return false;
    // The Unicode path is preferred when the header is long enough to hold its offset. Text is
    // limited to the rest of the block: size 100 and offset 60 leave 40 bytes, or 20 characters.
    // The min keeps an offset beyond the block from wrapping the unsigned difference.
    if (headerSize >= 0x24 && r.U32(at + 28, baseOffsetUnicode) && baseOffsetUnicode)
      base = r.Utf16(at + baseOffsetUnicode, (infoSize - std::min(infoSize, baseOffsetUnicode)) / 2, true);
    else if (baseOffset)
      base = r.Ansi(at + baseOffset, infoSize - std::min(infoSize, baseOffset));
    at += infoSize;
  }
  QString relative;
  const bool unicode = flags & IsUnicode;
  // The name is read only to step over it, as it is stored before the relative path.
  for (std::uint32_t field : {HasName, HasRelativePath}) {
    if (!(flags & field)) continue;
    std::uint32_t count = 0;
    if (!r.U16(at, count)) return false;
    at += 2;
    const QString text = unicode ? r.Utf16(at, count, false) : r.Ansi(at, count);
    at += unicode ? 2 * qsizetype(count) : qsizetype(count);
    if (field == HasRelativePath) relative = text;
  }
  // The base path wins only if it exists here; otherwise the relative path is taken unchecked, and
  // a missing base path is the last resort.
  if (!base.isEmpty() && QFileInfo::exists(localPath(base))) {
    target = localPath(base);
    return true;
  }
  if (!relative.isEmpty()) {
    target = QDir::cleanPath(folder + u'/' + localPath(relative));
    return true;
  }
  if (base.isEmpty()) return false;
  target = localPath(base);
  return true;
}

}  // namespace

bool ResolveShellLink(const QString& linkFile, QString& target) {
  const QFileInfo info(linkFile);
  if (info.isSymLink()) {
    target = info.symLinkTarget();
    return !target.isEmpty();
  }
  QFile file(linkFile);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLinkFile) return false;
  return parseShellLink(file.readAll(), info.absolutePath(), target);
}
