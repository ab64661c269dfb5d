// Discs in the player: a dvdauthor disc through the navigator (the DVD graph, its events, the
// saved place), the failures the DVD builder reports, and a drive's disc opened as a DVD, as
// video CD tracks or as audio CD tracks.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include "foundation/files/DataFolder.h"
#include "pipeline/bluray/tests/BdmvTree.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/dvd/DvdNavigator.h"
#include "platform/dshow/renderers/FramePictureWriter.h"
#include "player/session/RendererChoice.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "playlist/PlayListForm.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FakeDvdNavigator.h"
#include "tests/support/TestChildProcess.h"

namespace {

class DiscOpeningTest : public PlaybackTest {
 protected:
  static void SetUpTestSuite() {
    FDisc = new QTemporaryDir;
    qputenv("VIDEO_FORMAT", "PAL");
    FMade = MakeDisc(QStringLiteral("disc"), {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=4", "-f", "lavfi", "-i",
                                              "sine=frequency=440:duration=4"});
    // Red for 3 s, then blue to its end at 8 s: a picture tells where in the title it is.
    FMade = FMade && MakeDisc(QStringLiteral("colours"), {"-f", "lavfi", "-i", "color=c=red:s=720x576:r=25:d=3", "-f", "lavfi", "-i",
                                                          "color=c=blue:s=720x576:r=25:d=5", "-f", "lavfi", "-i", "sine=duration=8",
                                                          "-filter_complex", "[0][1]concat"});
  }
  // A one-title disc of what ffmpeg makes of the inputs.
  static bool MakeDisc(const QString& name, QStringList inputs) {
    const QString mpg = FDisc->filePath(name + QStringLiteral(".mpg")), dvd = FDisc->filePath(name);
    QByteArray log;
    inputs = QStringList{"-v", "error"} + inputs + QStringList{"-target", "pal-dvd", "-ac", "2", mpg};
    return RunTestProgram(QStringLiteral("ffmpeg"), inputs, &log, 60000, &log) == 0 &&
           RunTestProgram(QStringLiteral("dvdauthor"), {"-o", dvd, "-t", mpg}, &log, 60000, &log) == 0 &&
           RunTestProgram(QStringLiteral("dvdauthor"), {"-o", dvd, "-T"}, &log, 60000, &log) == 0;
  }
  static void TearDownTestSuite() {
    delete FDisc;
    FDisc = nullptr;
  }
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    if (!FMade) GTEST_SKIP() << "no ffmpeg or dvdauthor";
    // The discs are made anew for each run, and so are their ids: no earlier run's place holds.
    QFile::remove(GetDataFolder() + QStringLiteral("BookMark.DVD"));
  }
  static QString DiscFolder() { return FDisc->filePath(QStringLiteral("disc")); }
  static QString ColourDisc() { return FDisc->filePath(QStringLiteral("colours")); }
  QStringList PlaylistItems() const {
    QStringList items;
    for (int i = 0; PlayListForm && i < PlayListForm->FPlayList->GetCount(); ++i)
      items << PlayListForm->FPlayList->Get(i);
    return items;
  }
  void ClearPlaylist() {
    if (PlayListForm) PlayListForm->FPlayList->Clear();
  }
  static inline QTemporaryDir* FDisc = nullptr;
  static inline bool FMade = false;
};

}  // namespace

TEST_F(DiscOpeningTest, DvdPlaysThroughTheNavigatorAndItsEventsReachTheWindow) {
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(DiscFolder()));
  EXPECT_TRUE(MainForm->FSession.FOpenDVDDevice);
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, QStringLiteral("//Zuv-DVD"));
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("DVD Navigator")));
  ASSERT_TRUE(MainForm->FSession.FDvdControl2 && MainForm->FSession.FDvdInfo2);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("DVDCtlMenu"))->Visible);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("N40"))->Enabled);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime >= 1; }, 15000));
  EXPECT_EQ(MainForm->FSession.FDVDCurrentTitle, 1);
  EXPECT_EQ(MainForm->FSession.FDVDCurrentChapter, 1);
  EXPECT_EQ(MainForm->FSession.FDVDTotalTime, 4);
  EXPECT_EQ(MainForm->FSession.FDVDDomain, DVD_DOMAIN_Title);
  // The place is kept at the teardown and taken up by the next open.
  MainForm->ClearInterface();
  EXPECT_FALSE(MainForm->FSession.FOpenDVDDevice);
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(DiscFolder()));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime > 0; }, 15000));
  EXPECT_GE(MainForm->FSession.FDVDCurrentTime, 1);
  MainForm->ClearInterface();
}

