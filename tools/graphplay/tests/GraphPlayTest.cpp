/*
 * Runs the graphplay program as a child process on files made on the spot and checks its exit code
 * and its JSON or text output. The tests go from a plain tone played to its end, through graphs
 * that cannot be completed and arguments that are refused, to a picture saved during playback and
 * the textual reports. The helpers write a tone and start the tool with its settings under the
 * test's temporary folder, so runs within one test share them and different tests do not. Two
 * tests also need ffmpeg to make their media, and one uses ffprobe as an independent reading of
 * it.
 */
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include "tests/support/TestChildProcess.h"

namespace {
// Plays a file with graphplay in a registry of its own; the exit code and standard output.
struct TResult {
  // Stays -1 when the child could not be started, so the checks for 0 or 2 fail in that case too.
  int exitCode = -1;
  QByteArray out;
};
TResult graphplay(const QTemporaryDir& dir, const QStringList& args) {
  TestChildProcess p;
  // The settings folder lies in the caller's temporary folder, which keeps the user's own settings
  // out of the result.
  if (!p.Start(QStringLiteral(GRAPHPLAY), args, {"ZUV_CONFIG_HOME=" + dir.filePath(QStringLiteral("config")).toLocal8Bit()},
               true))
    return {};
  TResult r;
  r.exitCode = p.Wait(60000, &r.out);
  return r;
}

// Builds a mono 16-bit PCM file in memory: a 44-byte header, then two bytes a frame. For 16000
// frames that is 32000 bytes of sound.
QByteArray wav(int rate, int frames) {
  QByteArray data;
  for (int i = 0; i < frames; ++i) {
    // The peak of 6000 stays well inside 16 bits; at 16000 frames a second the step of 0.05 radian
    // gives a tone of about 127 Hz.
    const qint16 v = qint16(6000 * std::sin(i * 0.05));
    data.append(reinterpret_cast<const char*>(&v), 2);
  }
  // Copies the value's bytes as they lie in memory, which is the order RIFF wants on a
  // little-endian machine.
  auto le32 = [](QByteArray& b, quint32 v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](QByteArray& b, quint16 v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  QByteArray f("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus the sound. 32000 bytes of sound give 32036.
  le32(f, quint32(36 + data.size()));
  f.append("WAVEfmt ");
  le32(f, 16);
  // Format tag 1 is PCM; the 1 after it is the channel count.
  le16(f, 1);
  le16(f, 1);
  le32(f, quint32(rate));
  // Bytes a second, then bytes a frame and bits a sample. These must agree with the two bytes a
  // frame appended above.
  le32(f, quint32(rate * 2));
  le16(f, 2);
  le16(f, 16);
  f.append("data");
  le32(f, quint32(data.size()));
  return f + data;
}
}  // namespace

TEST(GraphPlay, PlaysAGeneratedWavToTheEndHeadless) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wav(16000, 16000));  // one second, mono
  // Closed before the child starts, so that the whole file has reached the disk when graphplay
  // opens it.
  f.close();

  TResult r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--json")});
  ASSERT_EQ(r.exitCode, 0) << r.out.constData();
  const QJsonObject o = QJsonDocument::fromJson(r.out).object();
  // The default of -1 makes a missing "hr" fail instead of passing as success.
  EXPECT_EQ(o.value("hr").toInteger(-1), 0);
  QStringList classes;
  for (const auto& v : o.value("filters").toArray()) classes << v.toObject().value("clsid").toString();
  EXPECT_TRUE(classes.contains(QStringLiteral("{E436EBB5-524F-11CE-9F53-0020AF0BA770}")));  // file reader
  EXPECT_TRUE(classes.contains(QStringLiteral("{D51BD5A1-7548-11CF-A520-0080C77EF58A}")));  // wave parser
  const QJsonArray streams = o.value("streams").toArray();
  // An assertion, not an expectation, because the first stream is indexed right after it.
  ASSERT_EQ(streams.size(), 1);
  const QJsonObject s = streams[0].toObject();
  EXPECT_EQ(s.value("major").toString(), QStringLiteral("audio"));
  // PCM's subtype: the format tag 1 that wav() wrote, set in front of the common tail of wave
  // format GUIDs.
  EXPECT_EQ(s.value("subtype").toString(), QStringLiteral("{00000001-0000-0010-8000-00AA00389B71}"));
  EXPECT_EQ(s.value("samples").toInt(), 20);  // 50 ms each
  EXPECT_EQ(s.value("first_start").toInteger(), 0);
  // Times are in units of 100 ns. The twentieth sample starts after nineteen of 50 ms, at 950 ms,
  // which is 9500000.
  EXPECT_EQ(s.value("last_start").toInteger(), 9500000);

