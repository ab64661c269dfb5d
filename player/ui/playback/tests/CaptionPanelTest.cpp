// With the Enhanced Video Renderer and "CaptionDrawMode" 0, captions float above the video in
// the overlay window: its picture holds the cue low in the window while the cue lasts, and the
// rest of it is transparent.
#include <QFile>
#include <QProcess>
#include "PlaybackTestSupport.h"
#include "tests/support/SupWriter.h"
#include "platform/vcl/VideoPanel.h"
#include "playlist/window/OverlayForm.h"

namespace {

using CaptionPanelTest = PlaybackTest;

// Opaque pixels of the rows [top, bottom) of the picture.
int opaque(const QImage& image, int top, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) == 255;
  return n;
}

TEST_F(CaptionPanelTest, TheCueFloatsInTheOverlayWindow) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("movie.mp4"));
  // Long enough that the cue is presented while the film plays, however slow the machine.
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=30:s=320x240:r=25", "-c:v", "libx264",
                          "-preset", "ultrafast", movie});
  ffmpeg.waitForFinished(60000);
  ASSERT_EQ(ffmpeg.exitCode(), 0);
  QFile srt(dir.filePath(QStringLiteral("movie.srt")));
  ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
  srt.write(QStringLiteral("1\r\n00:00:00,000 --> 00:01:00,000\r\n떠 있는 자막\r\n").toUtf8());
  srt.close();
  const int device = VideoRenderDevice, mode = CaptionDrawMode;
  SetOption(QStringLiteral("VideoRenderDevice"), 15);
  SetOption(QStringLiteral("CaptionDrawMode"), 0);
  VideoRenderDevice = 15;
  CaptionDrawMode = 0;
  Play({movie});
  auto presented = [] { return MainForm->FOverlayForm ? MainForm->FOverlayForm->Presented() : QImage(); };
  const bool shown = WaitFor([&] {
    const QImage p = presented();
    return MainForm->OverlayCaptionWindowShown && !p.isNull() && opaque(p, p.height() / 2, p.height()) > 200;
  }, 15000);
  VideoRenderDevice = device;
  CaptionDrawMode = mode;
  ASSERT_TRUE(shown);
  const QImage p = presented();
  EXPECT_EQ(opaque(p, 0, p.height() / 2), 0) << "nothing in the upper half";
  EXPECT_EQ(qAlpha(p.pixel(p.width() / 2, p.height() / 4)), 0) << "the rest lets the video through";
  EXPECT_EQ(MainForm->FOverlayForm->geometry().size(), MainForm->MainPanel->size());
}

// A Blu-ray picture beside the video floats there too, on the picture (the window keeps its size,
// so black bars lie beside it) where ffmpeg lays the subtitle's frame.
TEST_F(CaptionPanelTest, BluRayPicturesFloatOnThePictureNotOnItsBars) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("grey.mp4")), sup = dir.filePath(QStringLiteral("grey.sup"));
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=0x303030:s=720x480:r=25:d=10", "-c:v",
                          "libx264", "-pix_fmt", "yuv420p", movie});
  ffmpeg.waitForFinished(60000);
  ASSERT_EQ(ffmpeg.exitCode(), 0);
  QFile f(sup);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(sup_writer::BoxSup());
  f.close();
  // ffmpeg's box: what differs from the grey at 4 s of the subtitle laid over the video.
  const QString ref = dir.filePath(QStringLiteral("ref.png"));
  ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-copyts", "-i", movie, "-i", sup, "-filter_complex",
                          "[0:v][1:s]overlay=format=rgb[v]", "-map", "[v]", "-ss", "4", "-frames:v", "1", ref});
  ffmpeg.waitForFinished(60000);
  ASSERT_EQ(ffmpeg.exitCode(), 0);
  const QImage oracle(ref);
  QRect expected;
  for (int y = 0; y < oracle.height(); ++y)
    for (int x = 0; x < oracle.width(); ++x)
      if (std::abs(qRed(oracle.pixel(x, y)) - 0x30) > 48 || std::abs(qGreen(oracle.pixel(x, y)) - 0x30) > 48)
        expected = expected.united(QRect(x, y, 1, 1));
  ASSERT_FALSE(expected.isEmpty());
  const int device = VideoRenderDevice, mode = CaptionDrawMode;
  SetOption(QStringLiteral("VideoRenderDevice"), 15);
  SetOption(QStringLiteral("CaptionDrawMode"), 0);
  VideoRenderDevice = 15;
  CaptionDrawMode = 0;
  MainForm->FPlayScreenSize = 4;  // the window keeps its size
  MainForm->resize(750, 630);
  Play({movie});
  auto presented = [] { return MainForm->FOverlayForm ? MainForm->FOverlayForm->Presented() : QImage(); };
  const bool shown = WaitFor([&] {
    const QImage p = presented();
    return MainForm->OverlayCaptionWindowShown && !p.isNull() && opaque(p, 0, p.height()) > 1000;
  }, 15000);
  VideoRenderDevice = device;
  CaptionDrawMode = mode;
  ASSERT_TRUE(shown) << "the box floats in the overlay window";
  const QRect video = MainForm->FSession.FDestVideoRect;
  const QImage p = presented();
  ASSERT_NE(video.size(), p.size()) << "black bars beside the picture";
  // The box in the picture's own pixels.
  QRect box;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (qAlpha(p.pixel(x, y)) == 255)
        box = box.united(QRect((x - video.left()) * 720 / video.width(), (y - video.top()) * 480 / video.height(), 1, 1));
  EXPECT_LE(std::abs(box.left() - expected.left()), 4);
  EXPECT_LE(std::abs(box.top() - expected.top()), 4);
  EXPECT_LE(std::abs(box.right() - expected.right()), 4);
  EXPECT_LE(std::abs(box.bottom() - expected.bottom()), 4);
}

}  // namespace
