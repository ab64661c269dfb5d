// SSA and ASS scripts, whole files or single "Embded:" samples of a stream, as SAMI lines.
#include "subtitles/AssConversion.h"
#include <cmath>
#include "foundation/utils/ZuvUtils.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// Takes the inside of one "{...}" block. Each test looks at its start, so "\b1\i1" gives just
// "<b>", and an override not known here gives an empty string, which makes the block vanish.
QString overrideTag(const QString& content) {
  static const std::pair<QStringView, QStringView> simple[] = {
      {u"\\b0", u"</b>"}, {u"\\b1", u"<b>"}, {u"\\i0", u"</i>"}, {u"\\i1", u"<i>"}, {u"\\u0", u"</u>"}, {u"\\u1", u"<u>"},
  };
  for (const auto& [prefix, tag] : simple)
    if (content.startsWith(prefix)) return tag.toString();
  // Takes the rest of the block as the face: "\fnArial" becomes "<font face=Arial>".
  if (content.startsWith(u"\\fn")) return QStringLiteral("<font face=") + content.mid(3) + u'>';
  static const QStringView colours[] = {u"\\c", u"\\1c", u"\\2c", u"\\3c", u"\\4c"};
  for (QStringView prefix : colours) {
    if (!content.startsWith(prefix)) continue;
    QString value = content;
    const qsizetype amp = value.indexOf(u'&');
    if (amp >= 0) {
      // Drops everything through the "&" and the letter after it, then cuts at the closing "&":
      // "\c&H0000FF&" leaves "0000FF".
      value.remove(0, amp + 2);
      const qsizetype next = value.indexOf(u'&');
      if (next >= 0) value.truncate(next);
    }
    bool ok = false;
    unsigned v = value.toUInt(&ok, 16);
    // An unreadable value shares the path of the value 1, which yields no tag.
    if (!ok) v = 1;
    if (v == 1) return QString();
    // The script stores blue, green, red from the high byte down, so the low byte is printed
    // first: 0000FF becomes #FF0000.
    return QString::asprintf("<font color=#%02X%02X%02X>", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  }
  return QString();
}

bool numericField(const QString& field) {
  const QString t = field.trimmed();
  // An empty field passes as a number.
  if (t.isEmpty()) return true;
  bool ok = false;
  t.toDouble(&ok);
  return ok;
}

// A style line of either known layout. Sizes, outlines and shadows may be fractional.
bool validStyleLine(const QString& line) {
  // The first 6 characters are "Style:". The field count picks the layout, and the lists name the
  // indexes that must be numeric; names and colours are left unchecked.
  const QStringList fields = line.mid(6).split(u',');
  std::vector<int> numeric;
  if (fields.size() == 23) {
    numeric = {2, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22};
  } else if (fields.size() == 18) {
    numeric = {2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  } else {
    return false;
  }
  for (int k : numeric)
    if (!numericField(fields[k])) return false;
  return true;
}

// Works in double so large hours cannot overflow an int, and rounds because the seconds are
// fractional: 1:02:03.45 gives 3723450. CheckedTime throws beyond 32 bits, which ends the
// conversion.
std::int64_t roundedMs(std::int32_t h, std::int32_t m, double s) {
  const double ms = std::nearbyint((double(h) * 3600 + double(m) * 60 + s) * 1000);
  return CheckedTime(ms);
}

}  // namespace

// The text is built left to right in one pass. Each step of the rules works on the first
// occurrence, and a removal can only make a new "\h", "\n" or "\N" where it joins the text, so
// every piece is appended through that join test.
void ConvertAssOverrideTags(QString& Text, bool StripOnly) {
  if (!Text.contains(u'\\') && !Text.contains(u'{')) return;
  QString out;
  out.reserve(Text.size());
  const auto append = [&out](QStringView piece) {
    qsizetype i = 0;
    // A loop, because dropping one backslash can uncover another: with two at the end of out, the
    // piece "hn" removes the first and turns the second into "<br>".
    while (i < piece.size() && out.endsWith(u'\\')) {
      const QChar c = piece[i];
      if (c == u'h') out.chop(1);
      else if (c == u'n' || c == u'N') out.replace(out.size() - 1, 1, QStringLiteral("<br>"));
      else break;
      ++i;
    }
    out += piece.mid(i);
  };
  // "\h" first, everywhere (a removal can join a new one), then the line breaks.
  for (QChar c : std::as_const(Text)) {
    // Testing against the output, not the input, also catches pairs that a removal creates: two
    // backslashes followed by "hh" vanish entirely.
    if (c == u'h' && out.endsWith(u'\\')) out.chop(1);
    else out += c;
  }
  Text = std::move(out);
  out = QString();
  out.reserve(Text.size());
  Text.replace(QStringLiteral("\\n"), QStringLiteral("<br>"));
  Text.replace(QStringLiteral("\\N"), QStringLiteral("<br>"));
  QString rest = std::move(Text);
  qsizetype pos = 0;
  for (;;) {
    const qsizetype a = rest.indexOf(u'{', pos), b = rest.indexOf(u'}', pos);
    // A missing brace, or a "}" ahead of the next "{", ends the search, and the remainder stays as
    // text.
    if (a < 0 || b < 0 || a >= b) break;
    append(QStringView(rest).mid(pos, a - pos));
    const QString tag = StripOnly ? QString() : overrideTag(rest.mid(a + 1, b - a - 1));
    if (tag.contains(u'{')) {
      // A face name with a brace in it is part of the text the next block is looked for in.
      rest = tag + rest.mid(b + 1);
      // The text before the block is already in out, so the search restarts on the shortened rest.
      // Each round uses up one "}", so the loop ends.
      pos = 0;
      continue;
    }
    out += tag;
    pos = b + 1;
  }
  append(QStringView(rest).mid(pos));
  Text = std::move(out);
}

bool TSmiAnalysis::LoadAssStyle(const TTextLines& Src, TTextLines& Dst, const QString& capcls, int asstype) {
  Dst.clear();
  // -1 means the layout is still open; the first line that scans in full settles it as 2 or 1, and
  // later lines are scanned only that way.
  int state = asstype;
  std::int64_t lastStart = -1000, lastEnd = -1000;
  QString lastText;
  int dialogues = 0;
  std::int32_t layer = 0, h = 0, m = 0, h2 = 0, m2 = 0, ml = 0, mr = 0, mv = 0, es = 0, ee = 0;
  double s = 0, s2 = 0;
  QString marked, style, name, effect, text, f[10];
  for (const QString& line : Src) {
    // A malformed style line ends the reading, but captions written before it are kept.
    if (line.startsWith(u"Style:") && !validStyleLine(line)) break;
    const bool dialogue = line.contains(QStringView(u"Dialogue:"));
    if (!dialogue && !line.contains(QStringView(u"Embded:"))) continue;
    text.clear();
    std::int64_t start = 0, end = 0;
    if (dialogue) {
      if ((state == -1 || state == 2) &&
          StrScanFormat(line, QStringLiteral("Dialogue:%s=%d,%d:%d:%f,%d:%d:%f,%s,%s,%d,%d,%d,%s,%s"),
                        {&marked, &layer, &h, &m, &s, &h2, &m2, &s2, &style, &name, &ml, &mr, &mv, &effect, &text}) >= 15)
        state = 2;
      if ((state == -1 || state == 1) &&
          StrScanFormat(line, QStringLiteral("Dialogue:%d,%d:%d:%f,%d:%d:%f,%s,%s,%d,%d,%d,%s,%s"),
                        {&layer, &h, &m, &s, &h2, &m2, &s2, &style, &name, &ml, &mr, &mv, &effect, &text}) >= 14)
        state = 1;
      start = roundedMs(h, m, s);
      // The end is one millisecond early, so 5.00 s gives 4999 and the next caption can start at
      // 5000.
      end = roundedMs(h2, m2, s2) - 1;
    } else {
      if ((state == -1 || state == 2) &&
          StrScanFormat(line, QStringLiteral("Embded:%d,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s"),
                        {&es, &ee, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &text}) >= 12)
        state = 2;
      if ((state == -1 || state == 1) &&
          StrScanFormat(line, QStringLiteral("Embded:%d,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s"),
                        {&es, &ee, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &text}) >= 11)
        state = 1;
      // Samples carry whole numbers that are used directly as milliseconds.
      start = es;
      end = ee;
    }
    ++dialogues;
    if (state == -1) {
      // Gives up at the tenth caption line if none has matched a layout.
      if (dialogues >= 10) break;
      continue;
    }
    QString plain = text;
    ConvertAssOverrideTags(plain, true);
    // Compares the text without tags, so a line repeated at the same times with other overrides is
    // written once: "{\b1}Hi" followed by "Hi" gives one caption. Only the last one written is
    // compared.
    if (start == lastStart && end == lastEnd && plain == lastText) continue;
    ConvertAssOverrideTags(text, false);
    WriteSamiBlock(Dst, start, end, ConverterClassName(capcls), text);
    lastStart = start;
    lastEnd = end;
    lastText = plain;
  }
  return !Dst.isEmpty();
}

bool DrawStyledCaptionLine(TCaptionLineCanvas& Canvas, QRect Rect, const QString& Text, const TCaptionStyleList& Styles) {
  if (Styles.size() < std::size_t(Text.size())) return false;
  const TColor remembered = Canvas.FontColor();
  qsizetype at = 0;
  while (at < Text.size()) {
    const TColor colour = Styles[std::size_t(at)]->FontColor;
    qsizetype run = 0;
    while (std::size_t(at + run) < Styles.size() && Styles[std::size_t(at + run)]->FontColor == colour) ++run;
    // There may be more styles than characters, so the run is cut to the text.
    run = std::min(run, Text.size() - at);
    if (run < 1) break;
    // CaptionColorNone stands for the colour the canvas had on entry.
    Canvas.SetFontColor(colour == CaptionColorNone ? remembered : colour);
    const QString piece = Text.mid(at, run);
    Canvas.DrawText(Rect, piece);
    // Only the left edge moves, so each piece gets the room its predecessors left.
    Rect.setLeft(Rect.left() + Canvas.TextWidth(piece));
    at += run;
  }
  Canvas.SetFontColor(remembered);
  return true;
}
