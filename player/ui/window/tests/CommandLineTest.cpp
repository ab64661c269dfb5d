// The first instance's command line, read when the main window is first shown.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "foundation/startup/Application.h"
#include "controls/SkinPanel.h"
#include <QDropEvent>
#include <QMimeData>
#include "platform/win32/FileNames.h"
#include "platform/win32/Program.h"
#include "tests/support/ByteNamedFile.h"
#include "platform/win32/messages/WindowMessages.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "foundation/language/MessageTexts.h"
#include "tests/support/IcyStream.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestChildProcess.h"
#include "tools/common/StoredZip.h"

namespace {

// Puts off the playback set-up until a test calls Start with its arguments, because the command
// line must be in place before the main window is built. A test that starts more than once has to
// call TearDown in between.
class CommandLineTest : public PlaybackTest {
 protected:
  void Start(const QStringList& args) {
    SetProgramParams(args);
    PlaybackTest::SetUp();
    // The arguments hold for this one set-up and are cleared for whatever runs later.
    SetProgramParams({});
  }
  // Empty because the test framework calls it before the test body, when the arguments are not yet
  // known.
  void SetUp() override {}
  // The close request is a posted window message.
  static bool ClosesWithin(int ms) {
    // Handles the waiting window messages at each poll and takes a main window that is no longer
    // visible as closed. MainForm must exist.
    return WaitFor(
        [] {
          MSG msg;
          while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
          return !MainForm->isVisible();
        },
        ms);
  }
  QString Fixture(const char* name) {
    QString error;
    const QString path = FixturePath(QString::fromLatin1(name), &error);
    // A missing fixture is recorded as a failure but does not stop the test: the empty path is
    // still returned.
    EXPECT_FALSE(path.isEmpty()) << error.toStdString();
    return path;
  }
};

}  // namespace

TEST_F(CommandLineTest, StartPositionAndCloseAfterTheList) {
  // 4.5 s lands on the key frame before it (one a second in this file).
  Start({QStringLiteral("/CLOSE"), QStringLiteral("/START"), QStringLiteral("4500"), Fixture("long.mp4")});
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
  // Positions count in units of 100 ns, so the range is 4 s up to 5 s: the key frame before 4.5 s
  // plus the little that has played since.
  EXPECT_GE(MainForm->FSession.GetMediaCurrentTime(), 40000000);
  EXPECT_LT(MainForm->FSession.GetMediaCurrentTime(), 50000000);
  // The effect of /CLOSE, visible while the file is still playing.
  EXPECT_EQ(MainForm->GetCompOperation(), 3);
}

TEST_F(CommandLineTest, AStartOnAKeyFrameStartsThere) {
  Start({QStringLiteral("/START"), QStringLiteral("12000"), Fixture("long.mp4")});
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
  // 12000 ms is 120000000 units. Falling back to the key frame before, at 11 s, would miss the
  // lower bound.
  EXPECT_GE(MainForm->FSession.GetMediaCurrentTime(), 120000000);
  EXPECT_LT(MainForm->FSession.GetMediaCurrentTime(), 130000000);
}

TEST_F(CommandLineTest, AFolderPlaysInNameOrder) {
  QTemporaryDir dir;
  // Copied out of order, so that the order of creation cannot pass for the order of names.
  for (const char* name : {"b.mp4", "c.mp4", "a.mp4"}) ASSERT_TRUE(QFile::copy(Fixture("play-a.mp4"), dir.filePath(name)));
  // Has to be set before Start, which reads the command line; the last line puts back 1 for the
  // tests that follow.
  OpenWithFileMode = 0;
  Start({dir.path()});
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QFileInfo(PlayListForm->FPlayList->Get(i)).fileName(), QString(QChar(u'a' + i)) + ".mp4");
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.FMediaGraphBuilder != nullptr; }, 10000));
  EXPECT_EQ(QFileInfo(MainForm->FSession.FCurrentMediaFile).fileName(), QStringLiteral("a.mp4"));
  OpenWithFileMode = 1;
}

