/*
 * Converts text to integers by Delphi's rules, trims text, completes file names and turns errno
 * values into messages and exceptions. Integer conversion has two stages: a parser reads sign,
 * base and a 64-bit magnitude, then a template fits these to the wanted width. The Def variants
 * return the caller's default where the Try functions return false.
 */
#include "platform/vcl/SysUtils.h"
#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <limits>

namespace {

// Parses into magnitude and sign; hex reports so that the caller may let it fill all bits.
bool parseDelphiInteger(QStringView s, bool& negative, bool& hex, std::uint64_t& magnitude) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s[i] == u' ') ++i;
  negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Empty text, a lone sign and a bare prefix such as "$" or "0x" all end here, as no digit
  // follows.
  if (i >= n) return false;
  std::uint64_t v = 0;
  const unsigned base = hex ? 16 : 10;
  for (; i < n; ++i) {
    const char16_t c = s[i].unicode();
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    // Tests before multiplying, as unsigned overflow would wrap unnoticed. In decimal,
    // 1844674407370955161 may still take a 5, which gives the 64-bit maximum, but not a 6.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / base) return false;
    v = v * base + d;
  }
  magnitude = v;
  return true;
}

template <typename T>
bool tryStrToSigned(QStringView text, T& value) {
  using U = std::make_unsigned_t<T>;
  bool negative, hex;
  std::uint64_t m;
  if (!parseDelphiInteger(text, negative, hex, m)) return false;
  // Hex is taken as a bit pattern: for 32 bits "$FFFFFFFF" gives -1, and so does "-$1", while
  // "$100000000" is too wide and fails.
  if (hex) {
    if (m > std::numeric_limits<U>::max()) return false;
    U u = U(m);
    if (negative) u = U(0) - u;
    value = T(u);
    return true;
  }
  // The negative range reaches one further: "-2147483648" fits 32 bits and "2147483648" does not.
  // Negating in the unsigned type avoids signed overflow at that lowest value.
  const std::uint64_t limit = std::uint64_t(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
  if (m > limit) return false;
  value = negative ? T(U(0) - U(m)) : T(m);
  return true;
}

}  // namespace

bool TryStrToInt(QStringView text, std::int32_t& value) { return tryStrToSigned(text, value); }
bool TryStrToInt64(QStringView text, std::int64_t& value) { return tryStrToSigned(text, value); }

std::int32_t StrToIntDef(QStringView text, std::int32_t def) {
  // Stays unset when parsing fails, and is not read then.
  std::int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

std::int64_t StrToInt64Def(QStringView text, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(text, v) ? v : def;
}

QString Trim(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 0x20) ++b;
  while (e > b && text[e - 1].unicode() <= 0x20) --e;
  return text.mid(b, e - b).toString();
}

QString ExpandFileName(const QString& fileName) {
  if (fileName.isEmpty()) return fileName;
  // Works on the text of the path: "." and ".." are folded away, symbolic links are not followed,
  // and the file need not exist.
  return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

QString SysErrorMessage(int error) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not be in buf.
  const char* text = strerror_r(error, buf, sizeof buf);
  return QString::fromLocal8Bit(text);
}

void RaiseLastOSError(int error) {
  throw EOSError(error, QStringLiteral("System Error.  Code: %1.\r\n%2").arg(error).arg(SysErrorMessage(error)));
}
