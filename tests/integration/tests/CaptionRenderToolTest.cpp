// subdump --caption renders a subtitle's cue as the video transform places it: inside the cue the
// text sits centred in the lower part, at a size near libass's rendering of the same file
// (ffmpeg's subtitles filter); outside it the picture stays transparent.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/integration/MediaFixtures.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Pixel bounds with all four edges inclusive. The start values are inverted, so the first drawn
// pixel sets every edge: a lone pixel at x 5, y 7 gives left and right 5, top and bottom 7. With
// nothing drawn, right stays -1, which is what Empty() tests.
struct TBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

template <class Drawn>
TBox boxOf(const QImage& image, Drawn drawn) {
  TBox b;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (drawn(image.pixel(x, y))) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

TEST(CaptionRenderTool, ACueIsCentredLowAndSizedLikeLibass) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  QTemporaryDir dir;
  const QString srt = dir.filePath(QStringLiteral("cue.srt"));
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The cue runs from 200 ms to 2000 ms, so the run at 1000 falls inside it and the later one at
  // 5000 well after it.
  f.write(QStringLiteral("1\r\n00:00:00,200 --> 00:00:02,000\r\n안녕하세요 자막\r\n").toUtf8());
  f.close();

  const QString png = dir.filePath(QStringLiteral("ours.png"));
  QByteArray out;
  ASSERT_EQ(RunTestProgram(QStringLiteral(SUBDUMP), {srt, QStringLiteral("--caption"), QStringLiteral("1000"),
                                                     QStringLiteral("--size"), QStringLiteral("640x480"),
                                                     QStringLiteral("--png"), png},
                           &out, 30000, nullptr),
            0);
  const QJsonObject json = QJsonDocument::fromJson(out).object();
  EXPECT_EQ(json.value(QLatin1String("text")).toString(), QStringLiteral("안녕하세요 자막"));
  const QJsonArray rect = json.value(QLatin1String("rect")).toArray();
  ASSERT_EQ(rect.size(), 4);
  // 240 is half of the 480 lines, so the text has to start in the lower half and still end inside
  // the picture.
  EXPECT_GT(rect[1].toInt(), 240);
  EXPECT_LE(rect[3].toInt(), 480);
  const QImage ours = QImage(png).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(ours.size(), QSize(640, 480));
  // Counts only bright, mostly opaque pixels, so a dark outline or a faint edge would not widen
  // the box.
  const TBox text = boxOf(ours, [](QRgb p) { return qAlpha(p) > 128 && qGray(p) > 200; });
  ASSERT_FALSE(text.Empty());
  EXPECT_GT(text.top, 240);
  EXPECT_NEAR((text.left + text.right) / 2.0, 320, 10);

  const QString theirs = dir.filePath(QStringLiteral("libass.png"));
  QString filter = QStringLiteral("subtitles=") + srt;
  // Placed after the input, -ss drops decoded frames up to 1 s, so the frame kept shows the same
  // moment of the cue as our picture.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                            QStringLiteral("-i"), QStringLiteral("color=c=black:size=640x480:duration=2"),
                            QStringLiteral("-vf"), filter, QStringLiteral("-ss"), QStringLiteral("1"),
                            QStringLiteral("-frames:v"), QStringLiteral("1"), theirs},
                           nullptr, 30000, nullptr),
            0);
  // This picture has a black background instead of transparency, so brightness alone picks out the
  // text.
  const TBox reference = boxOf(QImage(theirs), [](QRgb p) { return qGray(p) > 200; });
  ASSERT_FALSE(reference.Empty());
  // Both edges are inclusive, hence the + 1: rows 400 to 429 are 30 high. Against a reference of
  // 20 rows the ratio is 1.5, within the accepted 0.4 to 2.5.
  const double ratio = double(text.bottom - text.top + 1) / double(reference.bottom - reference.top + 1);
  EXPECT_GT(ratio, 1 / 2.5);
  EXPECT_LT(ratio, 2.5);

  // After the cue: nothing.
  out.clear();
  ASSERT_EQ(RunTestProgram(QStringLiteral(SUBDUMP), {srt, QStringLiteral("--caption"), QStringLiteral("5000"),
                                                     QStringLiteral("--size"), QStringLiteral("640x480"),
                                                     QStringLiteral("--png"), png},
                           &out, 30000, nullptr),
            0);
  EXPECT_TRUE(QJsonDocument::fromJson(out).object().value(QLatin1String("text")).toString().isEmpty());
  // Stricter than the box above: a single pixel with any opacity fails. The path is the one used
  // for the first picture, so a run that wrote nothing would leave the old text there and fail
  // too.
  EXPECT_TRUE(boxOf(QImage(png).convertToFormat(QImage::Format_ARGB32), [](QRgb p) { return qAlpha(p) > 0; }).Empty());
}

}  // namespace