// A disc watched to its end is not taken up at its end the next time: it plays from the start.
TEST_F(DiscOpeningTest, ADiscPlayedToItsEndStartsAgainFromItsBeginning) {
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(DiscFolder()));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDDomain == DVD_DOMAIN_Stop || !MainForm->FSession.FOpenDVDDevice; }, 20000));
  MainForm->ClearInterface();
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(DiscFolder()));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDDomain == DVD_DOMAIN_Title; }, 15000));
  PumpFor(1000);
  // Taken up at its end, the 4 s title would have ended by now.
  EXPECT_EQ(MainForm->FSession.FDVDDomain, DVD_DOMAIN_Title);
  EXPECT_LE(MainForm->FSession.FDVDCurrentTime, 2);
  MainForm->ClearInterface();
}

// A disc taken up at its saved place shows that place from its first picture on, and plays the
// rest of the title from there.
TEST_F(DiscOpeningTest, AResumedDiscShowsItsSavedPlaceFromTheFirstPicture) {
  const QString disc = ColourDisc();
  SetOption(QStringLiteral("DVDContinuePlay"), 1);
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(disc));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDDomain == DVD_DOMAIN_Title && MainForm->FSession.FDVDCurrentTime >= 4; }, 15000));
  MainForm->ClearInterface();

  QTemporaryDir frames;
  EnvGuard frameDir("ZUV_VIDEO_FRAME_DIR", frames.path().toLocal8Bit());
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(disc));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime >= 5; }, 15000));
  EXPECT_EQ(MainForm->FSession.FDVDDomain, DVD_DOMAIN_Title);
  // The saved place is about 4 s in: its rest, 4 s, plays before the disc stops.
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDDomain == DVD_DOMAIN_Stop || MainForm->FSession.FDVDCurrentTime >= 7; }, 15000));
  EXPECT_EQ(MainForm->FSession.FDVDDomain, DVD_DOMAIN_Title) << "the title ended early";
  MainForm->ClearInterface();
  FlushFramePictures();
  const QStringList first = QDir(frames.path()).entryList({QStringLiteral("*-first.png")});
  ASSERT_EQ(first.size(), 1) << first.join(u' ').toStdString();
  const QImage shown = QImage(frames.filePath(first.front())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shown.isNull());
  const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
  EXPECT_TRUE(qBlue(centre) > 160 && qRed(centre) < 96) << "the first picture is the title's start: " << std::hex << centre;
}

// While a disc plays, the main menu offers the DVD controls and the bookmarks: a bookmark added
// at the disc's time takes the disc back there.
TEST_F(DiscOpeningTest, TheMainMenuOffersTheDvdControlsAndBookmarksWhileADiscPlays) {
  SetOption(QStringLiteral("DVDContinuePlay"), 0);
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(ColourDisc()));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime >= 1 && MainForm->FSession.FDVDTotalTime > 0; }, 15000));
  auto rebuild = [&] {
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  };
  rebuild();
  TMenuItem* dvd = MainForm->MenuItem(QStringLiteral("DVDCtlMenu"));
  EXPECT_TRUE(dvd->Visible && dvd->Enabled);
  ASSERT_TRUE(MainForm->MenuItem(QStringLiteral("BookmarkMenu"))->Visible);
  TMenuItem* add = MainForm->MenuItem(QStringLiteral("_BookmarkAddMenu"));
  ASSERT_NE(add, nullptr);
  const int second = MainForm->FSession.FDVDCurrentTime;
  add->Click();
  const QString disc = MainForm->FSession.FCurrentMediaFile;
  QStringList keys;
  MainForm->FBMIni->ReadSection(disc, keys);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(MainForm->FBMIni->ReadString(disc, keys[0], QString()).toInt(), second);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime >= second + 3; }, 10000));
  rebuild();
  TMenuItem* mark = nullptr;
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("BookmarkMenu"));
  for (int i = 0; i < menu->Count(); ++i)
    if (menu->Items(i)->Hint == disc && menu->Items(i)->Tag == second && menu->Items(i)->Caption.contains(keys[0])) mark = menu->Items(i);
  ASSERT_NE(mark, nullptr);
  mark->Click();
  EXPECT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime <= second + 1; }, 5000)) << MainForm->FSession.FDVDCurrentTime;
  MainForm->FBMIni->EraseSection(disc);
  MainForm->ClearInterface();
}

