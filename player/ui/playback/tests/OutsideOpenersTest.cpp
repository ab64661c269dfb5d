// The engines past DirectShow: a Winamp input plug-in, a Flash movie in its panel, and an http
// address whose first bytes are a playlist.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "foundation/options/OptionKeys.h"
#include "foundation/utils/ZuvUtils.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/vcl/VideoPanel.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/HttpPlaylistProbe.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "outside/mplayer/MPlayerModule.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "outside/realengine/RealEngine.h"
#include "platform/win32/Library.h"
#include "video/presenters/BaseAllocator.h"
#include "tests/support/TestChildProcess.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"
#include "player/ui/menus/MainMenuTree.h"
#include "tests/support/FakeFlashPlayer.h"
#include "tests/support/LoopbackHttpServer.h"

using fakeflash::TFakeFlash;

namespace {

// Has to run before the open that is meant to see the value. A failed assertion leaves only this
// helper, not the test that called it.
void setStringOption(const QString& name, const QString& value) {
  TOptionAreaKey key;
  ASSERT_TRUE(key.Open(true));
  key.WriteString(name, value);
}

// By name: the loopback address by number is the player's own web interface.
QString byName(const TLoopbackHttpServer& server, const char* path) {
  return server.Url(path).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
}

std::string answer(const char* type, const QByteArray& body) {
  // The length counts the bytes of the body, and toStdString keeps zero bytes, so a binary body
  // goes out whole.
  return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body.toStdString();
}

TEST(HttpPlaylistProbe, AddressesAndMarkers) {
  const struct {
    const char* url;
    const char* host;
    const char* path;
    int port;
  } addresses[] = {
      {" http://host:8080/a/b.m3u?x=1 ", "host", "/a/b.m3u?x=1", 8080},
      {"http://host:abc/list", "host", "/list", 80},
      {"http://host", "host", "/", 80},
      {"http://host/a b", "host", "/a%20b", 80},
  };
  // The table covers the repairs made to an address: spaces around it are cut, a port that isn't a
  // number falls back to 80, a missing path becomes "/", and a space inside becomes %20. The query
  // stays part of the path.
  for (const auto& a : addresses) {
    const THttpProbeAddress got = ParseHttpProbeAddress(QString::fromLatin1(a.url));
    EXPECT_EQ(got.Host, QLatin1String(a.host)) << a.url;
    EXPECT_EQ(got.Path, QLatin1String(a.path)) << a.url;
    EXPECT_EQ(got.Port, a.port) << a.url;
  }
  const struct {
    QByteArray head;
    THttpProbeKind kind;
  } kinds[] = {
      {"FWS\x09...", THttpProbeKind::Flash},
      {"CWS\x0a...", THttpProbeKind::Flash},
      {"junk #EXTINF:1,x [playlist]", THttpProbeKind::M3U},
      {"[playlist]\nFile1=a", THttpProbeKind::IniList},
      {"REM x\nPERFORMER \"p\"", THttpProbeKind::Cue},
      {QByteArray("ab\0#EXT", 7), THttpProbeKind::None},
      {"<html>", THttpProbeKind::None},
  };
  // A list marker need not come first, as "junk #EXTINF" shows, and #EXT wins over [playlist] when
  // both are there. The case with a zero byte passes its length, 7, because the constructor would
  // otherwise stop at the zero; text after such a byte doesn't count.
  for (const auto& k : kinds) EXPECT_EQ(ClassifyHttpProbe(k.head), k.kind) << k.head.toStdString();
}

TEST_F(PlaybackTest, AWinampPlugInPlaysWhatItsListNames) {
  // Plug-ins loaded earlier are dropped first, so the test works with those of the tones folder
  // alone.
  FreeWinampInPlugins();
  LoadWinampInPlugins(QStringLiteral(ZUV_WINAMP_TEST_PLUGINS "/tones"));
  setStringOption(QStringLiteral("WinampBaseString"), QStringLiteral(".BTS"));
  QTemporaryDir dir;
  const QString tone = dir.filePath(QStringLiteral("tone.bts"));
  QFile f(tone);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file holds a few letters of text and no sound data, so what plays has to come from the
  // plug-in.
  f.write("ms=3000");
  // Closing writes out what QFile still buffers; the player would otherwise find an empty file.
  f.close();
  ASSERT_TRUE(OpenAndWait(tone, 0, false, false)) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv Winamp Audio Source(IN_SINE.DLL)"))) << FilterNames().join(u',').toStdString();
  EXPECT_NE(MainForm->FSession.CurrentWinampSource, nullptr);
  // An open graph isn't enough: the position must move, which shows that the plug-in delivers
  // sound.
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
  // The close comes before the plug-ins are freed, so the source lets go of its plug-in while that
  // is still loaded.
  MainForm->CloseMenuClick();
  EXPECT_EQ(MainForm->FSession.CurrentWinampSource, nullptr);
  FreeWinampInPlugins();
}

// While an input plug-in plays, its menu shows and opens the plug-in's set-up, its information and
// the file's information.
TEST_F(PlaybackTest, TheWinampMenuOpensThePlayingPlugInsWindows) {
  FreeWinampInPlugins();
  LoadWinampInPlugins(QStringLiteral(ZUV_WINAMP_TEST_PLUGINS "/tones"));
  setStringOption(QStringLiteral("WinampBaseString"), QStringLiteral(".BTS"));
  QTemporaryDir dir;
  const QString tone = dir.filePath(QStringLiteral("tone.bts"));
  QFile f(tone);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ms=3000");
  f.close();
  auto shown = [] {
    // The popup works out the items' state anew only when it is marked dirty, so each look sets
    // the mark first.
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
    return MainForm->MenuItem(QStringLiteral("WinampCtrlMenu"))->Visible;
  };
  EXPECT_FALSE(shown());
  ASSERT_TRUE(OpenAndWait(tone, 0, false, false)) << Boxes.join(u'\n').toStdString();
  ASSERT_NE(MainForm->FSession.CurrentWinampSource, nullptr);
  EXPECT_TRUE(shown());
  using TCalls = const char* (*)();
  // The function is looked up through the handle of the plug-in that is playing, so the record
  // read is that of the very module the menu should reach.
  auto calls = reinterpret_cast<TCalls>(GetProcAddress(MainForm->FSession.CurrentWinampSource->FPlugIn->DLLHandle, "sineWindowCalls"));
  ASSERT_NE(calls, nullptr);
  // Copied into a string, since the next call may change the text behind the pointer. Its length
  // then cuts off earlier calls, leaving only those of the three clicks.
  const std::string before = calls();
  // The order of the clicks is the order expected in the record: set-up, the plug-in's
  // information, then the file's information with its path.
  for (const char* item : {"N174", "N175", "N176"}) MainForm->MenuItem(QString::fromLatin1(item))->Click();
  EXPECT_EQ(std::string(calls()).substr(before.size()), "config;about;info:" + tone.toStdString() + ";");
  MainForm->CloseMenuClick();
  EXPECT_FALSE(shown());
  FreeWinampInPlugins();
}

TEST_F(PlaybackTest, AQuickTimeMoviePlaysThroughItsEngineAndTheListMovesOn) {
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("a.mov"));
  QByteArray log;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v",
                                                 "mjpeg", movie},
                     &log, 60000, &log) != 0)
    GTEST_SKIP() << "no ffmpeg";
  // DirectShow is not asked first: the QuickTime list names the movie.
  setStringOption(QStringLiteral("DirectShowBaseString_"), QStringLiteral(".AVI"));
  // The list plays in name order: the movie, then the song.
  const QString next = dir.filePath(QStringLiteral("b.mp3"));
  ASSERT_TRUE(QFile::copy(Fixture("mono64.mp3"), next));
  // Two files are needed: the second one shows that the engine reports its end to the playlist.
  Play({movie, next});
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.CurrentQuickTimeSource != nullptr; }, 10000)) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv QuickTime Source Filter"))) << FilterNames().join(u',').toStdString();
  EXPECT_TRUE(Running());
  MainForm->FSession.SetVolume(0.5);  // reaches the movie, not a renderer of the graph
  // At its end the playlist goes on to the next file.
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == next && Running(); }, 15000));
  // The song plays without the QuickTime source, so the pointer must have been cleared when the
  // movie was torn down.
  EXPECT_EQ(MainForm->FSession.CurrentQuickTimeSource, nullptr);
}

