// The line formats with clock times: braced h:m:s, SubRip, ";Set.Time.Start", SubViewer and
// TMPlayer.
#include <QRegularExpression>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/AssConversion.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// No cue number or timing line is longer: a long line of text is not copied to find out.
constexpr qsizetype kLongestNumber = 64;
constexpr qsizetype kLongestTimingLine = 1024;

// Empty text fails the conversion and counts as no integer, as does text too long to be tried.
bool isInteger(QStringView text) {
  bool ok = false;
  if (text.size() <= kLongestNumber) static_cast<void>(text.toInt(&ok));
  return ok;
}

// The digits after a decimal point as milliseconds: ".6" and ".60" are 600, ".123" is 123.
bool fractionMs(const QString& digits, std::int64_t& ms) {
  if (digits.isEmpty()) {
    ms = 0;
    return true;
  }
  for (QChar c : digits)
    if (!c.isDigit()) return false;
  // Digits past the third are cut, not rounded: "1239" gives 123, and "05" is padded to "050" and
  // gives 50.
  ms = digits.left(3).leftJustified(3, u'0').toInt();
  return true;
}

}  // namespace

// Each line stands alone: only one that fills all seven fields becomes a block, and other lines
// are skipped. The end is taken one millisecond early, so that a cue does not overlap one starting
// at that very time.
bool TSmiAnalysis::ConvertBracedHMS(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  for (int i = 0; i < Src.size(); ++i) {
    std::int32_t h = 0, m = 0, s = 0, h2 = 0, m2 = 0, s2 = 0;
    QString text;
    if (StrScanFormat(Src[i], QStringLiteral("{%d:%d:%d}{%d:%d:%d}%s"), {&h, &m, &s, &h2, &m2, &s2, &text}) == 7) {
      text.replace(u'|', QStringLiteral("<BR>"));
      WriteSamiBlock(Dst, HmsMs(h, m, s), HmsMs(h2, m2, s2) - 1, cls, text);
    }
    if (GiveUp(Dst, i, 101)) break;
  }
  return !Dst.isEmpty();
}

// A cue's text is complete only when the next timing line or the end of the file arrives, so lines
// gather in pending and flush() writes them with the times of the timing line before them.
bool TSmiAnalysis::ConvertSubRip(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  QString pending;
  std::int64_t start = 0, end = 0;
  bool afterTiming = false, timed = false;
  const auto flush = [&] {
    ConvertAssOverrideTags(pending, false);
    WriteSamiBlock(Dst, start, end, cls, pending);
    pending.clear();
  };
  for (int i = 0; i < Src.size(); ++i) {
    const QString& line = Src[i];
    std::int32_t f[8] = {};
    QString compact;
    // Spaces are removed so that one pattern fits any spacing around the arrow. Lines without ">"
    // leave compact empty and skip both scans.
    if (line.size() <= kLongestTimingLine && line.contains(u'>')) compact = QString(line).remove(u' ');
    const bool timing =
        compact.contains(QStringView(u"-->")) &&
        (StrScanFormat(compact, QStringLiteral("%d:%d:%d,%d-->%d:%d:%d,%d"),
                       {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}) == 8 ||
         StrScanFormat(compact, QStringLiteral("%d:%d:%d.%d-->%d:%d:%d.%d"),
                       {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}) == 8);
    if (timing) {
      // Text before the first timing line belongs to no cue.
      if (timed && !pending.isEmpty()) flush();
      pending.clear();
      // The old cue has to be flushed before this, since flush() reads start and end.
      // "00:00:01,500 --> 00:00:03,000" gives 1500 and 2999.
      start = HmsMs(f[0], f[1], f[2]) + f[3];
      end = HmsMs(f[4], f[5], f[6]) + f[7] - 1;
      // Lets the very next line through even if it is a bare number: "42" right under the timing
      // is cue text, while "42" further down is taken for a cue number and dropped.
      afterTiming = true;
      timed = true;
    } else if (afterTiming || !isInteger(QStringView(line).trimmed())) {
      if (!pending.isEmpty()) pending += QStringLiteral("<br>");
      pending += line;
      afterTiming = false;
    }
    if (GiveUp(Dst, i, 101)) break;
  }
  // A file of one cue keeps it: only text that follows a timing line is written.
  if (timed && !pending.isEmpty()) flush();
  return !Dst.isEmpty();
}

