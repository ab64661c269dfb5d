// The text formats as SAMI lines: MicroDVD and MPL2, braced h:m:s, SubRip, ";Set.Time.Start",
// SubViewer, TMPlayer, LRC, the block format and SSA/ASS with its override tags.
#include <functional>
#include "SubtitleTestSupport.h"
#include "subtitles/AssConversion.h"
#include "subtitles/ConverterSupport.h"

namespace {

using TConverter = bool (TSmiAnalysis::*)(const TTextLines&, TTextLines&, const QString&);

// Runs one converter on a fresh model. The target starts with a stale line, so a converter that
// appended without clearing would show up in every comparison. The bool result is dropped, so
// callers judge by the lines alone.
QStringList convert(TConverter fn, const QStringList& src, const QString& capcls = QString()) {
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  TTextLines dst{QStringLiteral("stale")};
  (model.*fn)(TTextLines(src), dst, capcls);
  return dst.toStringList();
}

// The lines expected for a cue with a known end: the caption, then a second SYNC at the end time
// with a single space as its text, which blanks the screen.
QStringList block(int start, int end, const QString& text, const QString& cls = QStringLiteral("KRCC")) {
  return {QStringLiteral("<SYNC Start=%1 End=%2><P Class=%3>").arg(start).arg(end).arg(cls), text,
          QStringLiteral("<SYNC Start=%1><P Class=%2>").arg(end).arg(cls), QStringLiteral(" ")};
}
// The lines expected from formats that give only a start time. There is no closing blank, so a
// caption lasts until the next one.
QStringList startLine(int start, const QString& text) {
  return {QStringLiteral("<SYNC Start=%1><P Class=KRCC>").arg(start), text};
}

TEST(MicroDvd, FrameRatesTimesAndMarkup) {
  // A first line {1}{1} is taken as the rate line whatever its text, so "Hello" gives no caption.
  // Colours are written blue first, so $0000FF turns into #FF0000. A slash opens italics that are
  // closed at the bar, unless it follows "<", where it belongs to a closing tag.
  struct Case {
    const char* name;
    QStringList src;
    QStringList want;
  } cases[] = {
      {"rate line", {"{1}{1}23.976", "{240}{264}x"}, block(10010, 11011, "x")},
      {"text rate line is lost", {"{1}{1}Hello", "{25}{50}a"}, block(1000, 2000, "a")},
      {"open end", {"{100}{}Text"}, block(4000, 6400, "Text")},
      {"MPL2 open end", {"[10][]Text"}, block(1000, 7000, "Text")},
      {"MPL2", {"[10][25]a"}, block(1000, 2500, "a")},
      {"lower y ends at the bar", {"{0}{25}{y:i}a|b"}, block(0, 1000, "<I>a</I><BR>b")},
      {"upper Y lasts", {"{0}{25}{Y:i}a|b"}, block(0, 1000, "<I>a<BR>b")},
      {"letters read last come first", {"{0}{25}{y:bi}x"}, block(0, 1000, "<I><B>x")},
      {"colour pairs reversed", {"{0}{25}{c:$0000FF}x"}, block(0, 1000, "<Font Color=#FF0000>x")},
      {"slash for italics", {"{0}{25}a/b|c"}, block(0, 1000, "a<I>b</I><BR>c")},
      {"slash after < stays", {"{0}{25}</b>x"}, block(0, 1000, "</b>x")},
      {"unknown tag removed, lone brace kept", {"{0}{25}{f:Arial}a{b"}, block(0, 1000, "a{b")},
      {"other lines skipped", {"junk", "{0}{}"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(&TSmiAnalysis::ConvertMicroDVD, c.src), c.want);
  }
}

TEST(TimedFormats, SubRipSubViewerBracedTMPlayerAndSetTimeStart) {
  // One cue is kept; a number right after a timing line is text, elsewhere it is dropped.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSubRip, {"1", "00:00:01,000 --> 00:00:02,500", "only", ""}),
            block(1000, 2499, "only<br>"));
  // The end is one millisecond before the time in the file, 2000 giving 1999, so a cue that starts
  // right there doesn't overlap. "42" follows a timing line and is kept as text, while "header",
  // "1" and "2" are dropped. The blank line after "42" leaves the trailing <br>.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSubRip,
                    {"header", "1", "00:00:01.000 --> 00:00:02.000", "42", "", "2", "00:00:03,000 --> 00:00:04,000", "{\\i1}b"}),
            block(1000, 1999, "42<br>") + block(3000, 3999, "<i>b"));
  // The fraction is read as decimals of a second: .60 is 600 ms, and .5 in the next check is 500
  // ms. Breaks written as [br] come out as <BR> and real line ends as <br>; the blank line that
  // closes the cue adds none.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSubViewer, {"[INFORMATION]", "00:00:01.60,00:00:02.00", "a[br]b", "c", ""}),
            block(1600, 1999, "a<BR>b<br>c"));
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSubViewer, {"0:00:01.00 , 0:00:02.5", "x"}), block(1000, 2499, "x"));
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertBracedHMS, {"{0:0:1}{0:0:2}a|b"}), block(1000, 1999, "a<BR>b"));
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertTMPlayer, {"25:00:10:x|y", "00:01:02:z"}),
            startLine(10000, "x<BR>y") + startLine(62000, "z"));
  // Text before the first time mark is not lost but joins the first caption, and lines are joined
  // with nothing between them. Other lines starting with a semicolon are left out.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSetTimeStart,
                    {"intro", ";Set.Time.Start=1000", "first", ";comment", ";Set.Time.Start=2500", "sec", "ond"}),
            startLine(1000, "introfirst") + startLine(2500, "second"));
  // A class name passed in replaces the default KRCC in both SYNC lines.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertSubRip, {"1", "00:00:01,000 --> 00:00:02,000", "x"}, "ENCC"),
            block(1000, 1999, "x", "ENCC"));
}