TEST_F(PlaybackTest, ARealMediaClipPlaysThroughItsEngineAndWithoutItThroughDirectShow) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("a.rm"));
  QByteArray log;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi",
                                                 "-i", "sine=frequency=1000:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "rv20", "-c:a",
                                                 "ac3", clip},
                     &log, 60000, &log) != 0)
    GTEST_SKIP() << "no ffmpeg";
  setStringOption(QStringLiteral("DirectShowBaseString_"), QStringLiteral(".AVI"));
  const QString next = dir.filePath(QStringLiteral("b.mp3"));
  ASSERT_TRUE(QFile::copy(Fixture("mono64.mp3"), next));
  Play({clip, next});
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.CurrentRealMediaSource != nullptr; }, 10000)) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv RealMedia Source Filter"))) << FilterNames().join(u',').toStdString();
  EXPECT_TRUE(MainForm->FSession.FAMNetworkStatus);
  // Nine in ten of the 50 pictures reach the screen; at the end the list moves on.
  std::uint32_t drawn = 0;
  // The count is collected while waiting, because the allocator belongs to the clip's playback and
  // may be gone or replaced once the song runs. Keeping the maximum holds the clip's figure even
  // if a later allocator starts at zero.
  ASSERT_TRUE(WaitFor(
      [&] {
        if (MainForm->FSession.FMediaAllocator) drawn = std::max(drawn, MainForm->FSession.FMediaAllocator->FramesDrawn());
        return MainForm->FSession.FCurrentMediaFile == next && Running();
      },
      20000));
  // Two seconds at 25 pictures a second make 50, of which 45 are asked for; that leaves room for a
  // few late ones on a busy machine.
  EXPECT_GE(drawn, 45u);
  EXPECT_EQ(MainForm->FSession.CurrentRealMediaSource, nullptr);

  // Without the engine the clip goes the DirectShow way.
  MainForm->CloseMenuClick();
  // From here to the registration at the end the checks are EXPECT, not ASSERT: an early return
  // would leave the engine unregistered for the tests that follow.
  UnregisterVirtualModule(QStringLiteral("pnen3260.dll"));
  Play({clip});
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 10000)) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.CurrentRealMediaSource, nullptr);
  EXPECT_FALSE(FilterNames().contains(QStringLiteral("Zuv RealMedia Source Filter")));
  MainForm->CloseMenuClick();
  // The registration is shared by the whole process, so it is put back for later tests.
  RegisterRealEngineModule();
}