// A time line gives only a start, so the text after it is held until a different time shows up and
// is then written under the previous one. Both times begin at -1, meaning none met yet.
bool TSmiAnalysis::ConvertSetTimeStart(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  std::int32_t current = -1, previous = -1;
  QString text;
  for (int i = 0; i < Src.size(); ++i) {
    const QString& line = Src[i];
    // The prefix up to "=" is 16 characters long, so a shorter line cannot hold a value.
    if (line.size() > 16) {
      std::int32_t v = 0;
      if (StrScanFormat(line, QStringLiteral(";Set.Time.Start=%d"), {&v}) == 1) current = v;
    }
    if (!line.isEmpty() && !line.startsWith(u';')) text += line;
    // A time line repeating the current value changes nothing here, and its text joins the same
    // block.
    if (current != previous) {
      if (previous >= 0) {
        Dst << SyncStartLine(previous, cls) << text;
        text.clear();
      }
      previous = current;
    }
    if (GiveUp(Dst, i, 251)) break;
  }
  // No later time line follows the last block, so it is written here.
  if (current >= 0) Dst << SyncStartLine(current, cls) << text;
  return !Dst.isEmpty();
}

// Works in two states: 0 looks for a timing line and ignores everything else, 1 gathers text until
// a blank line closes the cue.
bool TSmiAnalysis::ConvertSubViewer(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  static const QString kPatterns[] = {
      QStringLiteral("%d:%d:%d.%s,%d:%d:%d.%s"),
      QStringLiteral("%d:%d:%d.%s, %d:%d:%d.%s"),
      QStringLiteral("%d:%d:%d.%s ,%d:%d:%d.%s"),
      QStringLiteral("%d:%d:%d.%s , %d:%d:%d.%s"),
  };
  static const QRegularExpression lineBreak(QStringLiteral("\\[br\\]"), QRegularExpression::CaseInsensitiveOption);
  int state = 0;
  std::int64_t start = 0, end = 0;
  QString text;
  for (int i = 0; i < Src.size(); ++i) {
    const QString& line = Src[i];
    if (state == 0) {
      if (line.contains(u'.') && line.contains(u':')) {
        for (const QString& pattern : kPatterns) {
          std::int32_t h = 0, m = 0, s = 0, h2 = 0, m2 = 0, s2 = 0;
          QString f, f2;
          std::int64_t ms = 0, ms2 = 0;
          // The fractions are read as strings because leading zeros count: ".05" is 50 ms and ".5"
          // is 500 ms, which an integer field could not tell apart.
          if (StrScanFormat(line, pattern, {&h, &m, &s, &f, &h2, &m2, &s2, &f2}) != 8) continue;
          // The fractions are hundredths of a second.
          if (!fractionMs(f, ms) || !fractionMs(f2, ms2)) continue;
          start = HmsMs(h, m, s) + ms;
          end = HmsMs(h2, m2, s2) + ms2 - 1;
          state = 1;
          break;
        }
      }
    } else if (!QStringView(line).trimmed().isEmpty()) {
      QString piece = line;
      piece.replace(lineBreak, QStringLiteral("<BR>"));
      if (!text.isEmpty()) text += QStringLiteral("<br>");
      text += piece;
    } else {
      // Runs for a cue without text lines too; start and end still hold the times of its timing
      // line.
      WriteSamiBlock(Dst, start, end, cls, text);
      text.clear();
      state = 0;
    }
    if (GiveUp(Dst, i, 101)) break;
  }
  // Covers a last cue that no blank line closes before the loop ends.
  if (!text.isEmpty()) WriteSamiBlock(Dst, start, end, cls, text);
  return !Dst.isEmpty();
}

// The format has no end times, so each matching line yields a start line and its text, with "|"
// turned into a line break.
bool TSmiAnalysis::ConvertTMPlayer(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  const QString cls = ConverterClassName(capcls);
  for (int i = 0; i < Src.size(); ++i) {
    std::int32_t h = 0, m = 0, s = 0;
    QString text;
    if (StrScanFormat(Src[i], QStringLiteral("%d:%d:%d:%s"), {&h, &m, &s, &text}) == 4) {
      // A field above its limit becomes zero and the line is kept: 30:10:05 is read as 0:10:05.
      if (h > 24) h = 0;
      if (m > 60) m = 0;
      if (s > 1000) s = 0;
      text.replace(u'|', QStringLiteral("<BR>"));
      Dst << SyncStartLine(HmsMs(h, m, s), cls) << text;
    }
    if (GiveUp(Dst, i, 51)) break;
  }
  return !Dst.isEmpty();
}
