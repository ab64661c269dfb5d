// The presenters show what the decoder made: a lossless pattern of four flat quadrants, through
// the transform's own device (the Direct3D 9 and 8 presenters), through the VMR-9 in renderless
// mode and as the enhanced renderer's presenter (through its mixer), on the software device and
// on OpenGL (under Xvfb), has each quadrant in the colour the BT.601 studio-range conversion
// gives for its YUV values.
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <thread>
#include "IntegrationSupport.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestChildProcess.h"

#ifdef GRAPHPLAY
namespace {

// The colour of one YUV value, BT.601 studio range with 13 fractional bits.
QRgb bt601(int Y, int U, int V) {
  auto c = [](long s) { return s < 0 ? 0 : s >= 256 * 8192 ? 255 : int(s >> 13); };
  const long y = 9535L * (Y - 16);
  return qRgb(c(y + 13074L * (V - 128)), c(y - 3203L * (U - 128) - 6660L * (V - 128)), c(y + 16531L * (U - 128)));
}

// The largest difference of a colour channel.
int channelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// What graphplay's --screenshot saves of path through presenter on the software device,
// offscreen; args come before the file.
void screenshotOf(const char* presenter, const QString& path, const QTemporaryDir& dir, const QStringList& args,
                  QImage* picture) {
  const QString shot = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(presenter)));
  QStringList all{QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--presenter"),
                  QLatin1String(presenter), QStringLiteral("--screenshot"), shot};
  all << args << path;
  TestChildProcess p;
  ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY), all,
                      {"ZUV_CONFIG_HOME=" + dir.path().toLocal8Bit(), "ZUV_D3D9_BACKEND=software",
                       "QT_QPA_PLATFORM=offscreen"},
                      false, true));
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << presenter << ": " << errors.constData();
  *picture = QImage(shot);
}

TEST(PresenterScreenshot, QuadrantsInTheirBT601Colours) {
  INTEGRATION_FIXTURE("quadrants.mp4", path, probe);
  const int w = 320, h = 240;
  QByteArray yuv;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                            QStringLiteral("-")},
                           &yuv, 60000, nullptr),
            0);
  ASSERT_EQ(yuv.size(), w * h * 3 / 2);
  auto at = [&](int x, int y) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(yuv.constData());
    return bt601(p[y * w + x], p[w * h + (y / 2) * (w / 2) + x / 2], p[w * h * 5 / 4 + (y / 2) * (w / 2) + x / 2]);
  };
  // A display of our own for the OpenGL runs; they are skipped without Xvfb.
  TPrivateXServer xvfb;
  const bool haveDisplay = xvfb.Start(QStringLiteral("640x480x24"));
  const QByteArray display = xvfb.Name();
  for (const char* backend : {"software", "gl"})
  for (const char* presenter : {"d3d9", "d3d8", "vmr9", "evrc", "vmr7", "d3d7", "ddraw", "evr"}) {
    const bool gl = std::string(backend) == "gl";
    if (gl && !haveDisplay) continue;
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QStringList args{QStringLiteral("--fast"), QStringLiteral("--presenter"), QLatin1String(presenter),
                     QStringLiteral("--screenshot"), shot, path};
    QList<QByteArray> env{"ZUV_CONFIG_HOME=" + dir.path().toLocal8Bit(), QByteArray("ZUV_D3D9_BACKEND=") + backend};
    if (gl) env += {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, "ZUV_AUDIO_SINK=null", "ZUV_VIDEO_OFFSCREEN=1"};
    else args.prepend(QStringLiteral("--null")), env += "QT_QPA_PLATFORM=offscreen";
    TestChildProcess p;
    ASSERT_TRUE(p.Start(QStringLiteral(GRAPHPLAY), args, env, false, true));
    QByteArray errors;
    ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << backend << " " << presenter << ": " << errors.constData();
    const QImage picture(shot);
    ASSERT_EQ(picture.size(), QSize(w, h)) << backend << " " << presenter;
    for (auto [x, y] : {std::pair{80, 60}, std::pair{240, 60}, std::pair{80, 180}, std::pair{240, 180}}) {
      const QRgb got = picture.pixel(x, y), want = at(x, y);
      const int worst = channelDifference(got, want);
      EXPECT_LE(worst, 6) << backend << " " << presenter << " at " << x << "," << y;
    }
  }
}

// Pictures the stream marks as BT.709 or as full range keep their colours on the presenter:
// each bar within 3 of ffmpeg's own conversion, which follows the marks.
TEST(PresenterScreenshot, Bt709AndFullRangeBarsInTheirColours) {
  for (const char* name : {"bars-709.mp4", "bars-full.avi"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    QTemporaryDir dir;
    const QString want = dir.filePath(QStringLiteral("want.png"));
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                              QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                              QStringLiteral("format=rgb24"), want},
                             nullptr, 60000, nullptr),
              0);
    const QImage reference(want);
    ASSERT_FALSE(reference.isNull());
    for (const char* presenter : {"d3d9", "d3d8", "vmr9", "evrc", "vmr7", "d3d7", "ddraw", "evr"}) {
      QImage picture;
      ASSERT_NO_FATAL_FAILURE(screenshotOf(presenter, path, dir, {}, &picture));
      ASSERT_EQ(picture.size(), reference.size()) << presenter;
      // The middle of each of the seven bars of the top row.
      for (int bar = 0; bar < 7; ++bar) {
        const int x = reference.width() * (2 * bar + 1) / 14, y = reference.height() / 5;
        const QRgb got = picture.pixel(x, y), ref = reference.pixel(x, y);
        const int worst = channelDifference(got, ref);
        EXPECT_LE(worst, 3) << presenter << " bar " << bar;
      }
    }
  }
}

