// MicroDVD frame lines ("{start}{end}text") and MPL2 decisecond lines ("[start][end]text").
#include <climits>
#include <cmath>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

constexpr int kLastLine = 51;
constexpr std::int32_t kUnset = INT32_MIN;

bool beginsWithBracedNumber(const QString& line) {
  const QStringView t = QStringView(line).trimmed();
  if (!t.startsWith(u'{')) return false;
  qsizetype i = 1;
  while (i < t.size() && t[i].isDigit()) ++i;
  return i > 1 && i < t.size() && t[i] == u'}';
}

// Reads "<open>%d<close><open>%d<close>%s", the end field possibly empty (then start + 60).
bool readTimedLine(const QString& line, QChar open, QChar close, std::int64_t& start, std::int64_t& end, QString& text) {
  const QString both = QStringLiteral("%1%d%2%1%d%2%s").arg(open, close);
  std::int32_t s = 0, e = kUnset;
  QString t;
  if (StrScanFormat(line, both, {&s, &e, &t}) == 3 && e != kUnset) {
    start = s, end = e, text = t;
    return true;
  }
  const QString open1 = QStringLiteral("%1%d%2%1%2%s").arg(open, close);
  s = 0;
  t.clear();
  if (StrScanFormat(line, open1, {&s, &t}) == 2) {
    start = s, end = std::int64_t(s) + 60, text = t;
    return true;
  }
  return false;
}

QString closeFlags(bool& font, bool& underline, bool& bold, bool& italic) {
  QString out;
  if (font) out += QStringLiteral("</Font>");
  if (underline) out += QStringLiteral("</U>");
  if (bold) out += QStringLiteral("</B>");
  if (italic) out += QStringLiteral("</I>");
  font = underline = bold = italic = false;
  return out;
}

// The markup of both variants as HTML tags.
QString ConvertMicroDvdMarkup(const QString& text) {
  bool italic = false, bold = false, underline = false, font = false;
  QString out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'|') {
      out += closeFlags(font, underline, bold, italic) + QStringLiteral("<BR>");
    } else if (c == u'/' && (i == 0 || text[i - 1] != u'<')) {
      if (italic) out += QStringLiteral("</I>");
      out += QStringLiteral("<I>");
      italic = true;
    } else if (c == u'{' && text.indexOf(u'}', i + 1) >= 0) {
      const qsizetype close = text.indexOf(u'}', i + 1);
      const QString tag = text.mid(i, close - i + 1);
      const QString upper = tag.toUpper();
      const QString value = upper.mid(3, upper.size() - 4);
      QString inserted;
      if (upper.startsWith(u"{Y:")) {
        const bool lasting = tag[1] == u'y';
        for (QChar letter : value) {
          bool* flag = letter == u'B' ? &bold : letter == u'I' ? &italic : letter == u'U' ? &underline : nullptr;
          if (!flag) continue;
          QString piece;
          if (*flag) piece = QStringLiteral("</") + letter + u'>';
          piece += u'<' + QString(letter) + u'>';
          inserted = piece + inserted;
          if (lasting) *flag = true;
        }
      } else if (upper.startsWith(u"{C:")) {
        QString colour = value.startsWith(u'$') ? value.mid(1) : value;
        if (colour.size() == 6) colour = colour.mid(4, 2) + colour.mid(2, 2) + colour.mid(0, 2);
        if (font) inserted = QStringLiteral("</Font>");
        inserted += QStringLiteral("<Font Color=#") + colour + u'>';
        if (tag[1] == u'c') font = true;
      }
      out += inserted;
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool TSmiAnalysis::ConvertMicroDVD(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  double rate = SubtitleFrameRate < 1 ? 25.0 : SubtitleFrameRate;
  int first = 0;
  if (!Src.isEmpty()) {
    QString rest;
    if (StrScanFormat(Src.first(), QStringLiteral("{1}{1}%s"), {&rest}) == 1 && !rest.isEmpty()) {
      qsizetype n = 0;
      while (n < rest.size() && (rest[n].isDigit() || rest[n] == u'.')) ++n;
      rate = StrToFloatDefLoose(rest.left(n), rate);
      if (rate < 1) rate = 25.0;
      first = 1;
    }
  }
  for (int i = first; i < Src.size(); ++i) {
    const QString& line = Src[i];
    std::int64_t start = 0, end = 0;
    QString text;
    if (readTimedLine(line, u'{', u'}', start, end, text)) {
      const double ms0 = std::nearbyint(double(start) * 1000.0 / rate);
      const double ms1 = std::nearbyint(double(end) * 1000.0 / rate);
      WriteSamiBlock(Dst, CheckedTime(ms0), CheckedTime(ms1), cls, ConvertMicroDvdMarkup(text));
    } else if (!beginsWithBracedNumber(line) && readTimedLine(line, u'[', u']', start, end, text)) {
      WriteSamiBlock(Dst, start * 100, end * 100, cls, ConvertMicroDvdMarkup(text));
    }
    if (GiveUp(Dst, i, kLastLine)) break;
  }
  return !Dst.isEmpty();
}