// Names in other encodings, as disks from other systems hold them: bytes that are no UTF-8 and
// U+FEFF (alone or leading). A folder lists them by their bytes, and the files play.
class OtherEncodingsTest : public CommandLineTest {
 protected:
  // Only makes the files; the tests call Start themselves. The paths are built as bytes, since
  // these names cannot all be written as UTF-8 text.
  void SetUp() override {
    const QByteArray folder = EncodeFileName(FDir.path()) + '/';
    for (const QByteArray& name : Names) {
      Files << folder + name;
      ASSERT_TRUE(CopyToByteName(Fixture("play-a.mp4"), Files.back())) << name.constData();
    }
  }
  // Readable in a failure: the bytes that are no text as hex escapes.
  static std::string Shown(const QList<QByteArray>& names) {
    std::string out;
    // The slash is left out of the escaping so that paths stay readable: the second name shows as
    // latin%E9t%E9.mp4.
    for (const QByteArray& n : names) out += QString::fromLatin1(n.toPercentEncoding("/")).toStdString() + "\n";
    return out;
  }
  // The list's entries turned back into file name bytes, so that a comparison with Files also
  // checks that decoding and encoding lose nothing.
  QList<QByteArray> Listed() const {
    QList<QByteArray> out;
    for (int i = 0; i < PlayListForm->FPlayList->GetCount(); ++i) out << EncodeFileName(PlayListForm->FPlayList->Get(i));
    return out;
  }
  // Waits until a graph exists and then compares the current file once; if the wait fails, the
  // file is not looked at.
  bool Playing(const QByteArray& file) {
    return WaitFor([] { return MainForm->FSession.FMediaGraphBuilder != nullptr; }, 10000) &&
           EncodeFileName(MainForm->FSession.FCurrentMediaFile) == file;
  }
  // In name order.
  const QList<QByteArray> Names{"bom\xEF\xBB\xBFname.mp4", "latin\xE9t\xE9.mp4", "\xEF\xBB\xBFlead.mp4"};
  // Full paths in the order of Names, which is byte order: b is 0x62, l is 0x6C and the leading
  // mark starts with 0xEF. The tests rely on these positions.
  QList<QByteArray> Files;
  QTemporaryDir FDir;
};

TEST_F(OtherEncodingsTest, AFolderListsThemByTheirBytesAndTheFirstPlays) {
  OpenWithFileMode = 0;
  Start({FDir.path()});
  EXPECT_EQ(Shown(Listed()), Shown(Files));
  // The message boxes collected so far are added to the failure text, as they may tell why the
  // file did not open.
  EXPECT_TRUE(Playing(Files[0])) << Boxes.join(u'\n').toStdString();
  OpenWithFileMode = 1;
}

TEST_F(OtherEncodingsTest, EachNamedAloneOnTheCommandLinePlays) {
  OpenWithFileMode = 0;
  Start({DecodeFileName(Files[1])});
  // The two other files in the folder must stay out of the list in this mode.
  EXPECT_EQ(Shown(Listed()), Shown({Files[1]}));
  EXPECT_TRUE(Playing(Files[1])) << Boxes.join(u'\n').toStdString();
  OpenWithFileMode = 1;
}

// Dropped from a file manager, which escapes the bytes in its links.
TEST_F(OtherEncodingsTest, DroppedOnTheWindowTheyPlay) {
  OpenWithFileMode = 0;
  Start({});
  ASSERT_TRUE(WaitFor([] { return MainForm->acceptDrops(); }, 10000)) << "the window takes drops once first activated";
  QMimeData data;
  QByteArray links;
  // The links are dropped in the reverse of name order. The list ends up sorted, Files[1] before
  // Files[2], yet Files[2] plays, being the first one dropped.
  for (const QByteArray& file : {Files[2], Files[1]}) links += "file://" + file.toPercentEncoding("/") + "\r\n";
  data.setData(QStringLiteral("text/uri-list"), links);
  // The events keep only a pointer to the data, so it has to outlive both. The enter event goes
  // first, as in a real drag.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MainForm, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MainForm, &drop);
  ASSERT_TRUE(WaitFor([this] { return Listed().size() == 2; }, 10000));
  EXPECT_EQ(Shown(Listed()), Shown({Files[1], Files[2]}));
  EXPECT_TRUE(Playing(Files[2])) << Boxes.join(u'\n').toStdString();
  OpenWithFileMode = 1;
}