// A title's sub-pictures show in the colours of the disc's own palette once subtitles are on:
// the navigator hands the program chain's colours and the display switch to the decoder.
TEST_F(DiscOpeningTest, SubPicturesShowInTheDiscsColours) {
  QTemporaryDir dir;
  const QString mpg = dir.filePath(QStringLiteral("grey.mpg")), png = dir.filePath(QStringLiteral("cue.png"));
  const QString xml = dir.filePath(QStringLiteral("cue.xml")), muxed = dir.filePath(QStringLiteral("cue.mpg"));
  const QString disc = dir.filePath(QStringLiteral("disc"));
  QByteArray log;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=c=0x303030:s=720x576:r=25:d=6", "-f",
                                                      "lavfi", "-i", "sine=duration=6", "-target", "pal-dvd", "-aspect", "4:3", mpg},
                           &log, 60000, &log),
            0);
  // A red bar in a yellow frame over black, the colour spumux makes transparent.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=c=black:s=720x576", "-vf",
                                                      "drawbox=x=200:y=420:w=320:h=60:color=yellow:t=fill,"
                                                      "drawbox=x=220:y=435:w=280:h=30:color=red:t=fill,format=rgb24",
                                                      "-frames:v", "1", png},
                           &log, 60000, &log),
            0);
  QFile x(xml);
  ASSERT_TRUE(x.open(QIODevice::WriteOnly));
  x.write(QStringLiteral("<subpictures><stream><spu start=\"00:00:00.50\" end=\"00:00:05.50\" image=\"%1\" transparent=\"000000\"/>"
                         "</stream></subpictures>").arg(png).toUtf8());
  x.close();
  TestChildProcess spumux;
  // spumux reads the stream on its standard input: through a shell, which only redirects.
  ASSERT_TRUE(spumux.Start(QStringLiteral("sh"), {"-c", QStringLiteral("spumux -s 0 '%1' < '%2' > '%3'").arg(xml, mpg, muxed)}));
  ASSERT_EQ(spumux.Wait(60000), 0);
  ASSERT_EQ(RunTestProgram(QStringLiteral("dvdauthor"), {"-o", disc, "-t", muxed}, &log, 60000, &log), 0);
  ASSERT_EQ(RunTestProgram(QStringLiteral("dvdauthor"), {"-o", disc, "-T"}, &log, 60000, &log), 0);

  SetOption(QStringLiteral("DVDShowCaption"), 1);
  SetOption(QStringLiteral("DVDContinuePlay"), 0);
  // The renderer keeps the last picture it showed: the one at the pause.
  QTemporaryDir frames;
  EnvGuard frameDir("ZUV_VIDEO_FRAME_DIR", frames.path().toLocal8Bit());
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(disc));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDDomain == DVD_DOMAIN_Title && MainForm->FSession.FDVDCurrentTime >= 2; }, 15000));
  MainForm->PauseMedia();
  PumpFor(300);
  MainForm->ClearInterface();
  FlushFramePictures();
  // The log numbers media through the whole run: this test's disc is the one medium in its folder.
  const QStringList last = QDir(frames.path()).entryList({QStringLiteral("*-last.png")});
  ASSERT_EQ(last.size(), 1) << last.join(u' ').toStdString();
  const QImage shown(frames.filePath(last.front()));
  ASSERT_FALSE(shown.isNull());
  const QImage screen = shown.convertToFormat(QImage::Format_RGB32).scaled(720, 576, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (const char* d = getenv("ZUV_TEST_SHOTS")) screen.save(QString::fromLocal8Bit(d) + QStringLiteral("dvd-subpicture.png"));
  auto near = [](QRgb c, int r, int g, int b) {
    return std::abs(qRed(c) - r) <= 48 && std::abs(qGreen(c) - g) <= 48 && std::abs(qBlue(c) - b) <= 48;
  };
  EXPECT_TRUE(near(screen.pixel(360, 450), 255, 0, 0)) << std::hex << screen.pixel(360, 450);  // the bar
  EXPECT_TRUE(near(screen.pixel(208, 450), 255, 255, 0)) << std::hex << screen.pixel(208, 450);  // its frame
  EXPECT_TRUE(near(screen.pixel(360, 300), 0x30, 0x30, 0x30) && qRed(screen.pixel(360, 300)) > 16)
      << std::hex << screen.pixel(360, 300);  // the video
}

