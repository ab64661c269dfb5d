// LRC lyrics: "[mm:ss.xx]" line times, several per line, and "<mm:ss.xx>" word times.
#include <cmath>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Word-timed copies repeat the whole line once per word; beyond this much text they are left out.
constexpr qsizetype kMaxWordTimedText = 1 << 24;

struct TSpan {
  QString Text;
  qsizetype Position;  // in the text with every span cut out
};

bool readTag(const QString& text, const QString& format, std::int64_t& ms, QString* rest) {
  std::int32_t minutes = 0;
  double seconds = 0;
  QString tail;
  const int want = rest ? 3 : 2;
  const int got = rest ? StrScanFormat(text, format, {&minutes, &seconds, &tail}) : StrScanFormat(text, format, {&minutes, &seconds});
  if (got != want) return false;
  // Decimal seconds such as 1.23 are not exact in binary: a hair added before truncating.
  const double exact = (double(minutes) * 60 + seconds) * 1000;
  ms = CheckedTime(std::trunc(exact + (exact >= 0 ? 1e-6 : -1e-6)));
  if (rest) *rest = tail;
  return true;
}

}  // namespace

bool TSmiAnalysis::ConvertLRC(const QStringList& Src, QStringList& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  const QString lineTag = QStringLiteral("[%d:%f]%s");
  for (int i = 0; i < Src.size(); ++i) {
    std::int64_t first = 0;
    QString rest;
    if (readTag(Src[i], lineTag, first, &rest)) {
      std::vector<std::int64_t> extra;
      std::int64_t more = 0;
      QString tail;
      while (readTag(rest, lineTag, more, &tail)) {
        extra.push_back(more);
        rest = tail;
      }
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
      for (std::int64_t t : extra) Dst << SyncStartLine(t, cls) << text;
      if (text.size() * qsizetype(spans.size()) > kMaxWordTimedText) continue;
      for (std::size_t k = 0; k < spans.size(); ++k) {
        std::int64_t at = 0;
        if (spans[k].Position <= 0 || !readTag(spans[k].Text, QStringLiteral("<%d:%f>"), at, nullptr)) continue;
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