// One file of a series given alone: the similar files of its folder join the list in name
// order, and the file given plays first.
TEST_F(CommandLineTest, OneFileOfASeriesPlaysFirstWithItsSiblingsListed) {
  QTemporaryDir dir;
  // The fourth file does not belong to the series: the count of 3 below shows that it is not taken
  // along.
  for (const char* name : {"show.ep01.mp4", "show.ep02.mp4", "show.ep03.mp4", "other.mp4"})
    ASSERT_TRUE(QFile::copy(Fixture("play-a.mp4"), dir.filePath(name)));
  // The mode that brings in the similar files; with 0, a file given alone is listed alone, as the
  // encoding tests show.
  OpenWithFileMode = 1;
  Start({dir.filePath(QStringLiteral("show.ep02.mp4"))});
  ASSERT_EQ(PlayListForm->FPlayList->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QFileInfo(PlayListForm->FPlayList->Get(i)).fileName(), QStringLiteral("show.ep0%1.mp4").arg(i + 1));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.FMediaGraphBuilder != nullptr; }, 10000));
  EXPECT_EQ(QFileInfo(MainForm->FSession.FCurrentMediaFile).fileName(), QStringLiteral("show.ep02.mp4"));
}

// A list that is to close the program at its end closes it also when an entry is a missing
// absolute path or a file no splitter takes, once the message about it was answered: the list
// does not go on past that entry, whether others follow it or not.
TEST_F(CommandLineTest, CloseAfterAFailedEntry) {
  QTemporaryDir dir;
  const QString junk = dir.filePath(QStringLiteral("junk.mp4")), good = dir.filePath(QStringLiteral("z-good.mp4"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Seventy thousand equal bytes under a video's name: the file exists and opens, but holds no
    // container.
    f.write(QByteArray(70000, 'x'));
  }
  ASSERT_TRUE(QFile::copy(Fixture("play-a.mp4"), good));
  for (const QString& bad : {dir.filePath(QStringLiteral("missing.mp4")), junk})
    for (const bool followed : {false, true}) {
      SCOPED_TRACE(bad.toStdString() + (followed ? " before a good entry" : " alone"));
      // The failing entry comes first, so in the followed case a good file is still waiting when
      // the close is due.
      Start(followed ? QStringList{QStringLiteral("/CLOSE"), bad, good} : QStringList{QStringLiteral("/CLOSE"), bad});
      EXPECT_TRUE(ClosesWithin(10000));
      // One message per run. It is checked after the close, when no more can be expected from the
      // list.
      ASSERT_EQ(Boxes.size(), 1);
      EXPECT_TRUE(Boxes[0].contains(bad));
      // Start sets everything up again in the next round, so this round is taken down here. The
      // framework calls TearDown once more after the last round, so it has to bear being called
      // twice.
      TearDown();
      // Emptied so that the count of 1 holds for each round by itself.
      Boxes.clear();
    }
}

// Given /CLOSE, the program closes once what it was given has ended, whatever the end was: a
// DVD played until its disc stops, a DVD whose menu loops (once its error was answered), and a
// radio stream that ends.
TEST_F(CommandLineTest, CloseAtTheEndOfADiscOrAStream) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("in.mpg"));
  QByteArray log;
  // One second of picture and tone in the PAL DVD format, which serves as the title of both discs.
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:duration=1", "-target", "pal-dvd", "-ac", "2", clip},
                           &log, 60000, &log),
            0);
  // A disc of one title set: its menus and its title as dvdauthor's elements.
  const auto disc = [&](const char* name, const char* menus) {
    // Returns the disc's VIDEO_TS folder, or an empty string when the XML cannot be written or
    // dvdauthor fails.
    const QString folder = dir.filePath(QLatin1String(name)), xml = folder + QStringLiteral(".xml");
    QFile f(xml);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(QStringLiteral("<dvdauthor dest=\"%1\"><vmgm/><titleset><menus>%2</menus><titles><pgc><vob file=\"%3\"/></pgc></titles>"
                           "</titleset></dvdauthor>")
                .arg(folder, QLatin1String(menus), clip)
                .toUtf8());
    // Closed before dvdauthor runs, as buffered text might otherwise not be in the file yet.
    f.close();
    // The XML names no video standard; dvdauthor takes it from this variable.
    qputenv("VIDEO_FORMAT", "PAL");
    return RunTestProgram(QStringLiteral("dvdauthor"), {"-x", xml}, &log, 60000, &log) == 0 ? folder + QStringLiteral("/VIDEO_TS") : QString();
  };
  // The second disc's menu jumps to itself in its pre commands, so it never gets as far as showing
  // anything.
  const QString plain = disc("plain", ""), looping = disc("looping", "<pgc><pre>jump menu 1;</pre></pgc>");
  if (plain.isEmpty() || looping.isEmpty()) GTEST_SKIP() << "no dvdauthor";
  const std::string audio = IcyMp3(3);
  // The handler refers to the audio, which is declared before the server and so is destroyed after
  // it. Once the audio is sent the handler returns, and that is the end of the stream.
  TLoopbackTcpServer radio([&](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, "ICY 200 OK\r\nicy-name:Test Radio\r\nicy-br:128\r\n\r\n" + audio);
  });
  const struct {
    const char* name;
    QStringList args;
    // The number of message boxes expected: only the looping menu is to raise one.
    int boxes;
  } cases[] = {
        {"a DVD that plays to its end", {QStringLiteral("/CLOSE"), QStringLiteral("/DVD"), plain}, 0},
        {"a DVD whose menu loops", {QStringLiteral("/CLOSE"), QStringLiteral("/DVD"), looping}, 1},
        {"a radio stream that ends", {QStringLiteral("/CLOSE"), QStringLiteral("http://127.0.0.1:%1/").arg(radio.Port())}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.args);
    EXPECT_TRUE(ClosesWithin(30000));
    EXPECT_EQ(Boxes.size(), c.boxes) << Boxes.join(u'\n').toStdString();
    // The check for an empty list matters because the count above does not stop the test when it
    // fails.
    if (c.boxes && !Boxes.isEmpty()) EXPECT_TRUE(Boxes[0].contains(DVDRenderFail));
    TearDown();
    Boxes.clear();
  }
}

