// The readers of playlist and subtitle text on files of 100,000 entries (an ASX list on one
// line, a PLS without titles, M3U, SubRip, MicroDVD, lyrics with many times, SAMI), each beside
// a plain reference parser in python on the same file in the same run: entries a second, ratio.
//   zuv_bench_text_readers [--entries N] [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>
#include "ChildRun.h"
#include "foundation/options/OptionVariables.h"
#include "player/ui/playback/PlayListParser.h"
#include "playlist/PlayListForm.h"
#include "subtitles/SmiAnalysis.h"

namespace {

// One row of the report. The name is also the format argument of the python script, make builds
// the whole file for a given number of entries, and list chooses between the playlist parser and
// the subtitle model in ourParse().
struct TFormat {
  const char* name;
  const char* file;
  std::function<QByteArray(int)> make;
  bool list;
};

// Gives hours, minutes, seconds and milliseconds with leading zeros: hms(3723004, ',') is
// 01:02:03,004. The separator before the milliseconds is the caller's choice.
QByteArray hms(int ms, char fraction) {
  return QStringLiteral("%1:%2:%3%4%5")
      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(QLatin1Char(fraction))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'))
      .toLatin1();
}

const std::vector<TFormat> kFormats = {
    {"asx", "list.asx", [](int n) {
       QByteArray b = "<asx version=\"3.0\">";
       for (int i = 0; i < n; ++i) b += "<entry><title>t" + QByteArray::number(i) + "</title><ref href=\"http://h/" + QByteArray::number(i) + ".mp3\"/></entry>";
       return b + "</asx>\n";
     }, true},
    {"pls", "list.pls", [](int n) {
       // File keys count from 1 while the addresses count from 0, so File1 points to 0.mp3.
       // NumberOfEntries equals the last key.
       QByteArray b = "[playlist]\n";
       for (int i = 0; i < n; ++i) b += "File" + QByteArray::number(i + 1) + "=http://h/" + QByteArray::number(i) + ".mp3\n";
       return b + "NumberOfEntries=" + QByteArray::number(n) + "\nVersion=2\n";
     }, true},
    {"m3u", "list.m3u", [](int n) {
       QByteArray b = "#EXTM3U\n";
       for (int i = 0; i < n; ++i) b += "#EXTINF:10,t" + QByteArray::number(i) + "\nhttp://h/" + QByteArray::number(i) + ".mp3\n";
       return b;
     }, true},
    {"srt", "text.srt", [](int n) {
       // Cue i runs from i * 1000 to i * 1000 + 900 ms, leaving a 100 ms gap, so cues never
       // overlap.
       QByteArray b;
       for (int i = 0; i < n; ++i) b += QByteArray::number(i + 1) + "\n" + hms(i * 1000, ',') + " --> " + hms(i * 1000 + 900, ',') + "\nline " + QByteArray::number(i) + "\n\n";
       return b;
     }, false},
    {"microdvd", "text.sub", [](int n) {
       // The times are frame numbers: entries start 25 frames apart and last 20, so entry 2 is
       // {50}{70}.
       QByteArray b;
       for (int i = 0; i < n; ++i) b += "{" + QByteArray::number(i * 25) + "}{" + QByteArray::number(i * 25 + 20) + "}line " + QByteArray::number(i) + "\n";
       return b;
     }, false},
    {"lrc", "text.lrc", [](int n) {
       // Ten times a line, as choruses repeat.
       QByteArray b;
       // Each text line carries ten time tags, so 100,000 entries make 10,000 lines. The tag count
       // equals n when n is a multiple of ten.
       for (int i = 0; i < n; i += 10) {
         // For k = 12345 the tag is [2:3.45]: 12345 / 6000 is 2, 123 % 60 is 3 and the remainder
         // of 100 is 45.
         for (int k = i; k < i + 10; ++k)
           b += "[" + QByteArray::number(k / 6000) + ":" + QByteArray::number(k / 100 % 60) + "." + QByteArray::number(k % 100) + "]";
         b += "words " + QByteArray::number(i) + "\n";
       }
       return b;
     }, false},
    {"sami", "text.smi", [](int n) {
       QByteArray b = "<SAMI><BODY>\n";
       for (int i = 0; i < n; ++i) b += "<SYNC Start=" + QByteArray::number(i * 1000 + 1) + "><P Class=KRCC>line " + QByteArray::number(i) + "\n";
       return b + "</BODY></SAMI>\n";
     }, false},
};

// Times one parse in seconds. The clock also covers building the host, form, parser or model, and
// destroying them, since those locals leave their block before the elapsed time is read.
double ourParse(const TFormat& f, const QString& path) {
  QElapsedTimer t;
  t.start();
  if (f.list) {
    THeadlessPlayListHost host;
    TPlayListForm form(&host);
    TPlayListParser parser(&form);
    // The parser needs the form and the form needs the host, so the host can be given its parser
    // only now. The callback holds a reference to that local and is valid only as long as the
    // parser lives.
    host.Parser = [&parser](int& index, QString& s, QString& old, const QString& ext) { return parser.ParserPlayList(index, s, old, ext); };
    // The parser takes both strings by non-const reference, so it gets copies and path stays
    // unchanged for the suffix below.
    QString s = path, old = path;
    int index = -1;
    // The extension is passed with its dot and in capitals: list.asx gives ".ASX".
    parser.ParserPlayList(index, s, old, u'.' + QFileInfo(path).suffix().toUpper());
  } else {
    TBCCritSec lock;
    TSmiAnalysis model(&lock);
    model.LoadSmiFile(path, true, 0, true, false, true);
  }
  return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Done once, ahead of the first parse and outside the timed part.
  InitializeOptionVariables();
  int entries = 100000, runs = 3;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    // Taking the value also advances i past it. An option standing last without a value fails this
    // test and ends in the usage message with exit code 2, while arguments starting with
    // --benchmark_ are accepted and ignored.
    if (args[i] == QLatin1String("--entries") && i + 1 < args.size()) entries = args[++i].toInt();
    else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = args[++i].toInt();
    else if (!args[i].startsWith(QLatin1String("--benchmark_"))) {
      std::fprintf(stderr, "usage: zuv_bench_text_readers [--entries N] [--runs N]\n");
      return 2;
    }
  }
  QTemporaryDir dir;
  const QString reference = QStringLiteral(BENCH_SOURCE_DIR "/textreaders/reference_parsers.py");
  std::printf("%d entries, median of %d runs\n%-10s %10s %12s %12s %14s %8s\n", entries, runs, "format", "bytes", "ours s",
              "python s", "ours entries/s", "ratio");
  for (const TFormat& f : kFormats) {
    const QString path = dir.filePath(QLatin1String(f.file));
    const QByteArray bytes = f.make(entries);
    QFile out(path);
    // A short write would leave the parsers with fewer entries than the report divides by, so the
    // benchmark stops.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return 1;
    out.close();
    std::vector<double> ours, theirs;
    // Our parse and the python one alternate within each run, so a slow spell of the machine tends
    // to touch both sides.
    for (int r = 0; r < runs; ++r) {
      ours.push_back(ourParse(f, path));
      QProcess py;
      py.start(QStringLiteral("python3"), {reference, QLatin1String(f.name), path});
      if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "the reference parser failed on %s\n", f.name);
        return 1;
      }
      // The reference time is the second space-separated field that the script prints, not the
      // lifetime of the process. A missing field would read as 0.
      theirs.push_back(QString::fromLatin1(py.readAllStandardOutput()).split(u' ').value(1).toDouble());
    }
    const double a = benchchild::median(ours), b = benchchild::median(theirs);
    // The ratio is python's time over ours, so above 1 we are faster: 0.1 s against 0.5 s prints
    // 5.0x, and 100,000 entries then give 1,000,000 a second.
    std::printf("%-10s %10lld %12.3f %12.3f %14.0f %7.1fx\n", f.name, static_cast<long long>(bytes.size()), a, b, entries / a, b / a);
  }
  return 0;
}
