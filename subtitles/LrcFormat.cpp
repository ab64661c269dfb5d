// LRC lyrics: "[mm:ss.xx]" line times, several per line, and "<mm:ss.xx>" word times.
#include <algorithm>
#include <cmath>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Word-timed copies and further line times repeat the whole line once each; beyond this much
// text they are left out.
constexpr qsizetype kMaxRepeatedText = 1 << 22;

struct TSpan {
  QString Text;
  qsizetype Position;  // in the text with every span cut out
};

// A whole "[m:s]" or "<m:s>" tag (the format says which) as milliseconds.
bool readTag(const QString& text, const QString& format, std::int64_t& ms) {
  std::int32_t minutes = 0;
  double seconds = 0;
  if (StrScanFormat(text, format, {&minutes, &seconds}) != 2) return false;
  // Decimal seconds such as 1.23 are not exact in binary: a hair added before truncating.
  const double exact = (double(minutes) * 60 + seconds) * 1000;
  ms = CheckedTime(std::trunc(exact + (exact >= 0 ? 1e-6 : -1e-6)));
  return true;
}

// A "[mm:ss.xx]" tag at `at` of a line as the scan sees it (blanks collapsed, ends trimmed),
// with text after it; at moves past the tag and the blanks behind it. Tags are read in place, so
// a line of many tags costs no more than its length.
bool readLineTag(const QString& line, qsizetype& at, std::int64_t& ms) {
  if (at >= line.size() || line[at] != u'[') return false;
  const qsizetype close = line.indexOf(u']', at);
  if (close < 0 || close + 1 >= line.size()) return false;
  if (!readTag(line.mid(at, close - at + 1), QStringLiteral("[%d:%f]"), ms)) return false;
  at = close + 1;
  while (at < line.size() && line[at].unicode() <= 0x20) ++at;
  return true;
}

}  // namespace

bool TSmiAnalysis::ConvertLRC(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  for (int i = 0; i < Src.size(); ++i) {
    const QString line = CollapseSpaces(Src[i]);
    qsizetype at = 0;
    std::int64_t first = 0;
    if (readLineTag(line, at, first)) {
      std::vector<std::int64_t> extra;
      std::int64_t more = 0;
      while (readLineTag(line, at, more)) extra.push_back(more);
      const QString rest = line.mid(at);
      // Cut every "<...>" out, remembering where each stood.
      QString text;
      std::vector<TSpan> spans;
      qsizetype from = 0;
      for (;;) {
        const qsizetype open = rest.indexOf(u'<', from);
        const qsizetype close = open < 0 ? -1 : rest.indexOf(u'>', open);
        if (close < 0) break;
        text += QStringView(rest).mid(from, open - from);
        spans.push_back({rest.mid(open, close - open + 1), text.size()});
        from = close + 1;
      }
      text += QStringView(rest).mid(from);

      Dst << SyncStartLine(first, cls) << text;
      // Each further time repeats the line: past the same bound as word-timed copies, no more.
      const qsizetype copies = std::min<qsizetype>(qsizetype(extra.size()), kMaxRepeatedText / std::max<qsizetype>(text.size(), 1));
      for (qsizetype k = 0; k < copies; ++k) Dst << SyncStartLine(extra[std::size_t(k)], cls) << text;
      if (text.size() * qsizetype(spans.size()) > kMaxRepeatedText) continue;
      for (std::size_t k = 0; k < spans.size(); ++k) {
        std::int64_t at = 0;
        if (spans[k].Position <= 0 || !readTag(spans[k].Text, QStringLiteral("<%d:%f>"), at)) continue;
        QString lit = text;
        lit.insert(k + 1 < spans.size() ? spans[k + 1].Position : lit.size(), QStringLiteral("</Font>"));
        lit.insert(spans[k].Position, QStringLiteral("<font color=Yellow>"));
        Dst << SyncStartLine(at, cls) << lit;
      }
    }
    if (GiveUp(Dst, i, 26)) break;
  }
  return !Dst.isEmpty();
}