TEST_F(PlaybackTest, AnAviPlaysThroughTheMPlayerLibraryAndWithoutItThroughDirectShow) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("a.avi"));
  QByteArray log;
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi",
                                                 "-i", "sine=frequency=1000:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "mpeg4", "-c:a",
                                                 "mp3", clip},
                     &log, 60000, &log) != 0)
    GTEST_SKIP() << "no ffmpeg";
  // Neither DirectShow's list nor the other engines' name the file; the MPlayer list does.
  setStringOption(QStringLiteral("DirectShowBaseString_"), QStringLiteral(".MKV"));
  setStringOption(QStringLiteral("MPlayerString"), QStringLiteral(".AVI DVD://"));
  const QString next = dir.filePath(QStringLiteral("b.mp3"));
  ASSERT_TRUE(QFile::copy(Fixture("mono64.mp3"), next));
  // With ".MKV" as DirectShow's list and ".AVI" in MPlayer's, the clip goes to the library and the
  // song after it doesn't.
  Play({clip, next});
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.CurrentMPlayerSplitter != nullptr; }, 10000)) << Boxes.join(u'\n').toStdString();
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv MPlayer Source Filter"))) << FilterNames().join(u',').toStdString();
  // Nine in ten of the 50 pictures reach the screen; at the end the list moves on.
  std::uint32_t drawn = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        // The allocator can be null between files, so it is tested at each poll, and the highest
        // count survives the change to the song.
        if (MainForm->FSession.FMediaAllocator) drawn = std::max(drawn, MainForm->FSession.FMediaAllocator->FramesDrawn());
        return MainForm->FSession.FCurrentMediaFile == next && Running();
      },
      20000));
  EXPECT_GE(drawn, 45u);
  EXPECT_EQ(MainForm->FSession.CurrentMPlayerSplitter, nullptr);

  // Without the library the file goes the DirectShow way.
  MainForm->CloseMenuClick();
  // The same clip with the same lists now has to fall through to DirectShow. Only EXPECT may be
  // used until the module is registered again, or a failure would leave it missing for other
  // tests.
  UnregisterVirtualModule(QStringLiteral("mplayer.DLL"));
  Play({clip});
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 10000)) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(MainForm->FSession.CurrentMPlayerSplitter, nullptr);
  EXPECT_FALSE(FilterNames().contains(QStringLiteral("Zuv MPlayer Source Filter")));
  MainForm->CloseMenuClick();
  RegisterMPlayerModule();
}