  // The same without a clock, as fast as it goes, in text form.
  r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--fast")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("20 samples, first 0, last 9500000")) << r.out.constData();
}

TEST(GraphPlay, AFileNothingCanRenderFails) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("noise.bin"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One byte repeated carries no header that a parser could recognise.
  f.write(QByteArray(4096, '\x33'));
  f.close();
  TResult r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--json")});
  EXPECT_NE(r.exitCode, 0);
  // A failing HRESULT is negative as a signed number. The default of 0 makes a missing "hr" fail
  // the check.
  EXPECT_LT(QJsonDocument::fromJson(r.out).object().value("hr").toInteger(0), 0);
  // A file that does not exist must fail as well, not only one with unknown content.
  EXPECT_NE(graphplay(dir, {dir.filePath(QStringLiteral("missing.wav")), QStringLiteral("--null")}).exitCode, 0);
}

namespace {
const QString kWaveParser = QStringLiteral("{D51BD5A1-7548-11CF-A520-0080C77EF58A}");

// Returns the path even if the file could not be written; the ASSERT macros need a function
// returning void, so a failure here shows up in the caller's run instead.
QString writeTone(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(wav(16000, 16000));
  return path;
}
}  // namespace

TEST(GraphPlayBuilder, PlaysAWavToTheEndThroughTheBuilder) {
  QTemporaryDir dir;
  const QString path = writeTone(dir);
  // A DLL candidate that cannot be loaded is passed over, ahead of everything else.
  const QString missingDll =
      dir.filePath(QStringLiteral("missing.so")) + QStringLiteral(":{6E0C2B71-48F3-4D0B-A7A1-2F3E5D000010}");
  // The "--dll" value is a path, a colon and a class id in braces. The path names a file that was
  // not created in the temporary folder.
  TResult r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"),
                              QStringLiteral("--dll"), missingDll});
  ASSERT_EQ(r.exitCode, 0) << r.out.constData();
  const QJsonObject o = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(o.value("hr").toInteger(-1), 0);
  QStringList classes;
  for (const auto& v : o.value("filters").toArray()) classes << v.toObject().value("clsid").toString();
  EXPECT_TRUE(classes.contains(kWaveParser)) << r.out.constData();
  EXPECT_TRUE(o.value("dead_ends").toArray().isEmpty());
  const QJsonArray streams = o.value("streams").toArray();
  ASSERT_EQ(streams.size(), 1);
  EXPECT_EQ(streams[0].toObject().value("samples").toInt(), 20);
  EXPECT_EQ(streams[0].toObject().value("last_start").toInteger(), 9500000);

  // The same playback asked for with "--builder" and no candidate, read from the text output.
  r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--builder")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("20 samples, first 0, last 9500000")) << r.out.constData();
  EXPECT_FALSE(r.out.contains("dead end"));
}

