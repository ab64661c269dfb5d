/*
 * Converts between Windows code pages and UTF-16, behind the Win32 calls and a set of Qt helpers.
 * Both routes resolve symbolic pages such as CP_ACP to a concrete number and then go through
 * decode or encode, which use Qt for UTF-8 and iconv descriptors cached per thread for the rest.
 * The Win32 calls report bad pages and input through SetLastError, while the Qt helpers fall back
 * to the ANSI page and put in replacements. The ANSI page and the default page are process-wide
 * settings.
 */
#include "platform/win32/CodePage.h"
#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <iconv.h>
#include <unordered_map>

namespace {
// The two settings are independent: changing the ANSI page leaves the default page alone. They are
// atomic because one thread may set them while others convert.
std::atomic<UINT> systemAnsiCodePage{949};
std::atomic<UINT> defaultCodePage{949};

constexpr char16_t replacementChar = 0xFFFD;

// A page outside this table gives null and counts as unknown. CP_UTF8 is left out because decode
// and encode handle it before they ask for a descriptor.
const char* iconvName(UINT cp) {
  switch (cp) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 866: return "CP866";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 20932: return "EUC-JP";
    case 20936: return "GB2312";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case 50220: return "ISO-2022-JP";
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: return nullptr;
  }
}

// Values up to CP_THREAD_ACP are the symbolic pages, which must go through ResolveCodePage before
// a conversion.
bool knownPage(UINT cp) { return cp <= CP_THREAD_ACP || cp == CP_UTF8 || iconvName(cp); }

// iconv descriptors are not thread-safe; each thread keeps its own, reset before every use.
struct IconvCache {
  std::unordered_map<UINT, iconv_t> decoders, encoders;
  // Runs at thread exit, as the one instance is thread_local.
  ~IconvCache() {
    for (auto& [cp, cd] : decoders) iconv_close(cd);
    for (auto& [cp, cd] : encoders) iconv_close(cd);
  }
  // The page must have an entry in iconvName, which holds for resolved pages that passed knownPage
  // and are not UTF-8. A failed open is handed back without being stored, so the next call tries
  // again.
  iconv_t get(UINT cp, bool decode) {
    auto& map = decode ? decoders : encoders;
    if (auto it = map.find(cp); it != map.end()) {
      // A strict conversion can stop halfway and leave the descriptor in a shifted state, which
      // would garble the next text.
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);
      return it->second;
    }
    const char* name = iconvName(cp);
    // Naming the byte order keeps iconv from writing or expecting a byte order mark.
    iconv_t cd = decode ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    if (cd == iconv_t(-1)) return cd;
    map.emplace(cp, cd);
    return cd;
  }
};
thread_local IconvCache iconvCache;

// Runs `cd` over the input into `out`. At a sequence that cannot be converted (or one cut off at
// the end), `replace` appends what stands for it and answers how many input bytes to pass over;
// a negative answer fails the conversion.
using Replacer = std::function<long(const char* at, size_t left, bool cutOff, std::string& out)>;

