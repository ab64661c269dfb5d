// The idle state: with "UseIdleOSC" a small graph draws the background through the video path;
// without it the panel shows the background itself.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <cmath>
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "audio/idlevideo/IdleVideoSource.h"
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "audio/visual/WinampVisPluginItem.h"
#include "audio/visual/WinampVisPlugins.h"
#include "foundation/options/OptionVariables.h"
#include "video/transform/VideoTransform.h"
#include "platform/vcl/VideoPanel.h"
#include "platform/dshow/renderers/FramePictureWriter.h"

namespace {

// Returns the likeness of two pictures in decibels, from the mean squared difference of their
// brightness. The second picture is scaled to the size of the first, so the first argument sets
// the resolution of the comparison. An even difference of 8 grey levels gives a mean square of 64
// and 10 * log10(65025 / 64), about 30 dB, the limit used for the background below.
double LumaPsnr(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
  double mse = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      // The three weights add up to 1, so white stays 255, the peak value the formula at the end
      // divides by the error.
      const auto l = [](QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); };
      const double d = l(x.pixel(col, row)) - l(y.pixel(col, row));
      mse += d * d;
    }
  mse /= double(x.width()) * x.height();
  // Equal pictures have no error to divide by; 99 stands for a perfect match and passes the limits
  // used here.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A smooth picture: scaling it anywhere keeps it close to itself.
QImage Background() {
  // Red rises from 0 at the left to 255 at the right, green from 0 at the top to 255 at the
  // bottom. A picture that is mirrored, shifted or upside down therefore scores badly.
  QImage image(320, 240, QImage::Format_RGB32);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) image.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 239, 128));
  return image;
}

// Puts a known picture into the skin bitmap, starts the idle graph and compares what the panel
// shows with that picture. Then it follows the graph through an opened medium and through the
// option being switched off.
TEST_F(PlaybackTest, TheIdleGraphDrawsTheBackgroundThroughTheVideoPath) {
  const QImage picture = Background();
  MainForm->FSkinDIBUser.SetSize(picture.width(), picture.height());
  // The bitmap takes the picture's top row first. The offset counts pixels and the copied length
  // counts bytes, four to a pixel.
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(MainForm->FSkinDIBUser.PBits() + std::size_t(y) * picture.width(), picture.constScanLine(y), std::size_t(picture.width()) * 4);
  UseIdleOSC = true;
  MainForm->StartIdleVideo(true, false, false);
  ASSERT_TRUE(MainForm->FSession.FIdleGraphBuilder);
  EXPECT_TRUE(MainForm->FSession.FIdleVideoTrans) << "the idle picture passes the video transform";
  EXPECT_TRUE(MainForm->FSession.FVideoSource);
  // The state starts as stopped, so a query that yields nothing fails the check. The timeout of 0
  // asks for the state at once.
  OAFilterState state = State_Stopped;
  QueryAs<IMediaControl>(MainForm->FSession.FIdleGraphBuilder.Get())->GetState(0, &state);
  EXPECT_EQ(state, State_Running);
  double psnr = 0;
  // The graph draws in its own time, so the panel is grabbed again until the picture matches or
  // five seconds are over. The last value stays in psnr, and the check after the wait reports it.
  WaitFor([&] {
    psnr = LumaPsnr(MainForm->MainPanel->grab().toImage(), picture);
    return psnr >= 30;
  }, 5000);
  EXPECT_GE(psnr, 30);

  // An open medium replaces the idle graph; closing it brings it back.
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  EXPECT_FALSE(MainForm->FSession.FIdleGraphBuilder);
  EXPECT_FALSE(MainForm->FSession.FVideoSource);
  MainForm->StartIdleVideo(true, false, false);
  EXPECT_TRUE(MainForm->FSession.FIdleGraphBuilder);

  // StartIdleVideo decides by this option, so the same call that built a graph above must now
  // leave none behind.
  UseIdleOSC = false;
  MainForm->StartIdleVideo(true, false, false);
  EXPECT_FALSE(MainForm->FSession.FIdleGraphBuilder) << "the skin background needs no graph";
  MainForm->FSkinDIBUser.Clear();
}

