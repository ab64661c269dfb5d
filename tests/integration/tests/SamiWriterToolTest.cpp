// subdump --sami writes the loaded subtitles as a SAMI document that our reader and ffmpeg's
// SAMI demuxer read back as the same cues; --fps re-times them for another frame rate.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/integration/MediaFixtures.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Runs the subdump program as a child process and checks the SAMI document it writes with --sami.
// Each call prints JSON, which dumped() turns into cues, and the default equality then compares
// start, duration and text together. The document is checked in three ways: read back by subdump,
// searched as decoded UTF-16 text, and converted to SubRip by ffmpeg. Within a test the dump that
// writes the .smi file has to come before anything that reads it. Times are whole milliseconds.
struct TCue {
  int start = 0, duration = 0;
  QString text;
  bool operator==(const TCue&) const = default;
};

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, so the
// calling test goes on. The file is closed, and so flushed, when f goes out of scope, before a
// child process reads it.
void writeFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The cues of the first class that have text, as subdump reads them.
std::vector<TCue> dumped(const QStringList& args, QJsonObject* whole = nullptr) {
  QByteArray out;
  // A failing exit code is recorded but does not stop the helper. Output that is not JSON parses
  // to an empty object, which has no classes and so gives no cues.
  EXPECT_EQ(RunTestProgram(QStringLiteral(SUBDUMP), args, &out, 30000, nullptr), 0);
  const QJsonObject json = QJsonDocument::fromJson(out).object();
  // Set before the early return below, so the caller gets the JSON even when it lists no classes.
  if (whole) *whole = json;
  std::vector<TCue> cues;
  const QJsonArray classes = json.value(QLatin1String("classes")).toArray();
  if (classes.isEmpty()) return cues;
  for (const QJsonValue& e : classes[0].toObject().value(QLatin1String("entries")).toArray()) {
    const QJsonObject o = e.toObject();
    if (o.value(QLatin1String("text")).toString().isEmpty()) continue;
    cues.push_back({o.value(QLatin1String("start")).toInt(), o.value(QLatin1String("duration")).toInt(),
                    o.value(QLatin1String("text")).toString()});
  }
  return cues;
}

// Gives an empty string unless the file starts with the little-endian byte order mark, so the
// searches in the tests fail for any other encoding. The mark is skipped and the rest is read as
// 16-bit units: 10 bytes give (10 - 2) / 2 = 4 units.
QString decodedUtf16(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = f.readAll();
  if (!bytes.startsWith("\xFF\xFE")) return QString();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

}  // namespace