TEST_F(CommandLineTest, DeviceSwitchesTheLastWinsAndASubAtTheEndIsIgnored) {
  // /WDM comes after /DVD and wins, so no disc is opened. /SUB is the last argument and has no
  // file name after it.
  Start({QStringLiteral("/DVD"), QStringLiteral("/WDM"), QStringLiteral("/SUB")});
  EXPECT_EQ(DeviceWindows, 1) << "the capture device window";
  // The calls are joined into one text, so a name is found even when arguments are recorded with
  // it.
  EXPECT_FALSE(MainForm->ReceivedCalls.join(u'\n').contains(QStringLiteral("OpenDVDDevice")));
  EXPECT_FALSE(MainForm->ReceivedCalls.join(u'\n').contains(QStringLiteral("ReOpenSubtitle")));
  EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder) << "\"/SUB\" is no file";
}

TEST_F(CommandLineTest, AddQueuesAndEmbeddingTakesTheDroppedNames) {
  const QString a = Fixture("play-a.mp4"), b = Fixture("play-c.mp4");
  // The dropped names come as one string, separated by carriage returns.
  DropTargetFileList = a + u'\r' + b;
  OpenWithFileMode = 0;
  Start({QStringLiteral("/ADD"), QStringLiteral("-EMBEDDING")});
  EXPECT_EQ(PlayListForm->FPlayList->GetCount(), 2);
  EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder) << "queued, not played";
  // Once taken, the names are replaced by this marker.
  EXPECT_EQ(DropTargetFileList, QStringLiteral("__PROCESSED_@@"));
  OpenWithFileMode = 1;
}