TEST(GraphPlayBuilder, BlockingTheOnlyParserLeavesADeadEndAtTheSource) {
  QTemporaryDir dir;
  const QString path = writeTone(dir);
  // The merit follows the class id after a colon, here as the word "block".
  const QStringList blocked{QStringLiteral("--candidate"), kWaveParser + QStringLiteral(":block")};
  TResult r = graphplay(dir, QStringList{path, QStringLiteral("--null"), QStringLiteral("--json")} + blocked);
  EXPECT_NE(r.exitCode, 0);
  const QJsonObject o = QJsonDocument::fromJson(r.out).object();
  // The JSON number is signed, so it is cut to 32 bits unsigned before it is compared with the
  // usual hexadecimal form.
  EXPECT_EQ(quint32(o.value("hr").toInteger()), 0x80040218u);  // VFW_E_CANNOT_RENDER
  const QJsonArray ends = o.value("dead_ends").toArray();
  ASSERT_EQ(ends.size(), 1) << r.out.constData();
  const QJsonObject d = ends[0].toObject();
  EXPECT_EQ(d.value("clsid").toString(), QStringLiteral("{E436EBB5-524F-11CE-9F53-0020AF0BA770}"));  // file reader
  EXPECT_EQ(d.value("pin").toString(), QStringLiteral("Output"));
  // The default of -1 keeps a missing "stream" from passing as stream 0.
  EXPECT_EQ(d.value("stream").toInt(-1), 0);
  EXPECT_EQ(d.value("path").toArray(), QJsonArray{QStringLiteral("Stream 0")});
  const QJsonArray types = d.value("types").toArray();
  ASSERT_FALSE(types.isEmpty());
  // The subtype of a WAVE byte stream: the source did recognise the file, and only the parser for
  // it was kept out.
  EXPECT_EQ(types[0].toObject().value("subtype").toString(), QStringLiteral("{E436EB8B-524F-11CE-9F53-0020AF0BA770}"));

  // The same merit given as a number, in text form.
  r = graphplay(dir, {path, QStringLiteral("--null"), QStringLiteral("--candidate"),
                      kWaveParser + QStringLiteral(":0x200000")});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.out.contains("tone.wav {E436EBB5-524F-11CE-9F53-0020AF0BA770} pin Output, path Stream 0"))
      << r.out.constData();
  // The dead end must be the very first thing printed, ahead of other text.
  EXPECT_TRUE(r.out.startsWith("dead end stream 0: ")) << r.out.constData();
}

TEST(GraphPlayBuilder, MalformedCandidatesAreUsageErrors) {
  QTemporaryDir dir;
  const QString path = writeTone(dir);
  // Exit code 2 marks a usage error, apart from a file that fails to play. The value 0x100000000
  // is one more than 32 bits can hold.
  const QStringList cases[] = {
      {QStringLiteral("--candidate"), QStringLiteral("D51BD5A1-7548-11CF-A520-0080C77EF58A")},  // no braces
      {QStringLiteral("--candidate"), QStringLiteral("{D51BD5A1-7548}")},
      {QStringLiteral("--candidate"), kWaveParser + QStringLiteral(":often")},
      {QStringLiteral("--candidate"), kWaveParser + QStringLiteral(":0x100000000")},
      {QStringLiteral("--dll"), kWaveParser},  // no path
      {QStringLiteral("--candidate")},         // no value
  };
  // The case goes at the end of the arguments, so the lone "--candidate" really has nothing after
  // it.
  for (const QStringList& c : cases)
    EXPECT_EQ(graphplay(dir, QStringList{path, QStringLiteral("--null")} + c).exitCode, 2) << qPrintable(c.join(' '));
}

