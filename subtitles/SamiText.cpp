/*
 * Turns the loosely written values of SAMI markup into numbers and colours, and tells which
 * characters a caption face covers. The readers report no errors: an unreadable number or time
 * field counts as 0, and an unreadable colour gives CaptionColorNone. Numbers are held near a
 * fixed bound so that the later scaling stays within 64 bits. The face test rests on the name of
 * the face alone and does not open the font.
 */
#include "subtitles/SamiText.h"
#include <QHash>
#include <QLocale>
#include "platform/win32/CodePage.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Small enough for the arithmetic that follows: 2^53 times 1000 is about 9.007e18, still below the
// 64-bit limit of about 9.223e18.
constexpr std::int64_t kSaturate = std::int64_t(1) << 53;

struct TColourName {
  const char16_t* Name;
  const char16_t* Hex;
};
constexpr TColourName kColourNames[] = {
#include "subtitles/SamiColourNames.inc"
};

// Built at the first call and kept. ParseSamiColor looks names up in lower case, so a table name
// has to be in lower case to be found.
const QHash<QString, QString>& colourTable() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const TColourName& c : kColourNames) t.insert(QString::fromUtf16(c.Name), QString::fromUtf16(c.Hex));
    return t;
  }();
  return table;
}

// Gives -1 when nothing is left at from or the text is not hexadecimal. A single last digit is
// read by itself: "F" gives 15.
int hexPair(const QString& text, qsizetype from) {
  const QString pair = text.mid(from, 2);
  if (pair.isEmpty()) return -1;
  bool ok = false;
  const int v = pair.toInt(&ok, 16);
  return ok && v >= 0 ? v : -1;
}

const QString kKoreanFaces[] = {
    QStringLiteral("굴림"), QStringLiteral("굴림체"), QStringLiteral("바탕"), QStringLiteral("바탕체"), QStringLiteral("궁서"),
    QStringLiteral("궁서체"), QStringLiteral("돋움"), QStringLiteral("돋움체"), QStringLiteral("새굴림"),
};

}  // namespace

// "-12px" gives -12 and "a5" gives 5, as other characters are passed over until the value is no
// longer zero.
std::int64_t ReadSamiWholeNumber(const QString& text) {
  std::int64_t value = 0;
  bool negative = false;
  for (QChar c : text.trimmed()) {
    if (c >= u'0' && c <= u'9') {
      if (value < kSaturate) value = value * 10 + (c.unicode() - u'0');
    } else if (value != 0) {
      break;
    } else if (c == u'-') {
      negative = !negative;
    }
  }
  return negative ? -value : value;
}

// "0:01:02.5" gives 0 * 60 + 1 = 1 minute, then 1 * 60 + 2.5 = 62.5 seconds, cut to 62 and
// returned as 62000. "1:30" stays an unscaled 90.
std::int64_t ReadSamiClockTime(const QString& text) {
  QString t = text;
  t.replace(u'"', u' ').replace(u'/', u' ');
  const QStringList fields = t.trimmed().split(u':');
  const auto whole = [](const QString& f) {
    bool ok = false;
    const qlonglong v = f.trimmed().toLongLong(&ok);
    return ok ? std::clamp<qlonglong>(v, -kSaturate, kSaturate) : 0;
  };
  std::int64_t v = whole(fields.value(0));
  if (fields.size() >= 2) v = v * 60 + whole(fields[1]);
  if (fields.size() >= 3) {
    bool ok = false;
    double third = fields[2].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(third) || std::abs(third) > double(kSaturate)) third = 0;
    const double seconds = std::clamp(double(v) * 60 + third, -double(kSaturate), double(kSaturate));
    v = std::int64_t(seconds) * 1000;
  }
  return v;
}

TColor ParseSamiColor(const QString& value) {
  QString v = value.toLower();
  const auto named = colourTable().constFind(v);
  if (named != colourTable().constEnd()) v = named.value();
  qsizetype skip = 0;
  while (skip < v.size() && (v[skip] == u'#' || v[skip] == u'$' || v[skip] == u'&')) ++skip;
  v = v.mid(skip);
  int r = hexPair(v, 0), g = hexPair(v, 2), b = hexPair(v, 4);
  // One readable pair is enough; missing ones become 0. "#FF8000" gives 255 + 128 * 256 + 0 =
  // 33023, which is 0x0080FF with red in the low byte.
  if (r < 0 && g < 0 && b < 0) return CaptionColorNone;
  r = std::max(r, 0);
  g = std::max(g, 0);
  b = std::max(b, 0);
  return TColor(r + g * 256 + b * 65536);
}

bool FaceCoverageApplies() {
  const UINT page = GetDefaultCodePage();
  if (page == 949) return true;
  // Windows uses the values 0 to 3 as placeholders such as CP_ACP, not as real pages, so the
  // system language decides for them.
  return page <= 3 && QLocale::system().language() == QLocale::Korean;
}

bool FaceShowsChar(const QString& face, QChar c) {
  const char16_t u = c.unicode();
  // Hangul and ASCII pass for any face, even an empty name. For the rest, the listed Korean faces
  // pass, other names with non-ASCII letters fail, and purely ASCII names pass.
  if ((u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x3131 && u <= 0x327F) || u < 0x80) return true;
  if (face.isEmpty()) return false;
  for (const QString& k : kKoreanFaces)
    if (face == k) return true;
  for (QChar f : face)
    if (f.unicode() >= 0x80) return false;
  return true;
}