TEST_F(PlaybackTest, AFlashMovieStandsInForAGraph) {
  // The fake player is registered for as long as this object lives, so it has to be made before
  // the movie is opened.
  fakeflash::TFakeFlashRegistration flash;
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("movie.swf"));
  QFile f(movie);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Four bytes are enough, as the fake stands in for a real player; FWS is the signature of an
  // uncompressed Flash file.
  f.write("FWS\x09");
  f.close();
  ASSERT_TRUE(OpenAndWait(movie, 0, false, false)) << Boxes.join(u'\n').toStdString();
  ASSERT_NE(MainForm->FSession.FlashMovieControl, nullptr);
  ASSERT_NE(TFakeFlash::Last, nullptr);
  EXPECT_EQ(TFakeFlash::Last->Url, movie);
  EXPECT_EQ(TFakeFlash::Last->Calls.count(QStringLiteral("Play")), 1);
  // The control must be a child of the panel and fill it, as it takes the place of the video
  // picture.
  EXPECT_EQ(MainForm->FSession.FlashMovieControl->parentWidget(), static_cast<QWidget*>(MainForm->MainPanel));
  EXPECT_EQ(MainForm->FSession.FlashMovieControl->geometry(), MainForm->MainPanel->rect());
  // No graph is built, yet the session must report that it is running, so the running state can't
  // depend on a graph alone.
  EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder);
  EXPECT_TRUE(Running());
  // Volume commands reach the program's output level: -903 is 66 % on the movie's scale.
  MainForm->FSession.SetVolume(0.5);
  DWORD level = 0;
  waveOutGetVolume(nullptr, &level);
  // 66 % of 65535 is 43253. The low word is the left channel and the high word the right, so both
  // carry the same value.
  EXPECT_EQ(level, (43253u << 16) | 43253u);
  MainForm->CloseMenuClick();
  EXPECT_EQ(MainForm->FSession.FlashMovieControl, nullptr);
  // The close has to destroy the control itself, not merely clear the session's pointer to it.
  EXPECT_EQ(TFakeFlash::Last, nullptr);
  // The output level outlasts the movie, so it is set back to full for later tests.
  waveOutSetVolume(nullptr, 0xFFFFFFFFu);
}

TEST_F(PlaybackTest, AnHttpAnswerThatIsAListPlaysItsFirstEntry) {
  TLoopbackHttpServer server;
  QFile song(Fixture("mono64.mp3"));
  ASSERT_TRUE(song.open(QIODevice::ReadOnly));
  server.Serve("/music/song.mp3", song.readAll());
  // Typed as a movie; the entry starts past the first 254 bytes and is relative to the list;
  // a local path in a remote list is never an entry.
  const QByteArray list = "#EXTM3U\n#EXTINF:2," + QByteArray(300, 'x') + "\n/etc/hostname\nsong.mp3\n";
  // Neither the address nor the content type hints at a list; only the #EXTM3U at the start of the
  // body does.
  server.Raw("/music/clip", answer("video/mp4", list));
  const int before = PlayListForm->FPlayList->GetCount();
  ASSERT_TRUE(OpenAndWait(byName(server, "/music/clip"), 0, false, false)) << Boxes.join(u'\n').toStdString();
  // The entry is resolved against the folder of the list's address: song.mp3 beside /music/clip
  // becomes /music/song.mp3.
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, byName(server, "/music/song.mp3"));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 0; }, 10000));
  EXPECT_EQ(PlayListForm->FPlayList->GetCount(), before);  // the list's entries are gone again
  // The saved copy of the list is gone again.
  EXPECT_TRUE(QDir(GetTempFolder() + ProgramTempFolderName).entryList({QStringLiteral("*.M3U")}, QDir::Files).isEmpty());
}

TEST_F(PlaybackTest, AnHttpAnswerThatIsAFlashMoviePlaysInThePanel) {
  fakeflash::TFakeFlashRegistration flash;
  TLoopbackHttpServer server;
  // With no extension and a neutral type, only the FWS at the start tells what this is. The 400
  // zero bytes make the body longer than the probed head.
  server.Raw("/game", answer("application/octet-stream", QByteArray("FWS\x09") + QByteArray(400, '\0')));
  ASSERT_TRUE(OpenAndWait(byName(server, "/game"), 0, false, false)) << Boxes.join(u'\n').toStdString();
  ASSERT_NE(MainForm->FSession.FlashMovieControl, nullptr);
  // The player is given the address itself, not the path of a saved copy.
  EXPECT_EQ(TFakeFlash::Last->Url, byName(server, "/game"));
  // Closed by hand so that the control is gone before the server and the fake's registration end
  // with the test.
  MainForm->CloseMenuClick();
}

}  // namespace