TEST_F(DiscOpeningTest, DvdFailuresAreReported) {
  QTemporaryDir empty;
  EXPECT_FALSE(MainForm->FSession.OpenDVDDevice(empty.path()));
  ASSERT_FALSE(Boxes.isEmpty());
  EXPECT_TRUE(Boxes.last().endsWith(QStringLiteral("DVD를 재생할 수 없습니다."))) << Boxes.last().toStdString();
  // A damaged copy of the disc (its manager file cut short) is refused, not handed to libdvdnav.
  QTemporaryDir damaged;
  QDir().mkpath(damaged.filePath(QStringLiteral("VIDEO_TS")));
  for (const QString& name : QDir(DiscFolder() + QStringLiteral("/VIDEO_TS")).entryList(QDir::Files))
    QFile::copy(DiscFolder() + QStringLiteral("/VIDEO_TS/") + name, damaged.filePath(QStringLiteral("VIDEO_TS/") + name));
  QFile::resize(damaged.filePath(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO")), 2051);
  const qsizetype before = Boxes.size();
  EXPECT_FALSE(MainForm->FSession.OpenDVDDevice(damaged.path()));
  ASSERT_GT(Boxes.size(), before);
  EXPECT_TRUE(Boxes.last().endsWith(QStringLiteral("DVD를 재생할 수 없습니다."))) << Boxes.last().toStdString();
  // A navigator whose picture no decoder takes.
  fakedvd::TFakeNavigator::Accepted = QStringLiteral("H:\\");
  fakedvd::TFakeNavigator::WithVideo = true;
  const DWORD cookie = RegisterClassFactory(CLSID_DVDNavigator, &fakedvd::CreateFakeNavigator);
  EXPECT_FALSE(MainForm->FSession.OpenDVDDevice(QStringLiteral("H:\\")));
  RevokeClassFactory(cookie);
  RegisterDvdNavigator();
  fakedvd::TFakeNavigator::WithVideo = false;
  EXPECT_TRUE(Boxes.last().endsWith(DontExistDecode)) << Boxes.last().toStdString();
  EXPECT_FALSE(MainForm->FSession.FOpenDVDDevice);
}

// A disc with a DVD and video CD tracks opens as the DVD; without the DVD its tracks play.
TEST_F(DiscOpeningTest, DriveOpensTheDvdBeforeVideoCdTracks) {
  QTemporaryDir drive;
  ASSERT_TRUE(QDir().mkpath(drive.filePath(QStringLiteral("mpegav"))));
  ASSERT_TRUE(QFile::copy(Fixture("mpeg1.mpg"), drive.filePath(QStringLiteral("mpegav/avseq01.mpg"))));
  EnvGuard e("ZUV_DRIVE_E", drive.path().toLocal8Bit());
  MainForm->FSession.OpenDiscDrive(QStringLiteral("E:\\"));
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_FALSE(MainForm->FSession.FOpenDVDDevice);
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.endsWith(QStringLiteral("avseq01.mpg"))) << MainForm->FSession.FCurrentMediaFile.toStdString();
  MainForm->ClearInterface();
  ASSERT_TRUE(QDir().rename(DiscFolder() + QStringLiteral("/VIDEO_TS"), drive.filePath(QStringLiteral("VIDEO_TS"))));
  MainForm->FSession.OpenDiscDrive(QStringLiteral("E:\\"));
  EXPECT_TRUE(MainForm->FSession.FOpenDVDDevice);
  MainForm->ClearInterface();
  ASSERT_TRUE(QDir().rename(drive.filePath(QStringLiteral("VIDEO_TS")), DiscFolder() + QStringLiteral("/VIDEO_TS")));
}

// An audio CD lists its tracks as the reader's files, or as "CDA://" items without the reader.
TEST_F(DiscOpeningTest, AudioCdTracksFillThePlaylist) {
  QTemporaryDir disc;
  QFile bin(disc.filePath(QStringLiteral("cd.bin")));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  bin.write(QByteArray(3 * 75 * 2352, '\x10'));
  bin.close();
  QFile cue(disc.filePath(QStringLiteral("cd.cue")));
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write("FILE \"cd.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n"
            " TRACK 03 AUDIO\n  INDEX 01 00:02:00\n");
  cue.close();
  EnvGuard d("ZUV_DRIVE_D", cue.fileName().toLocal8Bit());
  MainForm->FSession.OpenDiscDrive(QStringLiteral("D:\\"));
  EXPECT_EQ(PlaylistItems(), (QStringList{"D:\\Track01.cda", "D:\\Track02.cda", "D:\\Track03.cda"}));
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  MainForm->ClearInterface();
  SetOption(QStringLiteral("UseCDReader"), 0);
  MainForm->FSession.OpenDiscDrive(QStringLiteral("D:\\"));
  EXPECT_EQ(PlaylistItems(), (QStringList{"CDA://D,1", "CDA://D,2", "CDA://D,3"}));
  MainForm->ClearInterface();
}

// A Blu-ray folder, its BDMV folder or its index file put the main movie's first clip into the
// playlist; an ordinary file is none.
TEST_F(DiscOpeningTest, BlurayFolderGivesTheMainMoviesFirstClip) {
  QTemporaryDir disc;
  const QString bdmv = disc.filePath(QStringLiteral("Movie/BDMV"));
  ASSERT_TRUE(QDir().mkpath(bdmv + QStringLiteral("/STREAM")));
  ASSERT_TRUE(WriteFile(bdmv + QStringLiteral("/PLAYLIST/00001.mpls"),
                        MakePlaylist({{"00007", "M2TS", 0, 200 * 45000}, {"00008", "M2TS", 0, 100 * 45000}})));
  ASSERT_TRUE(WriteFile(bdmv + QStringLiteral("/index.bdmv"), "INDX0200"));
  for (const QString& path : {disc.filePath(QStringLiteral("Movie")), bdmv, bdmv + QStringLiteral("/index.bdmv")}) {
    ClearPlaylist();
    ASSERT_TRUE(MainForm->FSession.OpenBDMVFolder(path)) << path.toStdString();
    EXPECT_EQ(MainForm->FSession.FLastOpenBDPath, path);
    ASSERT_EQ(PlaylistItems().size(), 1);
    EXPECT_TRUE(PlaylistItems().front().endsWith(QStringLiteral("00007.M2TS"))) << PlaylistItems().front().toStdString();
  }
  EXPECT_FALSE(MainForm->FSession.OpenBDMVFolder(Fixture("mpeg1.mpg")));
  EXPECT_TRUE(MainForm->FSession.FLastOpenBDPath.isEmpty());
}

TEST(DvdRenderer, TheDvdOptionChoosesAmongTheRenderersThatPlayDiscs) {
  const struct {
    int device, dvdDevice, value;
    bool texture;
  } cases[] = {
      {3, 7, 15, true}, {3, 6, 14, true}, {3, 9, 1, false},  // 17 plays no disc
      {17, 0, 1, false}, {5, 0, 5, true}, {3, 2, 2, true}, {3, 12, 1, false},
  };
  for (const auto& c : cases) {
    bool texture = true;
    EXPECT_EQ(DvdRendererValue(c.device, c.dvdDevice, texture), c.value) << c.device << " " << c.dvdDevice;
    EXPECT_EQ(texture, c.texture) << c.device << " " << c.dvdDevice;
  }
}

TEST_F(DiscOpeningTest, DvdPlaysThroughTheRendererItsOptionNames) {
  SetOption(QStringLiteral("VideoRenderDevice"), 3);
  SetOption(QStringLiteral("DVDVideoDevice"), 7);
  ASSERT_TRUE(MainForm->FSession.OpenDVDDevice(DiscFolder()));
  EXPECT_EQ(MainForm->FSession.FRendererName, QStringLiteral("Enhanced Video Renderer"));
  MainForm->ClearInterface();
}

namespace {

// "Open DVD device" with no disc in any drive says so and leaves the file that plays playing.
TEST_F(PlaybackTest, OpeningTheDvdDeviceWithoutADiscKeepsWhatPlays) {
  if (!FindDvdDisc().isEmpty()) GTEST_SKIP() << "a drive of this machine holds a DVD";
  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false));
  ASSERT_TRUE(WaitFor([this] { return Running(); }, 5000));
  const QString playing = MainForm->FSession.FCurrentMediaFile;
  Boxes.clear();
  MainForm->MenuItem(QStringLiteral("DVDDeviceMenu"))->Click();
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes[0].endsWith(DVDNoDiscMsg)) << Boxes[0].toStdString();
  EXPECT_TRUE(Running());
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, playing);
  EXPECT_FALSE(MainForm->FSession.FOpenDVDDevice);
}

}  // namespace

// A disc's VIDEO_TS.IFO opened as a file, as the command line or the playlist does, plays on.
TEST_F(DiscOpeningTest, ADiscsIfoOpenedAsAFilePlaysOn) {
  Play({DiscFolder() + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")});
  EXPECT_TRUE(MainForm->FSession.FOpenDVDDevice);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FDVDCurrentTime >= 2; }, 15000)) << "the disc's picture moves on";
  EXPECT_TRUE(MainForm->FSession.FOpenDVDDevice);
  MainForm->ClearInterface();
}
