// Every text format read here against the ffmpeg tool reading the same file: starts equal,
// ends as each format's converter writes them, texts equal once markup is stripped.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <set>
#include "SubtitleTestSupport.h"

namespace {

// Runs each subtitle file through two readers and compares what they return. ourCues loads it into
// a new model, ffmpegCues has the ffmpeg tool rewrite it as SubRip and parses that, and both end
// in lists of TCue that expectSame walks index by index. The fixture builds its files in a
// temporary directory from one fixed table of 40 cues, so a mismatch repeats from run to run.
// Times are in milliseconds throughout, and without ffmpeg on the search path the tests are
// skipped.
struct TCue {
  std::int64_t Start, End;
  QString Text;  // lines joined with "\n", no markup
};

QString stripMarkup(QString text) {
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  text.remove(tag);
  return text.trimmed();
}

// Splits at colons and the comma, so "00:01:02,500" becomes ((0 * 60 + 1) * 60 + 2) * 1000 + 500 =
// 62500. A missing part counts as 0.
std::int64_t srtTime(const QString& t) {
  const QStringList p = t.trimmed().split(QRegularExpression(QStringLiteral("[:,]")));
  return ((p.value(0).toLongLong() * 60 + p.value(1).toLongLong()) * 60 + p.value(2).toLongLong()) * 1000 + p.value(3).toLongLong();
}

// ffmpeg's own reading, written out as SubRip.
std::vector<TCue> ffmpegCues(const QStringList& inputArgs) {
  QProcess ffmpeg;
  // The input arguments come before the output's "-f srt", so a "-f" among them names the input
  // format. The final "-" sends the result to standard output, where it is read below.
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-nostdin"} + inputArgs + QStringList{"-f", "srt", "-"});
  EXPECT_TRUE(ffmpeg.waitForFinished(60000));
  std::vector<TCue> cues;
  // Carriage returns go first, since the split into cues relies on blank lines being exactly two
  // line feeds.
  const QStringList blocks = QString::fromUtf8(ffmpeg.readAllStandardOutput()).replace(QStringLiteral("\r"), QString())
                                 .split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
  for (const QString& b : blocks) {
    const QStringList lines = b.split(u'\n');
    // A cue needs its number, its times and at least one row of text. Shorter blocks are passed
    // over, as ourCues passes over blank entries.
    if (lines.size() < 3 || !lines[1].contains(QStringLiteral("-->"))) continue;
    const QStringList times = lines[1].split(QStringLiteral("-->"));
    QStringList text;
    for (int i = 2; i < lines.size(); ++i) text << stripMarkup(lines[i]);
    cues.push_back({srtTime(times[0]), srtTime(times[1]), text.join(u'\n')});
  }
  return cues;
}

std::vector<TCue> ourCues(const QString& file, int cls = 0) {
  TModelFixture f;
  EXPECT_TRUE(f.Model->LoadSmiFile(file, true, 0, true, false, true)) << file.toStdString();
  std::vector<TCue> cues;
  if (cls >= f.Model->ClassCount()) return cues;
  for (const TEntry& e : f.Entries(cls)) {
    QString text = e.Text;
    text.replace(QChar(13), u'\n');
    // Blank entries only clear the screen and have no cue on the other side. Start 1000 with
    // Duration 800 ends at 1800; a Duration of 0 or less means no known end and gives -1, which
    // suits only comparisons with TEnds::None.
    if (!text.trimmed().isEmpty()) cues.push_back({e.Start, e.Duration > 0 ? e.Start + e.Duration : -1, text.trimmed()});
  }
  return cues;
}

// How our ends relate to ffmpeg's: equal, 1 ms earlier (1799 against 1800), or not compared, as
// for formats whose lines carry only a start.
enum class TEnds { Exact, MinusOne, None };

// A cue written to start where a clearing line ends the one before shares its time with that
// line, and two syncs at one time are read 1 ms apart: those starts are one later.
void expectSame(const std::vector<TCue>& ours, const std::vector<TCue>& theirs, TEnds ends,
                const std::set<std::int64_t>& sharedStarts = {}) {
  // Keeps the loop from indexing past the shorter list. It leaves only this helper, so the calling
  // test goes on to its next format.
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ours[i].Start, theirs[i].Start + (sharedStarts.count(theirs[i].Start) ? 1 : 0));
    EXPECT_EQ(ours[i].Text, theirs[i].Text);
    if (ends != TEnds::None) {
      EXPECT_EQ(ours[i].End, theirs[i].End - (ends == TEnds::MinusOne ? 1 : 0));
    }
  }
}

class FfmpegOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) GTEST_SKIP() << "no ffmpeg";
  }
  QString write(const QString& name, const QString& text) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }
  QString ffmpegWrites(const QString& from, const QString& name) {
    const QString out = FDir.filePath(name);
    // ffmpeg picks the output format from the extension of the name, so the extension passed in
    // decides which converter runs.
    EXPECT_EQ(QProcess::execute(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-nostdin", "-y", "-i", from, out}), 0);
    return out;
  }
  // 40 cues, starts on whole frames at 25 fps (multiples of 40 ms), some two-line, some styled.
  struct TSource {
    int Start, End;
    QStringList Lines;
  };
  std::vector<TSource> cues(bool singleLine = false) const {
    std::vector<TSource> out;
    for (int i = 0; i < 40; ++i) {
      // Starts lie 1800 or 2800 ms apart and cues last 800 to 1800 ms, so none overlap, though
      // some touch. All times are multiples of 200 ms, which frames of 40 ms, tenths and
      // hundredths of a second hold without rounding.
      const int start = 1000 + i * 2400 + (i * 7 % 5) * 200;
      const int end = start + 800 + (i * 13 % 6) * 200;
      QStringList lines{QStringLiteral("Cue %1, with a comma").arg(i)};
      if (!singleLine && i % 3 == 1) lines << QStringLiteral("second row %1").arg(i);
      if (i % 4 == 2) lines[0] = QStringLiteral("자막 %1 번째").arg(i);
      out.push_back({start, end, lines});
    }
    return out;
  }
  std::set<std::int64_t> startsAtAnEnd() const {
    std::set<std::int64_t> ends, shared;
    for (const TSource& c : cues()) {
      // Looks up the start before adding the cue's own end; as the cues are in time order, earlier
      // ends are already there. Cue 17 runs from 42600 to 44400, where cue 18 starts, and cue 29
      // ends at 73000, where cue 30 starts, so the result is {44400, 73000}.
      if (ends.count(c.Start)) shared.insert(c.Start);
      ends.insert(c.End);
    }
    return shared;
  }
  static QString hms(int ms, QChar sep) {
    return QStringLiteral("%1:%2:%3%4%5").arg(ms / 3600000, 2, 10, QChar(u'0')).arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
        .arg(ms / 1000 % 60, 2, 10, QChar(u'0')).arg(sep).arg(ms % 1000, 3, 10, QChar(u'0'));
  }
  QString srt(bool singleLine = false) const {
    QString s;
    int n = 1;
    for (const TSource& c : cues(singleLine)) {
      QStringList lines = c.Lines;
      // Counts from 1, so cue 35 gets both tags, nested. Only the first row is styled.
      if (n % 5 == 0) lines[0] = QStringLiteral("<i>") + lines[0] + QStringLiteral("</i>");
      if (n % 7 == 0) lines[0] = QStringLiteral("<b>") + lines[0] + QStringLiteral("</b>");
      s += QStringLiteral("%1\n%2 --> %3\n%4\n\n").arg(n++).arg(hms(c.Start, u','), hms(c.End, u','), lines.join(u'\n'));
    }
    return s;
  }
  QTemporaryDir FDir;
};

TEST_F(FfmpegOracle, SubRipAssAndLrcWrittenByFfmpeg) {
  const QString srtFile = write(QStringLiteral("a.srt"), srt());
  expectSame(ourCues(srtFile), ffmpegCues({"-i", srtFile}), TEnds::MinusOne);
  const QString ass = ffmpegWrites(srtFile, QStringLiteral("a.ass"));
  expectSame(ourCues(ass), ffmpegCues({"-i", ass}), TEnds::MinusOne);
  // LRC gets the single-row cues, so each cue is one timed line.
  const QString lrc = ffmpegWrites(write(QStringLiteral("one.srt"), srt(true)), QStringLiteral("a.lrc"));
  expectSame(ourCues(lrc), ffmpegCues({"-i", lrc}), TEnds::None);
}

TEST_F(FfmpegOracle, FormatsWrittenHereReadByFfmpeg) {
  QString microdvd, mpl2, subviewer = QStringLiteral("[INFORMATION]\n[TITLE]test\n[END INFORMATION]\n\n"), tmplayer;
  for (const TSource& c : cues()) {
    const QString bars = c.Lines.join(u'|');
    // Frame numbers at 25 fps: 1000 ms is frame 25. The ffmpeg call below must name the same rate.
    microdvd += QStringLiteral("{%1}{%2}%3\n").arg(c.Start / 40).arg(c.End / 40).arg(bars);
    mpl2 += QStringLiteral("[%1][%2]%3\n").arg(c.Start / 100).arg(c.End / 100).arg(bars);
    // Dropping the last digit turns "00:00:01.000" into hundredths, "00:00:01.00".
    subviewer += QStringLiteral("%1,%2\n%3\n\n")
                     .arg(hms(c.Start, u'.').chopped(1), hms(c.End, u'.').chopped(1), c.Lines.join(QStringLiteral("[br]")));
    // Whole seconds only: a start of 3800 is written as 00:00:03. Both readers see the cut time,
    // so their starts still agree.
    tmplayer += QStringLiteral("%1:%2\n").arg(hms(c.Start - c.Start % 1000, u'.').left(8), bars);
  }
  const QString m = write(QStringLiteral("a.sub"), microdvd);
  expectSame(ourCues(m), ffmpegCues({"-f", "microdvd", "-subfps", "25", "-i", m}), TEnds::Exact, startsAtAnEnd());
  const QString p = write(QStringLiteral("a.mpl"), mpl2);
  expectSame(ourCues(p), ffmpegCues({"-f", "mpl2", "-i", p}), TEnds::Exact, startsAtAnEnd());
  const QString v = write(QStringLiteral("a.svw"), subviewer);
  expectSame(ourCues(v), ffmpegCues({"-f", "subviewer", "-i", v}), TEnds::MinusOne);
  const QString t = write(QStringLiteral("a.tmp"), tmplayer);
  expectSame(ourCues(t), ffmpegCues({"-f", "vplayer", "-i", t}), TEnds::None);
}

TEST_F(FfmpegOracle, SamiWithTwoClassesMatchesEachClassAlone) {
  QString both = QStringLiteral("<SAMI>\n<HEAD><STYLE TYPE=\"text/css\"><!--\n.KRCC {Name:Korean; lang:ko-KR;}\n"
                                ".ENCC {Name:English; lang:en-US;}\n--></STYLE></HEAD>\n<BODY>\n");
  QString kr = both, en = both;
  for (const TSource& c : cues()) {
    const QString text = c.Lines.join(QStringLiteral("<br>"));
    const QString k = QStringLiteral("<SYNC Start=%1><P Class=KRCC><font color=\"#FFFF00\">%2</font>\n").arg(c.Start).arg(text);
    const QString e = QStringLiteral("<SYNC Start=%1><P Class=ENCC><i>EN %2</i>\n").arg(c.Start + 120).arg(text);
    const QString clearK = QStringLiteral("<SYNC Start=%1><P Class=KRCC>&nbsp;\n").arg(c.End);
    // Syncs stay in time order: the English one comes 120 ms after the Korean, and the clearing
    // line at least 800 ms after it. The single-class files get the very same lines, so any
    // difference comes from separating the classes.
    both += k + e + clearK;
    kr += k + clearK;
    en += e;
  }
  for (QString* s : {&both, &kr, &en}) *s += QStringLiteral("</BODY>\n</SAMI>\n");
  const QString file = write(QStringLiteral("both.smi"), both);
  TModelFixture f;
  ASSERT_TRUE(f.Model->LoadSmiFile(file, true, 0, true, false, true));
  ASSERT_EQ(f.Model->ClassCount(), 2);
  ASSERT_EQ(f.Model->GetClassNames(0), QStringLiteral("KRCC"));
  const QString krFile = write(QStringLiteral("kr.smi"), kr), enFile = write(QStringLiteral("en.smi"), en);
  // Only KRCC has clearing lines, so only its starts can share a time with one. ENCC is compared
  // without the 1 ms allowance.
  expectSame(ourCues(file, 0), ffmpegCues({"-f", "sami", "-i", krFile}), TEnds::None, startsAtAnEnd());
  expectSame(ourCues(file, 1), ffmpegCues({"-f", "sami", "-i", enFile}), TEnds::None);
}

}  // namespace