// Follows the visualisation of a sound file through the session's flag, the graph that draws it
// and the pointer by which the audio transform reaches its source. The three have to change
// together.
TEST_F(PlaybackTest, TheVisualisationOfASoundFileComesAndGoesFromTheMenu) {
  // With the defaults the window shrinks to its bars instead.
  ASSERT_TRUE(OpenAndWait(Fixture("mono64.mp3"), 0, false, false));
  EXPECT_FALSE(MainForm->FSession.FIdleGraphBuilder);
  // The option takes effect when a medium is opened, which is why another sound file follows.
  NotUseVisOnTray = 0;
  ASSERT_TRUE(OpenAndWait(Fixture("cbr.mp3"), 0, false, false));
  EXPECT_TRUE(MainForm->FSession.FVisMag) << "a medium without video shows its visualisation";
  ASSERT_TRUE(MainForm->FSession.FIdleGraphBuilder);
  ASSERT_TRUE(MainForm->FSession.FMediaAudioTrans);
  // The cast gives the address of the IAudioSoundConsumer part of the source, which can differ
  // from the address of the whole object. The audio transform holds that part.
  EXPECT_EQ(MainForm->FSession.FMediaAudioTrans->FVideoSource.load(), static_cast<IAudioSoundConsumer*>(MainForm->FSession.FVideoSource));
  TMenuItem toggle;
  // The handler goes by the Tag of its sender, so a local item will do. With 10 each click flips
  // the visualisation: first off, then on again.
  toggle.Tag = 10;
  MainForm->VisualizationMenuClick(&toggle);
  EXPECT_FALSE(MainForm->FSession.FVisMag);
  EXPECT_FALSE(MainForm->FSession.FIdleGraphBuilder);
  // The pointer has to go with the graph, or the audio transform would still point to a source
  // that no longer has one.
  EXPECT_EQ(MainForm->FSession.FMediaAudioTrans->FVideoSource.load(), nullptr);
  MainForm->VisualizationMenuClick(&toggle);
  EXPECT_TRUE(MainForm->FSession.FVisMag);
  EXPECT_TRUE(MainForm->FSession.FIdleGraphBuilder);
  EXPECT_TRUE(MainForm->FSession.FMediaAudioTrans->FVideoSource.load());
  const std::int64_t before = MainForm->FSession.GetMediaCurrentTime();
  QElapsedTimer wall;
  wall.start();
  PumpFor(1000);
  // Media time counts units of 100 ns, so dividing by 1e4 gives milliseconds: 10 000 000 units are
  // 1000 ms, the same measure as the wall clock.
  const double played = double(MainForm->FSession.GetMediaCurrentTime() - before) / 1e4, passed = double(wall.elapsed());
  EXPECT_NEAR(played, passed, 250) << "the sound plays on beside its picture, in real time";
  NotUseVisOnTray = 3;
  // Once shown, the visualisation comes back with the next sound file.
  ASSERT_TRUE(OpenAndWait(Fixture("mono64.mp3"), 0, false, false));
  EXPECT_TRUE(MainForm->FSession.FIdleGraphBuilder);
  // Asking for the idle picture ends the visualisation, even with a sound file open.
  MainForm->StartIdleVideo(true, false, false);
  EXPECT_FALSE(MainForm->FSession.FVisMag);
}