TEST(Lrc, SeveralLineTimesAndWordTimes) {
  // A line with several times is written once for each time, and the line holding only an [ar:...]
  // tag gives no caption.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertLRC, {"[ar:someone]", "[00:12.00][00:45.50]Hello"}),
            startLine(12000, "Hello") + startLine(45500, "Hello"));
  // The line appears plain at its own time, then again at each later word time with that word in
  // yellow. The first word's time equals the line's, so only 2500 adds a caption. The tag <x> is
  // no time and is removed.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertLRC, {"[00:01.00]<00:01.00>a <00:02.50>b <x>c"}),
            startLine(1000, "a b c") + startLine(2500, "a <font color=Yellow>b </Font>c"));
}

TEST(TagBlocks, TimesTextAndReferences) {
  const QStringList src{
      "/* a comment { not a block } */",
      "first {",
      "  time { start: 5s; stop: 8s; }",
      "  @ { Hello\\nWorld[note] {x} }",
      "}",
      "second {",
      "  time { start: +1s; stop: +2s; }",
      "  @ {\"Quoted: yes\"}",
      "}",
  };
  // Relative times build on the block before: the start is 5000 + 1000 = 6000, but the stop is
  // 8000 + 2000 = 10000, counted from the earlier stop. In the text "\n" becomes a CR, the
  // bracketed note goes and inner braces turn into spaces. Quotes keep the colon from being read
  // as syntax.
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertTagBlocks, src, "KRCC"),
            (QStringList{"<Sync Start=5000 End=8000><P class=KRCC>", " Hello\rWorld x ", "<Sync Start=6000 End=10000><P class=KRCC>",
                         "Quoted: yes"}));
  // The first block has times but no text, so it gives no caption itself. The second names it
  // after the colon and takes over its times, 1500 to 3000.
  const QStringList refs{"#def { time { start: 1.500; stop: 3s; } }", "use: def { @ {R} }"};
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertTagBlocks, refs, "X"),
            (QStringList{"<Sync Start=1500 End=3000><P class=X>", "R"}));
  // Blocks no conversion reads are let go as they close (a file of empty braces holds nothing),
  // yet they count as blocks met: the file is not given up on, and a real block after them
  // still converts.
  QStringList late(150, QStringLiteral("{ } { { x { } } }"));
  // The 150 lines before this block are more than the 101 lines without any block that the
  // converter puts up with, so only counting the closed blocks keeps it going.
  late << "last { time { start: 2s; stop: 3s; } @ {late} }";
  EXPECT_EQ(convert(&TSmiAnalysis::ConvertTagBlocks, late, "X"), (QStringList{"<Sync Start=2000 End=3000><P class=X>", "late"}));
  struct Time {
    const char* value;
    std::int64_t base, want;
  } times[] = {{"1.250", 0, 1250}, {"2s", 0, 2000}, {"1500", 0, 1500}, {"1:30", 0, 60030},
               {"+2s", 8000, 10000}, {"-1s", 5000, 4000}, {"3m", 0, 180000}, {"1h", 0, 3600000},
               // Times past any file are held at 2^52 ms, without overflowing on the way.
               {"99999999999999999999h", 0, std::int64_t(1) << 52}, {"99999999999999999:5.5", 0, std::int64_t(1) << 52}};
  // A decimal point means seconds, a bare number milliseconds, and this holds after a colon too:
  // "1:30" is 60000 + 30 = 60030. A sign adds to or takes from the base, 8000 + 2000 or 5000 -
  // 1000; without one the base is 0 in these cases.
  for (const Time& t : times) EXPECT_EQ(ParseTagTime(QString::fromLatin1(t.value), t.base), t.want) << t.value;
}

