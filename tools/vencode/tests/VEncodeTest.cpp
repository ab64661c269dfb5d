// vencode against the ffmpeg tool: the stream each encoder writes reads back with as many
// pictures, each within 30 dB of the source, the first a key frame.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "tests/support/TestChildProcess.h"

namespace {

// Returns -1 when the program cannot be started, so callers that expect 0 see a failure. Error
// output is requested only when the caller passes a buffer for it.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) {
  TestChildProcess p;
  if (!p.Start(program, args, {}, true, err != nullptr)) return -1;
  return p.Wait(120000, out, err);
}

// Makes a clip of 25 pictures (25 a second for one second), runs vencode on it once per encoder
// index, then has ffmpeg decode each result and measure it against the clip.
TEST(VEncode, EachEncodersStreamReadsBackAsThePictures) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("clip.y4m"));
  // This first call also finds out whether ffmpeg can be used: any failure skips the test instead
  // of failing it.
  if (run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=176x144:rate=25:duration=1"), QStringLiteral("-pix_fmt"),
                                     QStringLiteral("yuv420p"), clip}) != 0)
    GTEST_SKIP() << "no ffmpeg";
  // The output is bare packets without a container, so ffmpeg has to be told the format that
  // belongs to each index.
  const struct {
    int index;
    const char* format;
  } cases[] = {{0, "m4v"}, {1, "h264"}, {3, "mpegvideo"}, {4, "mpegvideo"}, {9, "mjpeg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const QString out = dir.filePath(QStringLiteral("out%1.raw").arg(c.index));
    QByteArray summary;
    // Exit status 0 already requires as many packets as pictures. ASSERT ends the test here, as
    // the later steps need the output file.
    ASSERT_EQ(run(QStringLiteral(VENCODE), {clip, QStringLiteral("--encoder"), QString::number(c.index), out}, &summary), 0);
    const QJsonObject s = QJsonDocument::fromJson(summary).object();
    EXPECT_EQ(s.value("pictures").toInt(), 25);
    EXPECT_EQ(s.value("packets").toInt(), 25);
    EXPECT_TRUE(s.value("first_key").toBool());
    // ffmpeg's own reading of the stream, picture for picture against the source.
    QByteArray log;
    // The psnr filter writes one line per compared picture to its stats file, and the null output
    // discards the pictures themselves.
    ASSERT_EQ(run(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-f"), QLatin1String(c.format),
                                             QStringLiteral("-i"), out, QStringLiteral("-i"), clip, QStringLiteral("-lavfi"),
                                             QStringLiteral("[0:v][1:v]psnr=stats_file=") + dir.filePath(QStringLiteral("psnr.log")),
                                             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                  nullptr, &log),
              0)
        << log.toStdString();
    QFile stats(dir.filePath(QStringLiteral("psnr.log")));
    ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(stats.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 25);
    for (const QString& line : lines) {
      const QString v = QRegularExpression(QStringLiteral("psnr_avg:(\\S+)")).match(line).captured(1);
      // Identical pictures have no error and are reported as "inf". A line without the field
      // captures an empty string, which converts to 0 and fails.
      EXPECT_TRUE(v == QLatin1String("inf") || v.toDouble() >= 30.0) << line.toStdString();
    }
  }
}

}  // namespace