// The visualisation menu lists the effects with the automatic choice after them, and the
// tag-text switch on the album-picture screen; the effect changes by itself on time.
TEST_F(PlaybackTest, TheVisualisationMenuAndTheTimedChange) {
  // The option is 0 just for the opening, so that the session has a visualisation to list; the
  // menu is built after it is back at 3.
  NotUseVisOnTray = 0;
  ASSERT_TRUE(OpenAndWait(Fixture("cbr.mp3"), 0, false, false));
  NotUseVisOnTray = 3;
  ASSERT_TRUE(MainForm->FSession.FVisMag && MainForm->FSession.FVideoSource);
  ASSERT_GE(MainForm->FSession.FVisMag->Count(), 1);
  TMenuItem* vis = MainForm->MenuItem(QStringLiteral("VisualizationMenu"));
  ASSERT_TRUE(vis);
  const int fixed = 12;  // no visualisation plug-in files here
  MainForm->FAdvancedMenu = true;
  vis->Enabled = true;
  AudioVisScreen = 0;
  MainForm->BuildVisualisationMenu(vis);
  TMenuItem* autoSelect = MainForm->MenuItem(QStringLiteral("VisualAutoSelect"));
  ASSERT_TRUE(autoSelect);
  EXPECT_EQ(vis->Items(vis->Count() - 1), autoSelect);
  EXPECT_EQ(autoSelect->ShortCut, TextToShortCut(QStringLiteral("Shift+V")));
  // With three effects, for example, the menu would hold 12 + 3 + 2 = 17 items, the automatic
  // choice being the last at index 16.
  EXPECT_EQ(vis->Count(), fixed + MainForm->FSession.FVisMag->Count() + 2) << "an item per effect, a separator and the choice";
  EXPECT_TRUE(vis->Items(3)->Checked) << "the effects' screen is marked";
  // The first effect stands right after the fixed items and its submenu holds its presets. They
  // are counted now because the next build takes the effects out of the menu.
  const int presets = vis->Items(fixed)->Count();
  // Built again, the generated part is replaced, not doubled; the album screen has its text item.
  AudioVisScreen = 3;
  MainForm->BuildVisualisationMenu(vis);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("VisualAutoSelect")));
  TMenuItem* text = MainForm->MenuItem(QStringLiteral("VisualOnOffText"));
  ASSERT_TRUE(text);
  // 14 items, however many effects there are: the effects of the first build are gone and two
  // generated items follow the fixed ones.
  EXPECT_EQ(vis->Count(), fixed + 2);
  AudioVisText = false;
  text->Click();
  EXPECT_TRUE(AudioVisText);
  AudioVisText = false;
  AudioVisScreen = 0;

  // Through the user's list (effect and preset), one place up every five seconds, wrapping.
  ASSERT_GE(presets, 2);
  // The clock is a local number of milliseconds, so the intervals pass without waiting and the
  // limits can be hit exactly.
  std::uint32_t now = 100000;
  MainForm->FTickClock = [&now] { return now; };
  VisUseMode = 2, VisSelMode = 1, VisTimeMode = 1, VisTimeVal = 5;
  // The entries run against their positions: position 0 holds 1 and position 1 holds 0. The checks
  // of the sub-index can thus tell the listed preset from the place in the list.
  AutoVisList = {1, 0};
  AutoVisListIndex = 0;
  MainForm->FSession.FVisMag->SetCurrentIndex(0);
  MainForm->FSession.FVisMag->SetCurrentSubIndex(0);
  // The first step just starts the interval, at 100000. At 104900 only 4900 ms have passed and
  // nothing changes; at 105100 it is 5100 ms and the list moves on.
  MainForm->TimedVisualisationStep();
  now += 4900;
  MainForm->TimedVisualisationStep();
  EXPECT_EQ(AutoVisListIndex, 0) << "the first effect plays its interval in full";
  now += 200;
  MainForm->TimedVisualisationStep();
  EXPECT_EQ(AutoVisListIndex, 1);
  EXPECT_EQ(MainForm->FSession.FVisMag->CurrentSubIndex(), 0);
  // Another 5000 ms, to 110100, are enough for the next change. Position 1 is the last of two, so
  // the list wraps to 0, whose entry selects preset 1.
  now += 5000;
  MainForm->TimedVisualisationStep();
  EXPECT_EQ(AutoVisListIndex, 0);
  EXPECT_EQ(MainForm->FSession.FVisMag->CurrentSubIndex(), 1);
  // The clock function refers to the local variable now and must not outlive this test.
  MainForm->FTickClock = nullptr;
  AutoVisList.clear();
  VisUseMode = 1, VisSelMode = 0, VisTimeMode = 0;
}

