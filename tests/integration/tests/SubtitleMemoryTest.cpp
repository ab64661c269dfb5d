// subdump's peak memory on big subtitle files made here: a text is held a few times its size
// whatever its shape, binary data handed to the text readers is refused before it is read as
// text, and a subtitle format costs no more than its model keeps (the SAMI lines of each cue,
// and an entry with a style reference per character).
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <utility>
#include "tests/support/TestChildProcess.h"

namespace {

constexpr qint64 kSize = qint64(10) << 20;

// Units repeated until the file holds kSize bytes; unit(i) makes the i-th.
QString writeRepeated(const QTemporaryDir& dir, const QString& name, const std::function<QByteArray(int)>& unit) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  QByteArray block;
  for (int i = 0; f.size() + block.size() < kSize; ++i) {
    block += unit(i);
    if (block.size() >= (1 << 20)) f.write(std::exchange(block, QByteArray()));
  }
  f.write(block);
  return path;
}

// A SubRip time.
QString srtTime(int ms) {
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QChar(u'0'))
      .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
      .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
      .arg(ms % 1000, 3, 10, QChar(u'0'));
}

struct TRun {
  bool ok = false;
  long peakKb = 0;
};

TRun dump(const QString& file) {
  QByteArray out;
  TRun run;
  RunTestProgramPeak(QStringLiteral(SUBDUMP), {file}, &out, run.peakKb);
  run.ok = QJsonDocument::fromJson(out).object().value(QLatin1String("ok")).toBool();
  return run;
}

// A picture subtitle stream (".sup") whose display set never ends: object segments only.
QByteArray pictureSegment(int i) {
  QByteArray s("PG", 2);
  for (int k = 0; k < 8; ++k) s += char((i >> (k % 4 * 8)) & 0xFF);
  s += char(0x15);
  s += char(0x10), s += char(0x00);
  for (int k = 0; k < 0x1000; ++k) s += char((k * 7 + i) & 0x0F);
  return s;
}

}  // namespace

TEST(SubtitleMemory, ABigFileIsHeldAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is no measure";
#endif
  QTemporaryDir dir;
  const QString tiny = dir.filePath(QStringLiteral("tiny.srt"));
  {
    QFile f(tiny);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\r\n00:00:01,000 --> 00:00:02,000\r\nhi\r\n");
  }
  const TRun base = dump(tiny);
  ASSERT_TRUE(base.ok);
  struct TCase {
    const char* name;
    std::function<QByteArray(int)> unit;
    bool ok;
    double timesSize;  // the peak beyond the tool's own, over the file's size
  } cases[] = {
      // Text no format takes is read as SAMI: one line of it, entities and tags inside.
      {"one-line.txt", [](int) { return QByteArray("plain text &amp; more &lt;words&gt; &nbsp; <b>bold</b> "); }, true, 5},
      {"short-lines.txt", [](int) { return QByteArray("some plain text &amp; more words\n"); }, true, 3},
      // Empty blocks of the block format, which no conversion reads.
      {"braces.txt", [](int) { return QByteArray("{}{}{}{}{}{}{}{}"); }, true, 5},
      {"pictures.sup", pictureSegment, false, 1.5},
      {"cues.srt",
       [](int i) {
         const int ms = i * 1000;
         return QStringLiteral("%1\n%2 --> %3\nLine number %1 of the subtitle &amp; text\n\n")
             .arg(i + 1)
             .arg(srtTime(ms), srtTime(ms + 900))
             .toUtf8();
       },
       true, 7},
      // A short cue every 500 ms: the source lines and the SAMI lines cost their text, not a
      // string object a line.
      {"dense.srt",
       [](int i) {
         const int ms = (i + 1) * 500;
         return QStringLiteral("%1\n%2 --> %3\nLine number %1 of the text\n\n").arg(i + 1).arg(srtTime(ms), srtTime(ms + 400)).toUtf8();
       },
       true, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = writeRepeated(dir, QString::fromLatin1(c.name), c.unit);
    ASSERT_FALSE(file.isEmpty());
    const TRun run = dump(file);
    EXPECT_EQ(run.ok, c.ok);
    const double over = double(run.peakKb - base.peakKb) * 1024 / double(QFileInfo(file).size());
    EXPECT_LE(over, c.timesSize) << "peak " << run.peakKb << " KiB, the tool alone " << base.peakKb << " KiB";
    QFile::remove(file);
  }
}