TEST(SamiWriterTool, AStyledSubRipFileComesBackTheSame) {
  QTemporaryDir dir;
  const QString srt = dir.filePath(QStringLiteral("in.srt")), smi = dir.filePath(QStringLiteral("out.smi"));
  // One cue for each thing the writer must carry over: bold and italic, a colour, a line break,
  // text outside ASCII, and characters that are markup in SAMI.
  writeFile(srt, QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,500\r\n<b>Bold</b> and <i>italic</i>\r\n\r\n"
                                "2\r\n00:00:03,000 --> 00:00:04,000\r\n<font color=\"#00ff00\">Green</font> text\r\n\r\n"
                                "3\r\n00:00:05,000 --> 00:00:06,500\r\nLine one\r\nLine two\r\n\r\n"
                                "4\r\n00:00:07,000 --> 00:00:08,000\r\n안녕하세요\r\n\r\n"
                                "5\r\n00:00:09,000 --> 00:00:10,000\r\na < b & c\r\n")
                     .toUtf8());
  const std::vector<TCue> source = dumped({srt, QStringLiteral("--sami"), smi});
  // The indexes 0 to 4 used on source below rely on this count.
  ASSERT_EQ(source.size(), 5u);
  EXPECT_EQ(source[4].text, QStringLiteral("a < b & c"));
  EXPECT_EQ(dumped({smi}), source);

  const QString document = decodedUtf16(smi);
  // Tags are compared in the writer's own spelling: upper-case B and I, and a colour without
  // quotes and in upper-case hex.
  EXPECT_TRUE(document.contains(QStringLiteral("<B>Bold</B> and <I>italic</I>"))) << document.toStdString();
  EXPECT_TRUE(document.contains(QStringLiteral("<Font Color=#00FF00>Green</Font> text")));
  EXPECT_TRUE(document.contains(QStringLiteral("a &lt; b &amp; c")));

  // ffmpeg's SAMI demuxer: the same starts and, without markup, the same texts.
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  QByteArray out;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-i"), smi,
                                                      QStringLiteral("-f"), QStringLiteral("srt"), QStringLiteral("-")},
                           &out, 30000, nullptr),
            0);
  // With line ends made uniform, a blank line separates the cues; the empty part after the last
  // one is dropped.
  const QStringList blocks = QString::fromUtf8(out).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(blocks.size(), 5) << out.toStdString();
  const QRegularExpression time(QStringLiteral("^(\\d+):(\\d+):(\\d+),(\\d+) -->"));
  for (int i = 0; i < 5; ++i) {
    QStringList lines = blocks[i].split(u'\n');
    // A block is the cue number, the time line and at least one line of text, so lines[1] exists.
    ASSERT_GE(lines.size(), 3);
    const QRegularExpressionMatch m = time.match(lines[1]);
    ASSERT_TRUE(m.hasMatch()) << lines[1].toStdString();
    // Hours, minutes and seconds fold into milliseconds: 00:00:05,000 gives ((0 * 60 + 0) * 60 +
    // 5) * 1000 + 0 = 5000.
    const int start = ((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 + m.captured(4).toInt();
    EXPECT_EQ(start, source[std::size_t(i)].start);
    QString text = lines.mid(2).join(u'\n');
    // Tags go before the entities are decoded, so that a decoded < cannot be taken for the start
    // of a tag.
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // &amp; is decoded last: done first, it would turn &amp;lt; into &lt; and then into <.
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    EXPECT_EQ(text, source[std::size_t(i)].text);
  }
}

// Classes are written last first; the global offset moves every start.
TEST(SamiWriterTool, ClassesInReverseAndTheOffset) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("two.smi")), smi = dir.filePath(QStringLiteral("out.smi"));
  writeFile(in, QStringLiteral("<SAMI><BODY>\n<SYNC Start=1000><P Class=KRCC>하나\n<SYNC Start=1000><P Class=ENCC>one\n"
                               "<SYNC Start=2000><P Class=KRCC>둘\n<SYNC Start=2000><P Class=ENCC>two\n</BODY></SAMI>\n")
                    .toUtf8());
  QJsonObject json;
  dumped({in, QStringLiteral("--sami"), smi, QStringLiteral("--sync"), QStringLiteral("500")}, &json);
  const QStringList lines = decodedUtf16(smi).split(QStringLiteral("\r\n"));
  // The number of the first SYNC line naming the class, or -1. Style lines naming it are passed
  // over because they do not start with <SYNC.
  const auto first = [&](const char* cls) {
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QStringLiteral("<SYNC")) && lines[i].contains(QLatin1String(cls))) return i;
    return -1;
  };
  // Which class counts as first is taken from subdump's own JSON, not from the order in the input.
  const QString firstClass = json.value(QLatin1String("classes")).toArray()[0].toObject().value(QLatin1String("name")).toString();
  const QString lastClass = json.value(QLatin1String("classes")).toArray()[1].toObject().value(QLatin1String("name")).toString();
  ASSERT_GE(first(qPrintable(firstClass)), 0);
  EXPECT_LT(first(qPrintable(lastClass)), first(qPrintable(firstClass)));
  // indexOf matches whole lines, here a class's style line such as .KRCC. These keep the JSON's
  // order, while the SYNC lines are reversed.
  EXPECT_LT(lines.indexOf(u'.' + firstClass), lines.indexOf(u'.' + lastClass));
  EXPECT_TRUE(lines.contains(QStringLiteral("<SYNC Start=1500><P Class=KRCC>"))) << lines.join(u'\n').toStdString();
}

TEST(SamiWriterTool, FrameRateConversion) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("fps.smi"));
  writeFile(in, QByteArrayLiteral("<SAMI><BODY>\n<SYNC Start=23976 End=24976><P Class=KRCC>cue\n</BODY></SAMI>\n"));
  const std::vector<TCue> plain = dumped({in});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], (TCue{23976, 1000, QStringLiteral("cue")}));
  // Times grow by 25 / 23.976: the start 23976 becomes 25000, and the duration 1000 becomes
  // 1042.7, rounded to 1043.
  EXPECT_EQ(dumped({in, QStringLiteral("--fps"), QStringLiteral("23.976:25")}), (std::vector<TCue>{{25000, 1043, QStringLiteral("cue")}}));
  // A zero or unreadable rate leaves the times as they were, and subdump still exits with 0.
  for (const char* rates : {"0:25", "23.976:abc"})
    EXPECT_EQ(dumped({in, QStringLiteral("--fps"), QString::fromLatin1(rates)}), plain) << rates;
}