bool runIconv(iconv_t cd, const char* src, size_t n, std::string& out, const Replacer& replace) {
  // A first guess that grows on demand: 10 input bytes start with 36 bytes of room, and a full
  // buffer makes that 88. The real length is kept in produced, and the surplus is cut off at the
  // end.
  out.assign(n * 2 + 16, '\0');
  char* in = const_cast<char*>(src);
  size_t inLeft = n;
  size_t produced = 0;
  auto step = [&](bool flush) {
    char* outp = out.data() + produced;
    size_t outLeft = out.size() - produced;
    const size_t r = flush ? iconv(cd, nullptr, nullptr, &outp, &outLeft) : iconv(cd, &in, &inLeft, &outp, &outLeft);
    produced = out.size() - outLeft;
    if (r != size_t(-1)) return true;
    // iconv has already moved past what it converted, so after growing the caller just repeats the
    // step.
    if (errno == E2BIG) out.resize(out.size() * 2 + 16);
    return false;
  };
  while (inLeft > 0) {
    if (step(false) || errno == E2BIG) continue;
    std::string replacement;
    // E2BIG is dealt with above, so an error other than EILSEQ here means a sequence cut off at
    // the end of the input.
    const long skip = replace(in, inLeft, errno != EILSEQ, replacement);
    if (skip < 0) return false;
    // The maximum keeps the buffer from shrinking when the replacement already fits.
    out.resize(std::max(out.size(), produced + replacement.size()));
    std::memcpy(out.data() + produced, replacement.data(), replacement.size());
    produced += replacement.size();
    in += skip;
    inLeft -= size_t(skip);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Stateful pages may still hold output.
  while (!step(true) && errno == E2BIG) {
  }
  out.resize(produced);
  return true;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Decodes; false only when strict and the input is invalid (or the page cannot be opened).
bool decode(UINT cp, const char* src, size_t n, bool strict, std::u16string& out) {
  out.clear();
  if (cp == CP_UTF8) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(QByteArrayView(src, qsizetype(n)));
    // Without strict, Qt's own replacement characters stay in the text and the call succeeds.
    if (strict && dec.hasError()) return false;
    out.assign(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
    return true;
  }
  iconv_t cd = iconvCache.get(cp, true);
  if (cd == iconv_t(-1)) return false;
  std::string bytes;
  const bool ok = runIconv(cd, src, n, bytes, [&](const char*, size_t left, bool cutOff, std::string& rep) -> long {
    if (strict) return -1;
    rep.assign(reinterpret_cast<const char*>(&replacementChar), sizeof replacementChar);
    // An invalid byte costs one byte, so decoding resumes right behind it. A cut-off sequence
    // swallows the rest and leaves a single U+FFFD.
    return cutOff ? long(left) : 1;
  });
  if (!ok) return false;
  out.resize(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return true;
}

bool encode(UINT cp, const char16_t* src, size_t n, bool strict, const char* defaultChar, bool& usedDefault,
            std::string& out) {
  out.clear();
  // Stays false for UTF-8, where no default character is put in.
  usedDefault = false;
  if (cp == CP_UTF8) {
    QStringEncoder enc(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray b = enc.encode(QStringView(src, qsizetype(n)));
    if (strict && enc.hasError()) return false;
    out.assign(b.constData(), size_t(b.size()));
    return true;
  }
  iconv_t cd = iconvCache.get(cp, false);
  if (cd == iconv_t(-1)) return false;
  // A null or empty default character falls back to "?".
  const std::string fallback = defaultChar && *defaultChar ? std::string(defaultChar) : std::string("?");
  return runIconv(cd, reinterpret_cast<const char*>(src), n * sizeof(char16_t), out,
                  [&](const char* at, size_t left, bool cutOff, std::string& rep) -> long {
                    if (strict) return -1;
                    usedDefault = true;
                    rep = fallback;
                    if (cutOff || left < 2) return long(left);
                    char16_t unit[2] = {};
                    // Copies one or two whole UTF-16 units. With two bytes left, the second unit
                    // stays 0 and cannot pass for a low surrogate.
                    std::memcpy(unit, at, std::min<size_t>(left, 4) & ~size_t(1));
                    // A surrogate pair is one character, so it is passed over whole and gives one
                    // fallback instead of two.
                    return left >= 4 && isHighSurrogate(unit[0]) && isLowSurrogate(unit[1]) ? 4 : 2;
                  });
}

// Used by the Qt helpers, which have no way to report an unknown page: it is replaced by the ANSI
// page, 949 unless that was changed.
UINT pageOrAnsi(UINT cp) {
  const UINT resolved = ResolveCodePage(cp);
  return knownPage(resolved) ? resolved : GetACP();
}
}  // namespace

UINT GetACP() { return systemAnsiCodePage; }

UINT GetOEMCP() {
  const UINT acp = GetACP();
  // The East Asian pages serve as both; elsewhere the OEM page is the old PC one.
  return acp == 932 || acp == 936 || acp == 949 || acp == 950 ? acp : 437;
}

BOOL SetSystemAnsiCodePage(UINT codePage) {
  // A symbolic page is refused because CP_ACP resolves to this very setting, so storing one would
  // leave nothing concrete to convert with. SetDefaultCodePage can take them, as its value is
  // resolved at each use.
  if (codePage <= CP_THREAD_ACP || !knownPage(codePage)) return FALSE;
  systemAnsiCodePage = codePage;
  return TRUE;
}

UINT GetDefaultCodePage() { return defaultCodePage; }

BOOL SetDefaultCodePage(UINT codePage) {
  if (!knownPage(codePage)) return FALSE;
  defaultCodePage = codePage;
  return TRUE;
}

UINT ResolveCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_MACCP: return 10000;
    default: return codePage;
  }
}

BOOL IsValidCodePage(UINT codePage) { return codePage > CP_THREAD_ACP && knownPage(codePage); }

namespace {
// Hands a conversion result out the Windows way: the size alone for a zero-length buffer, else
// the characters, failing on a buffer that is too small.
template <class Text, class Char>
int copyResult(const Text& out, Char* dst, int dstLength) {
  // The count is returned as an int, so a longer result cannot be reported.
  if (out.size() > size_t(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Has to come before the size check, or asking for the size would fail as a buffer that is too
  // small.
  if (dstLength == 0) return int(out.size());
  if (out.size() > size_t(dstLength)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(Char));
  return int(out.size());
}
}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, WCHAR* dst, int dstLength) {
  const UINT cp = ResolveCodePage(codePage);
  if (!knownPage(cp) || !src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminating zero is converted and counted too: "abc" gives 4. With an explicit
  // length no terminator is added.
  const size_t n = srcLength == -1 ? std::strlen(src) + 1 : size_t(srcLength);
  std::u16string out;
  if (!decode(cp, src, n, (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return copyResult(out, dst, dstLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLength, char* dst, int dstLength,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  const UINT cp = ResolveCodePage(codePage);
  if (!knownPage(cp) || !src || srcLength == 0 || srcLength < -1 || dstLength < 0 || (dstLength > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (srcLength == -1) {
    while (src[n]) ++n;
    ++n;
  } else {
    n = size_t(srcLength);
  }
  std::string out;
  bool usedDefault = false;
  if (!encode(cp, src, n, (flags & WC_ERR_INVALID_CHARS) != 0, defaultChar, usedDefault, out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before the result is copied, so the caller gets it for a size query and for a buffer that
  // is too small as well.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return copyResult(out, dst, dstLength);
}

QString DecodeCodePage(UINT codePage, QByteArrayView bytes) {
  if (bytes.isEmpty()) return {};
  std::u16string out;
  // The result is not checked: without strict, decode fails only when iconv cannot open the page,
  // and out is then still empty.
  decode(pageOrAnsi(codePage), bytes.data(), size_t(bytes.size()), false, out);
  return QString::fromUtf16(out.data(), qsizetype(out.size()));
}

QByteArray EncodeCodePage(UINT codePage, QStringView text) {
  if (text.isEmpty()) return {};
  std::string out;
  bool usedDefault = false;
  encode(pageOrAnsi(codePage), text.utf16(), size_t(text.size()), false, nullptr, usedDefault, out);
  return QByteArray(out.data(), qsizetype(out.size()));
}

QString DecodeDefaultCodePage(QByteArrayView bytes) { return DecodeCodePage(GetDefaultCodePage(), bytes); }
QByteArray EncodeDefaultCodePage(QStringView text) { return EncodeCodePage(GetDefaultCodePage(), text); }

// Maps a Windows font charset to its code page; a value not listed gets the current ANSI page.
UINT CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Russian
    case 222: return 874;   // Thai
    case 238: return 1250;  // Eastern Europe
    case 255: return 437;   // OEM
    default: return GetACP();
  }
}