// Each converter stops looking after a set number of lines without a subtitle. This pins the exact
// limits, so changing one in a converter means changing the table as well.
TEST(Converters, GiveUpWhenTheFirstLinesYieldNothing) {
  struct Case {
    const char* name;
    TConverter fn;
    std::function<QStringList(int)> file;  // the subtitle's first line at that index
    // The highest index at which the first subtitle is still found. For MicroDVD 51 junk lines may
    // come before it, while 52 make the result empty.
    int lastGood;
  };
  // Puts n lines of junk before the subtitle, so its first line has index n. SubRip gets "7" as
  // junk, which looks like a cue number and is no timing line.
  const auto after = [](int n, const char* junk, QStringList tail) {
    QStringList lines;
    for (int i = 0; i < n; ++i) lines << QString::fromLatin1(junk);
    return lines + tail;
  };
  const Case cases[] = {
      {"MicroDVD", &TSmiAnalysis::ConvertMicroDVD, [&](int n) { return after(n, "junk", {"{25}{50}x"}); }, 51},
      {"braced", &TSmiAnalysis::ConvertBracedHMS, [&](int n) { return after(n, "junk", {"{0:0:1}{0:0:2}x"}); }, 101},
      {"SubRip", &TSmiAnalysis::ConvertSubRip, [&](int n) { return after(n, "7", {"00:00:01,000 --> 00:00:02,000", "x"}); }, 100},
      {"Set.Time.Start", &TSmiAnalysis::ConvertSetTimeStart, [&](int n) { return after(n, "junk", {";Set.Time.Start=100"}); }, 251},
      {"SubViewer", &TSmiAnalysis::ConvertSubViewer, [&](int n) { return after(n, "junk", {"0:00:01.00,0:00:02.00", "x", ""}); }, 100},
      {"TMPlayer", &TSmiAnalysis::ConvertTMPlayer, [&](int n) { return after(n, "junk", {"0:00:01:x"}); }, 51},
      {"LRC", &TSmiAnalysis::ConvertLRC, [&](int n) { return after(n, "junk", {"[00:01.00]x"}); }, 26},
      {"blocks", &TSmiAnalysis::ConvertTagBlocks, [&](int n) { return after(n, "junk", {"a { @ {x} }"}); }, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(convert(c.fn, c.file(c.lastGood)).isEmpty());
    // One more line of junk and nothing is converted. Together with the check above this fixes the
    // limit from both sides.
    EXPECT_TRUE(convert(c.fn, c.file(c.lastGood + 1)).isEmpty());
  }
}

// The conversion works in place. Strip-only mode removes the tags but still turns \N and \n into
// <br>. Only the first tag in a block counts, so {\b1\i1} gives bold alone, and colours are turned
// from blue first to red first. Text with an unclosed brace, or with a "}" ahead of the first "{",
// stays as it is.
TEST(AssOverrideTags, HtmlAndStripOnly) {
  struct Case {
    const char16_t* in;
    const char16_t* html;
    const char16_t* strip;
  } cases[] = {
      {u"{\\b1}Bold{\\b0} text", u"<b>Bold</b> text", u"Bold text"},
      {u"{\\c&H0000FF&}Red", u"<font color=#FF0000>Red", u"Red"},
      {u"{\\1c&H00FF00&}G", u"<font color=#00FF00>G", u"G"},
      {u"{\\b1\\i1}x", u"<b>x", u"x"},
      {u"{\\fnArial}x", u"<font face=Arial>x", u"x"},
      {u"a\\Nb", u"a<br>b", u"a<br>b"},
      {u"a\\nb", u"a<br>b", u"a<br>b"},
      {u"a\\hb", u"ab", u"ab"},
      {u"a}{\\b1}b", u"a}{\\b1}b", u"a}{\\b1}b"},
      {u"{\\c&HZZ&}x{\\pos(1,2)}y", u"xy", u"xy"},
      {u"open { never closed", u"open { never closed", u"open { never closed"},
      {u"\\{\\b1}h", u"\\<b>h", u"", },
  };
  for (const Case& c : cases) {
    QString html = QString::fromUtf16(c.in), strip = html;
    ConvertAssOverrideTags(html, false);
    ConvertAssOverrideTags(strip, true);
    EXPECT_EQ(html, QString::fromUtf16(c.html)) << QString::fromUtf16(c.in).toStdString();
    // An empty strip text marks the one case whose stripped result is checked separately below the
    // loop.
    if (*c.strip) {
      EXPECT_EQ(strip, QString::fromUtf16(c.strip)) << QString::fromUtf16(c.in).toStdString();
    }
  }
  QString joined = QStringLiteral("\\{\\b1}h");  // removing the block joins "\" and "h" into "\h"
  ConvertAssOverrideTags(joined, true);
  // Nothing is left because the joined "\h" is then removed as well, as it is from "a\hb" in the
  // table. So the blocks must go before that step.
  EXPECT_EQ(joined, QString());
}

TEST(AssScripts, LayoutsDuplicatesStylesAndEmbeddedSamples) {
  const QString style = QStringLiteral(
      "Style: Default,Arial,20.5,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1.5,0.5,2,10,10,10,1");
  // The text is the last field and has a comma of its own, so the line may only be split up to
  // that field.
  const QString hi = QStringLiteral("Dialogue: 0,0:00:01.00,0:00:03.50,Default,,0,0,0,,Hi, there");
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  TTextLines dst;
  // The same dialogue line twice gives one caption, but equal text at another time is kept. As in
  // SubRip, ends are one millisecond early: 3500 becomes 3499.
  EXPECT_TRUE(model.LoadAssStyle({"[V4+ Styles]", style, "[Events]", hi, hi,
                                  "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,{\\i1}Hi, there"},
                                 dst, QString(), -1));
  EXPECT_EQ(dst.toStringList(), block(1000, 3499, "Hi, there") + block(5000, 5999, "<i>Hi, there"));

  // A dialogue line is enough without any section header. "Marked=0" in the first field is the
  // older SSA layout, and its effect field must not end up in the text. The target is reused, so
  // each call has to replace the lines of the last.
  EXPECT_TRUE(model.LoadAssStyle({"Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,NTP,0000,0000,0000,!Effect,SSA text"},
                                 dst, QStringLiteral("ENCC"), -1));
  EXPECT_EQ(dst.toStringList(), block(1000, 1999, "SSA text", "ENCC"));

  // An embedded sample gives its times directly in milliseconds, and its end is kept at 2500
  // instead of being moved back by one.
  EXPECT_TRUE(model.LoadAssStyle({"Embded:1000,2500,0,0,Default,,0,0,0,,x{\\b1}y"}, dst, QString(), 1));
  EXPECT_EQ(dst.toStringList(), block(1000, 2500, "x<b>y"));

  // A malformed style line fails the whole script, even though the dialogue behind it is good.
  EXPECT_FALSE(model.LoadAssStyle({"Style: broken,line", hi}, dst, QString(), -1));
  QStringList undetectable;
  // Twelve dialogue lines with no recognisable layout are enough to give up, so the good line
  // after them is never used.
  for (int i = 0; i < 12; ++i) undetectable << QStringLiteral("Dialogue: nonsense");
  EXPECT_FALSE(model.LoadAssStyle(TTextLines(undetectable + QStringList{hi}), dst, QString(), -1));
}

// Stands in for a real drawing surface and notes each call as text@left:colour, so that the
// splitting into runs can be compared as strings.
class TRecordingCanvas : public TCaptionLineCanvas {
 public:
  TColor FontColor() const override { return FColor; }
  void SetFontColor(TColor color) override { FColor = color; }
  void DrawText(const QRect& rect, const QString& text) override { Runs << QStringLiteral("%1@%2:%3").arg(text).arg(rect.left()).arg(FColor); }
  // A fixed width of 10 for each character lets the left edges below be worked out by hand.
  int TextWidth(const QString& text) override { return int(text.size()) * 10; }
  TColor FColor = 7;
  QStringList Runs;
};

TEST(StyledCaptionLine, RunsOfOneColour) {
  TCaptionStyle red, none;
  red.FontColor = 255;
  // This value means the style has no colour of its own, so the canvas's colour is used, 7 here.
  none.FontColor = CaptionColorNone;
  TRecordingCanvas canvas;
  EXPECT_TRUE(DrawStyledCaptionLine(canvas, QRect(5, 0, 100, 20), QStringLiteral("abcd"), {&red, &red, &none, &red}));
  // Neighbours of equal colour are drawn in one call, and each run starts where the last ended:
  // "ab" at 5, "c" at 5 + 20 = 25 and "d" at 25 + 10 = 35.
  EXPECT_EQ(canvas.Runs, (QStringList{"ab@5:255", "c@25:7", "d@35:255"}));
  // The canvas gets its own colour back, so later drawing isn't tinted by the last run.
  EXPECT_EQ(canvas.FColor, 7);
  // One style for three characters is refused, since each character needs its own.
  EXPECT_FALSE(DrawStyledCaptionLine(canvas, QRect(), QStringLiteral("abc"), {&red}));
}

}  // namespace