// The renderers' processing amplifier changes the picture as DXVA defines it: each flat quadrant
// within 4 of ffmpeg's luma table and hue turn of the same values.
TEST(PresenterScreenshot, TheProcessingAmplifierMatchesFfmpegsLumaTableAndHueTurn) {
  INTEGRATION_FIXTURE("quadrants.mp4", path, probe);
  QTemporaryDir dir;
  struct TAmp {
    const char* values;  // brightness:contrast:hue:saturation
    const char* filter;  // the same in ffmpeg's filters (its hue turns the other way)
  } amps[] = {{"20:1.3:30:1.5", "lutyuv=y=clip((val-16)*1.3+16+20\\,0\\,255),hue=h=-30:s=1.95"},
              {"-15:0.8:-60:0.5", "lutyuv=y=clip((val-16)*0.8+16-15\\,0\\,255),hue=h=60:s=0.4"}};
  for (const TAmp& amp : amps) {
    const QString want = dir.filePath(QStringLiteral("want.png"));
    ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), path,
                              QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                              QLatin1String(amp.filter) + QStringLiteral(",format=rgb24"), want},
                             nullptr, 60000, nullptr),
              0);
    const QImage reference(want);
    ASSERT_FALSE(reference.isNull());
    for (const char* presenter : {"vmr9", "evrc", "evr"}) {
      QImage picture;
      ASSERT_NO_FATAL_FAILURE(screenshotOf(
          presenter, path, dir, {QStringLiteral("--procamp"), QLatin1String(amp.values)}, &picture));
      ASSERT_EQ(picture.size(), reference.size()) << presenter;
      for (auto [x, y] : {std::pair{80, 60}, std::pair{240, 60}, std::pair{80, 180}, std::pair{240, 180}}) {
        const QRgb got = picture.pixel(x, y), ref = reference.pixel(x, y);
        const int worst = channelDifference(got, ref);
        EXPECT_LE(worst, 4) << amp.values << " " << presenter << " at " << x << "," << y << ": got " << std::hex << got
                            << " want " << ref;
      }
    }
  }
}

// ffmpeg's first picture of the file as 4:2:0 (10 bits brought to 8 first) scaled to size by
// nearest neighbour, each pixel in its BT.601 colour; a null image when ffmpeg failed.
QImage ffmpegPictureAt(const QString& path, QSize size) {
  const int w = size.width(), h = size.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
  QByteArray yuv;
  const QString filter = QStringLiteral("format=yuv420p,scale=%1:%2:flags=neighbor").arg(w).arg(h);
  if (RunTestProgram(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                      QStringLiteral("1"), QStringLiteral("-vf"), filter, QStringLiteral("-f"), QStringLiteral("rawvideo"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-")},
                     &yuv, 60000, nullptr) != 0 ||
      yuv.size() != qsizetype(w) * h + 2 * qsizetype(cw) * ch)
    return {};
  const auto* p = reinterpret_cast<const std::uint8_t*>(yuv.constData());
  const std::uint8_t* u = p + qsizetype(w) * h;
  const std::uint8_t* v = u + qsizetype(cw) * ch;
  QImage out(size, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.setPixel(x, y, bt601(p[y * w + x], u[(y / 2) * cw + x / 2], v[(y / 2) * cw + x / 2]));
  return out;
}

// Pictures of odd sizes are shown whole, to their last column and row: every pixel of each
// presenter's picture within 6 of ffmpeg's picture scaled the same way. Behind a renderer the
// picture is shown at its own size (one a single row high in a window twice its size: nothing is
// drawn into a window less than two rows high); the transform's own devices show what its resize
// stage makes of a small picture, here 640x480 by nearest neighbour.
TEST(PresenterScreenshot, OddSizesAreShownToTheirLastColumnAndRow) {
  for (const char* name : {"odd-65x48.mkv", "odd-5x3.mkv", "odd-1x1.mkv"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    const TProbeStream* video = probe->FirstOfType(QStringLiteral("video"));
    ASSERT_NE(video, nullptr);
    const QSize own(video->width, video->height);
    QTemporaryDir dir;
    for (const char* presenter : {"d3d9", "d3d8", "vmr9", "evrc", "vmr7", "d3d7", "ddraw", "evr"}) {
      QStringList args;
      const bool transform = std::string(presenter).rfind("d3d", 0) == 0 || std::string(presenter) == "ddraw";
      QSize want = std::string(presenter) == "evr" ? own : own.height() == 1 ? own * 2 : own;
      if (transform) {
        want = QSize(640, 480);
        for (const char* option : {"MpNewSizeMode=0", "MpNewSizeWidth=640", "MpNewSizeHeight=480", "MpKeepOrgRate=0",
                                   "ResizeMode=4"})
          args << QStringLiteral("--option") << QLatin1String(option);
        args << QStringLiteral("--window") << QStringLiteral("640x480");
      }
      QImage picture;
      ASSERT_NO_FATAL_FAILURE(screenshotOf(presenter, path, dir, args, &picture));
      ASSERT_EQ(picture.size(), want) << presenter;
      const QImage reference = ffmpegPictureAt(path, want);
      ASSERT_FALSE(reference.isNull());
      int worst = 0;
      QPoint at;
      for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
          const QRgb got = picture.pixel(x, y), ref = reference.pixel(x, y);
          const int d = channelDifference(got, ref);
          if (d > worst) worst = d, at = QPoint(x, y);
        }
      EXPECT_LE(worst, 6) << presenter << " at " << at.x() << "," << at.y();
    }
  }
}

}  // namespace
#endif