// A Winamp visualisation plug-in file comes before the fixed items with its modules, which start
// and stop it.
TEST_F(PlaybackTest, AWinampVisualisationPlugInListsItsModulesInTheMenu) {
  QTemporaryDir dir;
  // The plug-in is copied into a folder of its own, so the list finds exactly this one file.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_VIS_TEST_PLUGINS "/vis_good.so"), dir.filePath(QStringLiteral("vis_good.so"))));
  TDCWAVisualPluginList& plugins = MainForm->VisualPlugins();
  plugins.SetDirectory(dir.path());
  ASSERT_EQ(plugins.Count(), 1);
  TMenuItem* vis = MainForm->MenuItem(QStringLiteral("VisualizationMenu"));
  ASSERT_TRUE(vis);
  MainForm->BuildVisualisationMenu(vis);
  TMenuItem* file = vis->Items(0);
  EXPECT_EQ(file->Caption, QStringLiteral("Test Visuals"));
  EXPECT_EQ(file->Tag, -1);
  ASSERT_EQ(file->Count(), 4) << "stop, a separator and the two modules";
  EXPECT_EQ(file->Items(2)->Caption, QStringLiteral("Two Rows"));
  EXPECT_EQ(vis->Items(1)->Caption, QStringLiteral("-"));
  EXPECT_EQ(vis->Items(2)->Name, QStringLiteral("N129")) << "the fixed items follow";
  // Items 0 and 1 are the stop item and the separator, so item 3 is the second module, which has
  // index 1.
  file->Items(3)->Click();
  EXPECT_EQ(plugins.Items(0)->PluginCurrentIndex(), 1);
  // The check marks are set while the menu is built, so it is built again to show the running
  // module. From here on the items are fetched from the menu anew, not through the earlier
  // pointer.
  MainForm->BuildVisualisationMenu(vis);
  EXPECT_TRUE(vis->Items(0)->Checked);
  EXPECT_TRUE(vis->Items(0)->Items(3)->Checked);
  EXPECT_EQ(vis->Items(2)->Name, QStringLiteral("N129")) << "built again, not doubled";
  vis->Items(0)->Items(0)->Click();  // "Stop Visual", which the plug-in's thread takes in its time
  // An index of -1 means that no module is running. The stop is awaited before the list gives up
  // the plug-in's folder.
  EXPECT_TRUE(WaitFor([&] { return plugins.Items(0)->PluginCurrentIndex() == -1; }, 3000));
  plugins.SetDirectory(QString());
  MainForm->BuildVisualisationMenu(vis);
  EXPECT_EQ(vis->Items(0)->Name, QStringLiteral("N129"));
}

}  // namespace

namespace {

// With AdvancedPause the still picture is shown by a separate idle graph while the medium itself
// makes no frames and keeps its position. Resuming drops that graph and the medium's frames go on.
TEST_F(PlaybackTest, AStillFramePauseKeepsThePictureWhileTheMediumRests) {
  AdvancedPause = true;
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  // 5000000 units of 100 ns are half a second: the medium is then really playing and has pictures
  // to keep.
  ASSERT_TRUE(WaitFor([this] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 5000000; }, 5000));
  TVideoTransform* media = MainForm->FSession.FMediaVideoTrans;
  ASSERT_TRUE(media);
  MainForm->PauseMedia();
  ASSERT_TRUE(MainForm->FSession.FIdleGraphBuilder) << "the still picture has a graph of its own";
  EXPECT_TRUE(MainForm->FSession.IsPausedMedia());
  const QImage atPause = MainForm->MainPanel->grab().toImage();
  const std::int64_t frames = media->FPlayFrameCount, position = MainForm->FSession.GetMediaCurrentTime();
  PumpFor(800);
  EXPECT_EQ(media->FPlayFrameCount.load(), frames) << "no picture of the medium is made while it rests";
  EXPECT_EQ(MainForm->FSession.GetMediaCurrentTime(), position);
  // 35 dB allows a typical error of about 4.5 grey levels, less than the 8 or so allowed for the
  // background, as both pictures come from the same panel.
  EXPECT_GE(LumaPsnr(MainForm->MainPanel->grab().toImage(), atPause), 35);
  MainForm->ResumeMedia();
  EXPECT_FALSE(MainForm->FSession.FIdleGraphBuilder);
  // Four new frames are asked for, so a single late one does not pass for playing on.
  EXPECT_TRUE(WaitFor([&] { return media->FPlayFrameCount > frames + 3; }, 5000));
  AdvancedPause = false;
}

}  // namespace

namespace {

// Sound alone shrinks the window to its bars; the video after it gets the area of before back,
// and the exit stores that area, not the strip.
TEST_F(PlaybackTest, AVideoAfterASoundFileGetsItsVideoAreaBack) {
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  PumpFor(200);
  // The panel's size with a video is the measure for the rest of the test. It must be over 100
  // high, so that the strip can be told from it by half its height.
  const QSize area = MainForm->MainPanel->size();
  ASSERT_GT(area.height(), 100);
  ASSERT_TRUE(OpenAndWait(Fixture("mono64.mp3"), 0, false, false));
  PumpFor(200);
  ASSERT_LT(MainForm->MainPanel->height(), area.height() / 2) << "sound alone: the window shrinks";
  EXPECT_EQ(MainForm->AreaToSave(), area) << "a restart opens the area of before";
  // A second sound file is opened while the window is already a strip; the strip must not replace
  // the remembered area.
  ASSERT_TRUE(OpenAndWait(Fixture("cbr.mp3"), 0, false, false));
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mkv"), 0, false, false));
  PumpFor(200);
  EXPECT_EQ(MainForm->MainPanel->size(), area);
}

}  // namespace

