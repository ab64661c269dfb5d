// With the Enhanced Video Renderer and "CaptionDrawMode" 0, captions float above the video in
// the overlay window: its picture holds the cue low in the window while the cue lasts, and the
// rest of it is transparent.
#include <QFile>
#include <QProcess>
#include "PlaybackTestSupport.h"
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

}  // namespace
