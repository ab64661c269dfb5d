// A text caption on screen follows the video panel at once when the window goes full screen and
// back, is maximised or changes the video's aspect: it stays centred low in the panel, never where
// the window of before put it.
#include <QFile>
#include <QImage>
#include <QProcess>
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

class CaptionGeometryTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    FScreenPos = CaptionScreenPos[0];
    ASSERT_TRUE(dir.isValid());
    // A dark picture, so that the caption's white letters are all that is white.
    movie = dir.filePath(QStringLiteral("dark.mp4"));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "color=c=0x202040:s=320x240:r=25:d=60",
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie});
    ffmpeg.waitForFinished(60000);
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    // One cue over the whole film: nothing but a geometry change can move it.
    QFile srt(dir.filePath(QStringLiteral("dark.srt")));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\r\n00:00:00,000 --> 00:01:00,000\r\nWHERE THE PICTURE GOES\r\n");  // found beside the film
    srt.close();
  }
  void TearDown() override {
    CaptionScreenPos[0] = FScreenPos;
    PlaybackTest::TearDown();
  }
  void Click(const char* name) {
    TMenuItem* item = MainForm->MenuItem(QString::fromLatin1(name));
    ASSERT_NE(item, nullptr) << name;
    item->Click();
  }
  // The white pixels of the picture last presented into the panel: the caption's letters (the
  // on-screen messages are yellow). None until a picture of the panel's size came: the panel shows
  // an older one stretched meanwhile.
  static QRect CaptionBox() {
    const QImage shown = MainForm->MainPanel->Target()->LastPicture();
    if (shown.size() != MainForm->MainPanel->size()) return QRect();
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        if (qRed(row[x]) > 200 && qGreen(row[x]) > 200 && qBlue(row[x]) > 200) box |= QRect(x, y, 1, 1);
    }
    return box;
  }
  // The caption stands low in the area (the panel, or the video inside it) and centred across
  // the panel: where the panel of now puts it.
  static bool PlacedLowIn(const QRect& box, const QRect& area) {
    const int width = MainForm->MainPanel->width();
    if (box.isEmpty() || area.isEmpty()) return false;
    const bool centred = std::abs(box.center().x() - width / 2) <= width / 20;
    const bool low = box.top() >= area.top() + area.height() / 2 && box.bottom() >= area.top() + area.height() * 80 / 100 &&
                     box.bottom() <= area.bottom();
    return centred && low;
  }
  static QRect Panel() { return MainForm->MainPanel->rect(); }
  // Waits for the caption to stand low in the area; the box it was last found in.
  QRect WaitForCaptionIn(const std::function<QRect()>& area, int ms = 4000) {
    QRect box;
    WaitFor([&] { return PlacedLowIn(box = CaptionBox(), area()); }, ms);
    return box;
  }
  static std::string Where(const QRect& box, const QRect& area) {
    return QStringLiteral("caption at %1,%2 %3x%4 for an area at %5,%6 %7x%8")
        .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()).toStdString();
  }
  // The video's size in a window much smaller than the screen, playing the dark film with its cue.
  void PlayWithTheCue() {
    MainForm->FPlayScreenSize = 2;
    Play({movie});
    ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
    const QRect windowed = WaitForCaptionIn(Panel, 15000);
    ASSERT_TRUE(PlacedLowIn(windowed, Panel())) << "the cue never showed low in the window: " << Where(windowed, Panel());
  }
  QTemporaryDir dir;
  QString movie;
  int FScreenPos = 0;
};

TEST_F(CaptionGeometryTest, TheCaptionFollowsFullScreenMaximisingAndTheWayBack) {
  ASSERT_NO_FATAL_FAILURE(PlayWithTheCue());
  const QSize small = MainForm->MainPanel->size();
  // Each step changes the panel's size; the caption takes the new panel at once, with no change of
  // cue to redraw it. Full screen and back are repeated: the old fault showed on some turns only.
  const struct {
    const char* item;
    bool large;
  } steps[] = {{"N74", true}, {"N74", false}, {"N74", true}, {"N74", false}, {"N74", true}, {"N74", false},
               {"N426", true}, {"N426", false}};
  int turn = 0;
  for (const auto& s : steps) {
    ++turn;
    Click(s.item);
    ASSERT_TRUE(WaitFor([&] { return (MainForm->MainPanel->width() > small.width()) == s.large; }, 4000)) << turn;
    const QRect box = WaitForCaptionIn(Panel);
    EXPECT_TRUE(PlacedLowIn(box, Panel())) << "turn " << turn << " (" << s.item << "): " << Where(box, Panel());
  }
}

// A caption kept on the video ("CaptionScreenPos" 1) follows the video when the aspect mode moves it
// inside the full-screen panel.
TEST_F(CaptionGeometryTest, ACaptionOnTheVideoFollowsAnAspectChangeInFullScreen) {
  CaptionScreenPos[0] = 1;
  ASSERT_NO_FATAL_FAILURE(PlayWithTheCue());
  Click("N74");
  auto video = [] { return MainForm->FSession.FDestVideoRect; };
  QRect box = WaitForCaptionIn(video);
  EXPECT_TRUE(PlacedLowIn(box, video())) << "full screen: " << Where(box, video());
  const int before = video().height();
  Click("N169WideTV1");  // 16:9 on a screen of squarer shape: bars above and below the video
  EXPECT_LT(video().height(), before * 9 / 10);
  box = WaitForCaptionIn(video);
  EXPECT_TRUE(PlacedLowIn(box, video())) << "16:9: " << Where(box, video());
}

}  // namespace