namespace {

// With no remembered area to return to, the panel takes its height from the video instead of
// staying a strip.
TEST_F(PlaybackTest, AVideoOpenedIntoTheStripOfSoundGetsItsOwnSize) {
  ASSERT_TRUE(OpenAndWait(Fixture("mono64.mp3"), 0, false, false));
  PumpFor(200);
  MainForm->FSession.FAreaBeforeShrink = QSize();  // as after a restart that stored the strip
  // Makes sure the window really is down to its smallest height before the video comes.
  ASSERT_LE(MainForm->height(), MainForm->FScreenMinHeight);
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  PumpFor(200);
  EXPECT_EQ(MainForm->MainPanel->height(), MainForm->FVideoHeight);
}

}  // namespace

namespace {

// "Next frame" while playing stops at the next picture; pressed again it shows one picture more.
TEST_F(PlaybackTest, NextFrameWhilePlayingPausesAtTheNextPicture) {
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  ASSERT_TRUE(WaitFor([this] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 3000000; }, 5000));
  TVideoTransform* media = MainForm->FSession.FMediaVideoTrans;
  ASSERT_TRUE(media);
  MainForm->MenuItem(QStringLiteral("N250"))->Click();
  // The click does not pause at once: the medium runs on until its next picture arrives, hence the
  // wait.
  ASSERT_TRUE(WaitFor([this] { return MainForm->FSession.IsPausedMedia(); }, 2000)) << "the next picture pauses the medium";
  PumpFor(300);
  const std::int64_t frames = media->FPlayFrameCount;
  MainForm->MenuItem(QStringLiteral("N250"))->Click();
  EXPECT_TRUE(WaitFor([&] { return media->FPlayFrameCount.load() == frames + 1 && MainForm->FSession.IsPausedMedia(); }, 2000));
  // The wait above ends as soon as one picture has come. This pause gives a second one time to
  // show up, which the next check would then catch.
  PumpFor(300);
  EXPECT_EQ(media->FPlayFrameCount.load(), frames + 1) << "one picture, then it rests again";
  EXPECT_TRUE(MainForm->FSession.IsPausedMedia());
}

}  // namespace

namespace {

// The outputs the video transform draws itself (DirectDraw, Direct3D) log their frames and keep
// their first and last pictures as the renderers do.
TEST_F(PlaybackTest, TheTransformsOwnOutputsLogTheirFrames) {
  for (int device : {6, 9, 13}) {
    // Each output gets a new folder, so exactly one log can be expected in it.
    QTemporaryDir frames;
    qputenv("ZUV_VIDEO_FRAME_DIR", frames.path().toLocal8Bit());
    SetOption(QStringLiteral("VideoRenderDevice"), device);
    ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
    ASSERT_TRUE(WaitFor([this] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 5000000; }, 5000)) << device;
    // The medium is closed first, then the pictures still to be written are flushed. The folder is
    // read only after both, when the log and the last picture are complete.
    MainForm->ClearInterface();
    FlushFramePictures();
    qunsetenv("ZUV_VIDEO_FRAME_DIR");
    const QStringList logs = QDir(frames.path()).entryList({QStringLiteral("*.log")});
    ASSERT_EQ(logs.size(), 1) << "device " << device;
    QFile log(QDir(frames.path()).filePath(logs[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    EXPECT_TRUE(lines[0].startsWith("source ") && lines[0].endsWith("h264-aac.mp4")) << lines[0].toStdString();
    // The text is split at line feeds, so a closing one adds an empty entry. More than 10 entries
    // then mean the source line and at least nine others.
    EXPECT_GT(lines.size(), 10) << "device " << device;
    const QString stem = QDir(frames.path()).filePath(QFileInfo(logs[0]).baseName());
    EXPECT_FALSE(QImage(stem + QStringLiteral("-first.png")).isNull()) << device;
    EXPECT_FALSE(QImage(stem + QStringLiteral("-last.png")).isNull()) << device;
  }
}

}  // namespace