TEST_F(CommandLineTest, ChannelSwitchesKeepTheChannelTheyName) {
  // Keeping the left channel means removing the right one, so it is AudioRmRight that becomes
  // true.
  Start({QStringLiteral("/CH:LEFT")});
  EXPECT_FALSE(AudioRmLeft);
  EXPECT_TRUE(AudioRmRight);
  EXPECT_FALSE(AudioMergeRL);
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open());
  // The default is false, so a value that was never stored fails the check.
  EXPECT_TRUE(key.Bool(QStringLiteral("AudioRmRight"), false));
  AudioRmRight = false;
}

TEST_F(CommandLineTest, ASkinPackageIsInstalledAndLoaded) {
  QTemporaryDir program, elsewhere;
  const QString old = GetProgramFolder();
  // A temporary program folder, set before Start, so that the package is installed there; the old
  // one is put back at the end.
  SetProgramFolder(program.path() + u'/');
  const QString package = elsewhere.path() + QStringLiteral("/x.VOD");
  {
    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The height of 17 is what the loaded panel is recognised by below.
    f.write(Zip({{"Skin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=17\r\n"}}));
  }
  Start({package});
  // The package lay in another folder, so finding it here shows that it was copied.
  EXPECT_TRUE(QFile::exists(program.path() + QStringLiteral("/Skins/x.VOD")));
  EXPECT_EQ(MainForm->FPublicSkinName, QStringLiteral("x.VOD"));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 17);
  EXPECT_TRUE(MainForm->FSkinList.contains(QStringLiteral("x.VOD")));
  SetProgramFolder(old);
}

// A skin package opened like a medium, or dropped among other files, is installed and loaded too;
// the rest of a dropped list is left alone.
TEST_F(CommandLineTest, ASkinPackageOpenedOrDroppedIsInstalledAndLoaded) {
  QTemporaryDir program, elsewhere;
  const QString old = GetProgramFolder();
  SetProgramFolder(program.path() + u'/');
  Start({});
  // Writes a package whose single panel has the given height and returns its path. The file is
  // closed when the lambda ends, before anyone opens the package.
  auto package = [&](const QString& name, int height) {
    const QString path = elsewhere.path() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Zip({{"Skin.ini", QStringLiteral("[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=%1\r\n").arg(height).toLatin1()}}));
    return path;
  };
  OpenAndWait(package(QStringLiteral("opened.VOD"), 19), 0, true, false);
  EXPECT_TRUE(QFile::exists(program.path() + QStringLiteral("/Skins/opened.VOD")));
  EXPECT_EQ(MainForm->FPublicSkinName, QStringLiteral("opened.VOD"));
  // Still one panel: loading a skin replaces the panels instead of adding to them. The heights 19
  // and 23 tell the two skins apart.
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 19);

  TMyWideStrings dropped;
  dropped.Add(Fixture("long.mp4"));
  // Second in the list and with its extension in small letters, to show that neither the place nor
  // the case matters.
  dropped.Add(package(QStringLiteral("dropped.vod"), 23));
  // The video is named as the file to start with, yet the skin is loaded and nothing plays.
  MainForm->PlayFileList(dropped, dropped.Get(0));
  EXPECT_EQ(MainForm->FPublicSkinName, QStringLiteral("dropped.vod"));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 23);
  EXPECT_FALSE(MainForm->IsPlayPauseMedia());
  SetProgramFolder(old);
}