// The idle picture beside the audio graph: the built-in effect's tallest bar stands over the tone.
TEST(GraphPlayIdleVideo, TheBuiltInEffectsTallestBarStandsOverTheTone) {
  // Frequency in Hz and the band, counted from 0, whose bar must be the tallest.
  const std::pair<int, int> tones[] = {{1000, 7}, {8000, 38}};
  for (const auto& [hz, band] : tones) {
    SCOPED_TRACE(hz);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    TestChildProcess make;
    ASSERT_TRUE(make.Start(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=f=%1:d=2:r=44100").arg(hz), QStringLiteral("-ac"), QStringLiteral("2"), file},
                           {}, true));
    ASSERT_EQ(make.Wait(60000, nullptr), 0);
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    const TResult r = graphplay(dir, {file, QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--idle-video"),
                                      QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(r.exitCode, 0) << r.out.constData();
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    // The effect draws 300 pixels wide, seven a band; its bars are lit from the bottom up.
    auto litHeight = [&](int b) {
      // Takes a column inside the band, scaled to the saved picture's width and rounded up. Band 7
      // is column 53 of 300; in a picture 600 wide that is (31800 + 299) / 300 = 106.
      const int x = ((7 * b + 4) * picture.width() + 299) / 300;
      int lit = 0;
      // A pixel counts as lit above grey 40, so a dark background adds nothing to the bar's
      // height.
      for (int y = 0; y < picture.height(); ++y) lit += qGray(picture.pixel(x, y)) > 40;
      return lit;
    };
    int best = 0;
    // The strict comparison keeps the lower band when two are equally tall.
    for (int b = 1; b < 44; ++b)
      if (litHeight(b) > litHeight(best)) best = b;
    EXPECT_EQ(best, band);
  }
}

// The problem report: an AVI whose FourCC no decoder takes shows its dead end with its bitmap
// header as ffprobe reads it; random bytes their first kilobyte; each then the system report.
TEST(GraphPlayReport, DeadEndsOrBytesThenTheSystem) {
  QTemporaryDir dir;
  const QString avi = dir.filePath(QStringLiteral("zzzz.avi"));
  TestChildProcess make;
  ASSERT_TRUE(make.Start(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("testsrc=size=176x144:rate=10:duration=1"), QStringLiteral("-c:v"),
                          QStringLiteral("mpeg4"), QStringLiteral("-tag:v"), QStringLiteral("XVID"), avi},
                         {}, true));
  if (make.Wait(60000) != 0) GTEST_SKIP() << "no ffmpeg";
  QFile f(avi);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // Both spellings of the code are replaced by four bytes of the same length, so the sizes and
  // offsets inside the AVI stay true.
  bytes.replace("XVID", "ZZZZ").replace("xvid", "ZZZZ");
  // Reading left the position at the end. Going back overwrites the file in place, and the equal
  // length leaves no old bytes behind.
  f.seek(0);
  f.write(bytes);
  f.close();
  TestChildProcess probe;
  ASSERT_TRUE(probe.Start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                                     QStringLiteral("-of"), QStringLiteral("json"), avi},
                          {}, true));
  QByteArray probed;
  ASSERT_EQ(probe.Wait(30000, &probed), 0);
  const QJsonObject stream = QJsonDocument::fromJson(probed).object().value("streams").toArray().at(0).toObject();

  TResult r = graphplay(dir, {avi, QStringLiteral("--report")});
  ASSERT_EQ(r.exitCode, 0);
  const QStringList lines = QString::fromUtf8(r.out).split(u'\n');
  // value(0) gives an empty string for an empty list, where indexing would break.
  EXPECT_EQ(lines.value(0), QStringLiteral("Media Type 0:"));
  EXPECT_TRUE(lines.contains(QStringLiteral("biCompression: ") + stream.value("codec_tag_string").toString()));
  EXPECT_TRUE(lines.contains(QStringLiteral("biWidth: %1").arg(stream.value("width").toInt())));
  EXPECT_TRUE(lines.contains(QStringLiteral("biHeight: %1").arg(stream.value("height").toInt())));
  EXPECT_TRUE(lines.contains(QStringLiteral("[System Info]")));
  EXPECT_EQ(lines.filter(QStringLiteral("PLAYBACK INFO")).size(), 1);
  // The pins are the file's: no reader that did not take it lends the source its name.
  r = graphplay(dir, {avi, QStringLiteral("--policy"), QStringLiteral("--json"), QStringLiteral("--null")});
  const QJsonArray deadEnds = QJsonDocument::fromJson(r.out).object().value("dead_ends").toArray();
  ASSERT_FALSE(deadEnds.isEmpty());
  EXPECT_EQ(deadEnds.at(0).toObject().value("filter").toString(), QStringLiteral("zzzz.avi"));

  const QString noise = dir.filePath(QStringLiteral("noise.bin"));
  QFile n(noise);
  ASSERT_TRUE(n.open(QIODevice::WriteOnly));
  QByteArray random(3000, '\0');
  // The sequence is fixed, so its start can be checked below: 13, then 7932 % 251 = 151, then
  // 15851 % 251 = 38, which are 0D, 97 and 26 in hexadecimal.
  for (int i = 0; i < random.size(); ++i) random[i] = char((i * 7919 + 13) % 251);
  n.write(random);
  n.close();
  r = graphplay(dir, {noise, QStringLiteral("--report")});
  ASSERT_EQ(r.exitCode, 0);
  const QStringList bin = QString::fromUtf8(r.out).split(u'\n');
  // Guards the fixed indexes below, which reach row 68.
  ASSERT_GT(bin.size(), 70);
  EXPECT_EQ(bin[1], QStringLiteral("BINARY INFO"));
  EXPECT_TRUE(bin[5].startsWith(QStringLiteral(" 0D 97 26 ")));
  // Sixty-four rows of sixteen bytes make the first 1024 of the 3000. A row is sixteen hexadecimal
  // pairs, six spaces and sixteen characters.
  EXPECT_EQ(bin.mid(5, 64).filter(QRegularExpression(QStringLiteral("^( [0-9A-F]{2}){16} {6}.{16}$"))).size(), 64);

  r = graphplay(dir, {avi, QStringLiteral("--file-info")});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith(avi.toUtf8() + "\n  General\n"));
}
