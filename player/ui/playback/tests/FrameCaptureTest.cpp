// Frame capture from the capture menu: the picture at the paused position, at its own size or the
// size shown, into the capture folder at once, into a file the user names, and onto the clipboard.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include "foundation/options/OptionVariables.h"
#include "foundation/utils/ScopedRestore.h"
#include "platform/vcl/Menus.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "tests/support/TestChildProcess.h"

namespace {

constexpr std::int64_t kSecond = 10000000;

// ffmpeg's picture of the frame at the time, as RGB.
QImage ffmpegFrame(const QString& file, std::int64_t at, const QString& out) {
  const QStringList args{"-v", "error", "-y", "-i", file, "-ss", QString::number(double(at) / kSecond, 'f', 4), "-frames:v",
                         "1", out};
  if (RunTestProgram(QStringLiteral("ffmpeg"), args, nullptr) != 0) return {};
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

double meanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1e9;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

void click(const char* name) {
  TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
  ASSERT_NE(item, nullptr) << name;
  EXPECT_TRUE(item->Enabled) << name;
  item->Click();
}

TEST_F(PlaybackTest, AFrameCaptureHoldsThePictureAtThePausedPosition) {
  const QString file = Fixture("gop25.mp4");
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 2 * kSecond; }, 5000));
  MainForm->PauseMedia();
  PumpFor(300);
  const std::int64_t at = MainForm->FSession.GetMediaCurrentTime();
  QTemporaryDir dir;
  TRestore<QString> folder(CaptureFolder, dir.path() + u'/');
  TRestore<int> format(DirectCaptureFormat, 2);

  // At once, into the capture folder, in the chosen format.
  click("N159");
  QStringList saved;
  ASSERT_TRUE(WaitFor([&] { return !(saved = QDir(dir.path()).entryList({"*.png"})).isEmpty(); }, 5000));
  const QImage ours = QImage(QDir(dir.path()).filePath(saved.first())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(ours.size(), QSize(96, 64));
  // ffmpeg's frame at the position is the one captured, not one half a second away.
  const double right = meanDifference(ours, ffmpegFrame(file, at, dir.filePath("right.bmp")));
  const double later = meanDifference(ours, ffmpegFrame(file, at + kSecond / 2, dir.filePath("later.bmp")));
  EXPECT_LT(right, 4.0);
  EXPECT_LT(right * 3, later);

  // Onto the clipboard, at the size shown.
  QGuiApplication::clipboard()->clear();
  click("N390");
  ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->image().isNull(); }, 5000));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), MainForm->FSession.FDestVideoRect.size());

  // Into the file the user names; the file kind follows the name.
  const QString named = dir.filePath("chosen.bmp");
  TSaveDialog::SetHandler([&](TSaveDialog& d) {
    EXPECT_TRUE(d.FileName.startsWith(dir.path())) << d.FileName.toStdString();
    d.FileName = named;
    return true;
  });
  click("N158");
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(named); }, 5000));
  EXPECT_EQ(QImage(named).size(), QSize(96, 64));
  EXPECT_LT(meanDifference(QImage(named).convertToFormat(QImage::Format_RGB32), ours), 1.0);
}

TEST_F(PlaybackTest, WithoutAMediumACaptureSavesNothing) {
  QTemporaryDir dir;
  TRestore<QString> folder(CaptureFolder, dir.path() + u'/');
  click("N159");
  PumpFor(300);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