// Our windows get the common show step once: a second show scales nothing more; the text colour
// follows the option unless it names a system colour.
TEST_F(CommandLineTest, WindowsOfOursAreScaledOnceAndTakeTheTextColour) {
  Start({});
  FormScaleValue = 150;
  FormDefFontColorUse = true;
  FormDefFontColorVal = 0x0000FF;  // red, as blue-green-red
  {
    QWidget w;
    w.resize(200, 100);
    w.show();
    // 150 percent of 200 by 100; a second scaling would give 450 by 225.
    EXPECT_EQ(w.size(), QSize(300, 150));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    w.hide();
    w.show();
    EXPECT_EQ(w.size(), QSize(300, 150));
  }
  // One below the smallest scale that takes effect, so the size stays.
  FormScaleValue = 49;
  // The high byte 0xFF marks a system colour, so the window keeps the text colour it had.
  FormDefFontColorVal = std::int32_t(0xFF000008u);
  {
    // A fresh window, because the one above has already had its show step.
    QWidget w;
    w.resize(200, 100);
    const QColor before = w.palette().color(QPalette::WindowText);
    w.show();
    EXPECT_EQ(w.size(), QSize(200, 100));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), before);
  }
  // Both options are global; they go back to their defaults before the main window is shown again.
  FormScaleValue = 100;
  FormDefFontColorUse = false;
  // A main window put outside every screen comes back when shown.
  MainForm->hide();
  MainForm->move(-5000, -5000);
  MainForm->show();
  // Any overlap with the usable area is enough; the exact place is left open.
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(MainForm->frameGeometry()));
}

TEST_F(CommandLineTest, TheAdvertisementToastNeedsTheUpdateToastASizeAndATime) {
  Start({});
  struct Case {
    const char* update;
    const char* ad;
    int width, height, time;
    bool shown;
  };
  // The first row has all that is needed. The others lack one thing each: the update toast is off,
  // the height is 0, the time is 0.
  const Case cases[] = {{"1", "1", 300, 200, 5, true}, {"0", "1", 300, 200, 5, false},
                        {"True", "1", 300, 0, 5, false}, {"1", "1", 300, 200, 0, false}};
  for (const Case& c : cases) {
    TStoreKeyBlock key(IdentityKeyPath(), true);
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteString(QStringLiteral("Toast_Country_Code"), QStringLiteral("KR"));
    SettingsStore->WriteString(QStringLiteral("Toast_Autoupdate_Show"), QString::fromLatin1(c.update));
    SettingsStore->WriteString(QStringLiteral("Toast_Ad_Show"), QString::fromLatin1(c.ad));
    SettingsStore->WriteInteger(QStringLiteral("Toast_Ad_Width"), c.width);
    SettingsStore->WriteInteger(QStringLiteral("Toast_Ad_Height"), c.height);
    SettingsStore->WriteInteger(QStringLiteral("Toast_Ad_ShowTime"), c.time);
    // Closed before ToastRegGet reads the values.
    key.Close();
    EXPECT_EQ(MainForm->ToastRegGet(), c.shown) << c.update << " " << c.width << "x" << c.height << " " << c.time;
  }
  EXPECT_EQ(MainForm->FToastCountryCode, QStringLiteral("KR"));
}

// Calls the show step directly on a window that is never shown, so no main window or fixture is
// needed.
TEST(FormScale, OtherWindowsScaleFrom50Percent) {
  QWidget w;
  w.resize(200, 100);
  FormScaleValue = 150;
  TMainForm::TntFormDoShow(&w);
  EXPECT_EQ(w.size(), QSize(300, 150));
  FormScaleValue = 49;
  TMainForm::TntFormDoShow(&w);
  // At 49 percent the size would have become about 147 by 73, so the unchanged size shows that the
  // call scaled nothing.
  EXPECT_EQ(w.size(), QSize(300, 150));
  FormScaleValue = 100;
}
