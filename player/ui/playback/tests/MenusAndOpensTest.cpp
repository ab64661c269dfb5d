// The open dialog, rotation, stream choice and stream menu, bookmarks, the address window and
// remote controls, each through the real main window.
#include <QDir>
#include <cstring>
#include <QProcess>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "foundation/general/TextHelpers.h"
#include "foundation/files/DataFolder.h"
#include "foundation/misc/ZuvMisc.h"
#include "platform/dshow/GraphInterfaces.h"
#include "player/ui/playback/RemoteControlThread.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "tests/support/ModuleBuilder.h"

namespace {

// A loopback server that takes one client.
class TLoopbackServer {
 public:
  TLoopbackServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(FListen, 1) == 0 &&
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      Port = ntohs(a.sin_port);
  }
  ~TLoopbackServer() {
    Close();
    ::close(FListen);
  }
  bool Accept(int ms) {
    pollfd p{FListen, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    FPeer = ::accept(FListen, nullptr, nullptr);
    return FPeer >= 0;
  }
  void Send(const char* text) { (void)!::write(FPeer, text, std::strlen(text)); }
  void Close() {
    if (FPeer >= 0) ::close(FPeer);
    FPeer = -1;
  }
  int Port = 0;

 private:
  int FListen = -1, FPeer = -1;
};

bool Ffmpeg(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
  return p.waitForFinished(60000) && p.exitCode() == 0;
}

class MenusAndOpensTest : public PlaybackTest {
 protected:
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < PlayListForm->FPlayList->GetCount(); ++i) names << QFileInfo(PlayListForm->GetListFileName(i)).fileName();
    return names;
  }
  // The name of the stream the selector plays of the group (1 audio).
  QString PlayingStream(DWORD wanted = 1) const {
    IAMStreamSelect* s = MainForm->FSession.FAudioStreamSelect.Get();
    DWORD count = 0;
    if (!s || FAILED(s->Count(&count))) return QString();
    for (DWORD i = 0; i < count; ++i) {
      DWORD flags = 0, group = 0;
      WCHAR* name = nullptr;
      if (FAILED(s->Info(LONG(i), nullptr, &flags, nullptr, &group, &name, nullptr, nullptr))) continue;
      const QString n = name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString();
      if (name) CoTaskMemFree(name);
      if (group == wanted && flags) return n;
    }
    return QString();
  }
  QTemporaryDir FDir;
};

}  // namespace

TEST(OpenFileFilter, DefaultGroupsAndTheirUnionFirst) {
  const QStringList parts = OpenFileFilter().split(u'|');
  ASSERT_GE(parts.size(), 4);
  EXPECT_EQ(parts[0], QStringLiteral("가능한 모든 파일"));
  QStringList groups;
  QStringList union_;
  for (int i = 2; i + 1 < parts.size(); i += 2) {
    groups << parts[i];
    if (parts[i] != QStringLiteral("모든 파일")) union_ << parts[i + 1];
  }
  EXPECT_EQ(groups, (QStringList{QStringLiteral("비디오 파일"), QStringLiteral("오디오 파일"), QStringLiteral("재생 목록 파일"),
                                 QStringLiteral("기타 파일"), QStringLiteral("모든 파일")}));
  EXPECT_EQ(parts[1], union_.join(u';'));
  EXPECT_TRUE(parts[1].startsWith(QStringLiteral("*.3G2;*.3GP;")));
  EXPECT_EQ(parts.last(), QStringLiteral("*.*"));
}

TEST(MenuTexts, AccessKeysLanguageNamesAndBookmarkCaptions) {
  EXPECT_EQ(AccessKeyPrefix(0), QStringLiteral("&1 - "));
  EXPECT_EQ(AccessKeyPrefix(8), QStringLiteral("&9 - "));
  EXPECT_EQ(AccessKeyPrefix(9), QStringLiteral("&0 - "));
  EXPECT_EQ(AccessKeyPrefix(10), QStringLiteral("&A - "));
  EXPECT_EQ(AccessKeyPrefix(11), QStringLiteral("&B - "));
  EXPECT_EQ(TMainForm::LCIDToLanguageName(0), QStringLiteral("Unknown(0x0000)"));
  EXPECT_EQ(TMainForm::LCIDToLanguageName(0x0412), QStringLiteral("Korean"));
  EXPECT_EQ(TMainForm::GetLanguageName(QStringLiteral("KRCC")), QStringLiteral("KRCC(한국어)"));
  EXPECT_EQ(TMainForm::GetLanguageName(QStringLiteral("krcc")), QStringLiteral("krcc"));
  EXPECT_EQ(BookmarkKey(3725), QStringLiteral("01:02:05"));
  EXPECT_EQ(BookmarkKey(360000), QStringLiteral("100:00:00"));
  int seconds = -1;
  EXPECT_EQ(BookmarkCaption(0, QStringLiteral("00:01:30"), QStringLiteral("90*Opening"), &seconds),
            QStringLiteral("&1 - [00:01:30]  Opening"));
  EXPECT_EQ(seconds, 90);
  EXPECT_TRUE(BookmarkCaption(10, QStringLiteral("k"), QStringLiteral("1"), nullptr).startsWith(QStringLiteral("&K - ")));
  EXPECT_TRUE(BookmarkCaption(11, QStringLiteral("k"), QStringLiteral("x"), &seconds).startsWith(QStringLiteral("&L - ")));
  EXPECT_EQ(seconds, 0);
}

TEST(RotationReport, AngleOfTheRotationLine) {
  const struct {
    const char* line;
    int angle;
  } cases[] = {{"    Rotation : 90\u00b0", 90}, {"    Rotation : 270\u00b0", 270}, {"Rotation : 180\u00b0", 180},
               {"    Rotation : 90.000\u00b0", 90}, {"    Rotation : x\u00b0", 0}, {"    Width : 320 pixels", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(RotationAngleOfReport({QStringLiteral("General"), QString::fromUtf8(c.line)}), c.angle) << c.line;
}

TEST(RemoteEvents, WinLircAndUiceLines) {
  TRemoteEvent e;
  ASSERT_TRUE(TRemoteControlThread::ParseEvent(true, "0000000000001 0a PLAY remote", e));
  EXPECT_EQ(e.button, QStringLiteral("PLAY"));
  EXPECT_EQ(e.count, 10);
  ASSERT_TRUE(TRemoteControlThread::ParseEvent(false, "PLAY|zz", e));
  EXPECT_EQ(e.count, 0);
  EXPECT_FALSE(TRemoteControlThread::ParseEvent(true, "0000 00", e));
  EXPECT_FALSE(TRemoteControlThread::ParseEvent(false, "PLAY", e));
  QString host;
  int port = 0;
  TRemoteControlThread::SplitAddress(QStringLiteral("127.0.0.1"), host, port);
  EXPECT_EQ(port, 8765);
  TRemoteControlThread::SplitAddress(QStringLiteral("10.0.0.2:1234"), host, port);
  EXPECT_EQ(host, QStringLiteral("10.0.0.2"));
  EXPECT_EQ(port, 1234);
}

TEST_F(MenusAndOpensTest, TheOpenDialogPlaysTheChosenFileWithItsFolder) {
  const QString folder = FDir.filePath(QStringLiteral("f"));
  QDir().mkpath(folder);
  for (const char* n : {"c.mp4", "a.mp4", "b.mp4"})
    ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + u'/' + QLatin1String(n)));
  QString shownFilter, startedIn;
  TOpenDialog::SetHandler([&](TOpenDialog& d) {
    shownFilter = d.Filter;
    startedIn = d.InitialDir;
    d.Files = {folder + QStringLiteral("/b.mp4")};
    return true;
  });
  OpenWithFileMode = 2;
  MainForm->MenuItem(QStringLiteral("FileOpenMenu"))->Click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_TRUE(shownFilter.startsWith(QStringLiteral("가능한 모든 파일|")));
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")}));
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.endsWith(QStringLiteral("b.mp4")));
  // The list, first shown now, shows from its first entry with the playing one in view.
  PlayListForm->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(PlayListForm->OldPlayList->TopIndex(), 0);
  EXPECT_GE(PlayListForm->OldPlayList->VisibleRows(), 3);
  PlayListForm->hide();
  // The next time the dialog starts in the chosen file's folder; a cancel changes nothing. Its
  // title says what it does, also while a file plays.
  QString title;
  TOpenDialog::SetHandler([&](TOpenDialog& d) {
    startedIn = d.InitialDir;
    title = d.Title;
    return false;
  });
  MainForm->MenuItem(QStringLiteral("FileOpenMenu"))->Click();
  EXPECT_EQ(QDir(startedIn), QDir(folder));
  EXPECT_EQ(title, QStringLiteral("파일 열기"));
  EXPECT_EQ(Listed().size(), 3);
  // Mode 0: only what was chosen, the first in order plays.
  OpenWithFileMode = 0;
  TOpenDialog::SetHandler([&](TOpenDialog& d) {
    d.Files = {folder + QStringLiteral("/c.mp4"), folder + QStringLiteral("/a.mp4")};
    return true;
  });
  MainForm->MenuItem(QStringLiteral("FileOpenMenu"))->Click();
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile.endsWith(QStringLiteral("a.mp4")); }, 15000));
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("c.mp4")}));
  OpenWithFileMode = 1;
}

TEST_F(MenusAndOpensTest, SubtitleNameTests) {
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("http://h/sub/a.SRT?x=1.mp4")));
  EXPECT_TRUE(TMainForm::IsCaptionFile(QStringLiteral("/m/a.Smi")));
  EXPECT_FALSE(TMainForm::IsCaptionFile(QStringLiteral("/m.smi/a")));
  QFile sister(FDir.filePath(QStringLiteral("~VYXDATS.smi")));
  ASSERT_TRUE(sister.open(QIODevice::WriteOnly));
  sister.close();
  EXPECT_TRUE(TMainForm::IsCaptionLocalFile(FDir.filePath(QStringLiteral("~VYXDATA.TMP"))));
  EXPECT_FALSE(TMainForm::IsCaptionLocalFile(FDir.filePath(QStringLiteral("other.TMP"))));
}

TEST_F(MenusAndOpensTest, RotatedVideosTurnUprightAndTheRendererComesBack) {
  const QString r90 = FDir.filePath(QStringLiteral("r90.mp4")), flat = FDir.filePath(QStringLiteral("flat.mp4"));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Fixture("h264-aac.mp4"), QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), r90}));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), flat));
  SetOption(QStringLiteral("VideoRenderDevice"), 16);
  ChangeTBFilter = true;  // by hand: cleared at the next start
  Play({r90});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  // The library reports that file as turned by 270 degrees: the transform turns it back.
  EXPECT_EQ(RotateImage.load(), 2);
  EXPECT_FALSE(ChangeTBFilter);
  EXPECT_EQ(Stored("VideoRenderDevice"), 5);
  ASSERT_NE(MainForm->FSession.GetVideoTrans(), nullptr);
  EXPECT_TRUE(MainForm->FSession.GetVideoTrans()->FUseRotateImage);
  // A player killed now takes the renderer back when it starts again.
  delete MainForm;
  MainForm = nullptr;
  EXPECT_EQ(Stored("VideoRenderDevice"), 5);
  AutoRotationState = 0;
  MainForm = new TMainForm();
  PlayListForm->SetHost(MainForm);
  EXPECT_EQ(Stored("VideoRenderDevice"), 16);
  MainForm->show();
  Play({r90});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(Stored("VideoRenderDevice"), 5);
  Play({flat});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == flat; }, 15000));
  EXPECT_EQ(RotateImage.load(), 0);
  EXPECT_EQ(Stored("VideoRenderDevice"), 16);
  EXPECT_FALSE(MainForm->FSession.GetVideoTrans() && MainForm->FSession.GetVideoTrans()->FUseRotateImage);
}

TEST_F(MenusAndOpensTest, ReportsOfTenLinesOrAHalfTurn) {
  QStringList report(10, QStringLiteral("x : y"));
  report[3] = QStringLiteral("    Rotation : 90\u00b0");
  AutoRotationState = 0;
  MainForm->FSession.AutoRotation(report);
  EXPECT_EQ(AutoRotationState, 0);
  EXPECT_EQ(RotateImage.load(), 0);
  report << QStringLiteral("x : y");
  report[3] = QStringLiteral("    Rotation : 180\u00b0");
  MainForm->FSession.AutoRotation(report);
  EXPECT_EQ(AutoRotationState, 2);
  EXPECT_TRUE(ChangeTBFilter && ChangeLRFilter);
  EXPECT_EQ(RotateImage.load(), 0);
  MainForm->FSession.AutoRotation_ReSet();
  EXPECT_FALSE(ChangeTBFilter || ChangeLRFilter);
  AutoRotationState = 0;
}

// Russian first, English flagged default: no preference word names either, so the default plays;
// a Korean track wins over the default by the default preference words.
TEST_F(MenusAndOpensTest, TheDefaultTrackPlaysUnlessAPreferenceNamesAnother) {
  const QString mkv = FDir.filePath(QStringLiteral("two.mkv")), kor = FDir.filePath(QStringLiteral("kor.mkv"));
  const QStringList common{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc=size=160x120:rate=25:duration=6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=6"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=880:duration=6"),
                           QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                           QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                           QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-disposition:a:0"), QStringLiteral("0"),
                           QStringLiteral("-disposition:a:1"), QStringLiteral("default")};
  ASSERT_TRUE(Ffmpeg(common + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=rus"),
                                          QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"), mkv}));
  ASSERT_TRUE(Ffmpeg(common + QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=kor"),
                                          QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"), kor}));
  for (int lang : {LangKorean, LangEnglish}) {
    SetUserLocaleLanguage(lang);
    Play({mkv});
    ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == mkv; }, 15000));
    EXPECT_TRUE(PlayingStream().contains(QStringLiteral("eng"))) << PlayingStream().toStdString() << " locale " << lang;
  }
  SetUserLocaleLanguage(LangKorean);
  Play({kor});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == kor; }, 15000));
  EXPECT_TRUE(PlayingStream().contains(QStringLiteral("kor"))) << PlayingStream().toStdString();
  // The stream menu lists both, the playing one checked; the other item switches, and a reload
  // keeps the choice.
  MainForm->MainMenuPopup(nullptr);
  MainForm->BuildAudioStreamMenu(0);
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("AudioSelectMenu"));
  std::vector<TMenuItem*> streams;
  for (int i = 1; i < menu->Count() && menu->Items(i)->Name.isEmpty(); ++i)
    if (!menu->Items(i)->IsLine()) streams.push_back(menu->Items(i));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_TRUE(streams[0]->Checked && !streams[1]->Checked);
  EXPECT_TRUE(streams[0]->Caption.contains(QStringLiteral("kor")));
  EXPECT_EQ(streams[0]->Tag, -1);
  EXPECT_TRUE(menu->Items(0)->Visible);
  streams[1]->Click();
  ASSERT_TRUE(WaitFor([&] { return PlayingStream().contains(QStringLiteral("eng")); }, 5000));
  MainForm->ReLoadMovie(false);
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_TRUE(PlayingStream().contains(QStringLiteral("eng"))) << PlayingStream().toStdString();
  // Another medium starts from its own default again.
  Play({mkv});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == mkv; }, 15000));
  EXPECT_EQ(MainForm->FSession.FOldAudioSelect, -1);
}

TEST_F(MenusAndOpensTest, BookmarksAreStoredOpenedSteppedAndRemoved) {
  ASSERT_NE(MainForm->FBMIni, nullptr);
  const QString file = Fixture("h264-aac.mp4");
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.GetMediaCurrentTime() > 10000000; }, 15000));
  const std::int64_t s = MainForm->FSession.GetMediaCurrentTime() / 10000000;
  TMenuItem* add = MainForm->MenuItem(QStringLiteral("_BookmarkAddMenu"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->ShortCut, TextToShortCut(QStringLiteral("P")));
  ASSERT_TRUE(MainForm->FormShortCut(add->ShortCut, Qt::NoModifier));
  QStringList keys;
  MainForm->FBMIni->ReadSection(file, keys);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(MainForm->FBMIni->ReadString(file, keys[0], QString()).toLongLong(), s);
  MainForm->BuildBookmarkMenu();
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("BookmarkMenu"));
  ASSERT_TRUE(menu->Visible);
  TMenuItem* prev = MainForm->MenuItem(QStringLiteral("_BookmarkPrevChapter"));
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(prev->ShortCut, TextToShortCut(QStringLiteral("Alt+PgUp")));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.GetMediaCurrentTime() / 10000000 >= s + 1; }, 10000));
  // The heartbeat's menu refresh makes the list anew meanwhile: the item is looked up again.
  prev = MainForm->MenuItem(QStringLiteral("_BookmarkPrevChapter"));
  ASSERT_NE(prev, nullptr);
  prev->Click();
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.GetMediaCurrentTime() / 10000000 == s; }, 5000));
  // With automatic deletion the used bookmark leaves the store.
  BookMarkAutoDel = true;
  MainForm->BuildBookmarkMenu();
  MainForm->MenuItem(QStringLiteral("_BookmarkNextChapter"))->Click();
  keys.clear();
  MainForm->FBMIni->ReadSection(file, keys);
  EXPECT_TRUE(keys.isEmpty());
  BookMarkAutoDel = false;
  // The store is written as UTF-16 when the window closes.
  MainForm->FBMIni->WriteInteger(QStringLiteral("http://u:p@h/x"), QStringLiteral("00:00:01"), 1);
  MainForm->FBMIniDirty = true;
  MainForm->SaveBookmarkStore();
  QFile stored(GetDataFolder() + QStringLiteral("BookMark.ini"));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray bytes = stored.readAll();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  MainForm->FBMIni->EraseSection(QStringLiteral("http://u:p@h/x"));
  MainForm->FBMIniDirty = true;
  MainForm->SaveBookmarkStore();
}

TEST_F(MenusAndOpensTest, TheAddressWindowOpensTheTrimmedAddress) {
  TURLInputForm::SetModalHandler([](TURLInputForm& f) {
    f.ComboBox1->setEditText(QStringLiteral("  http://127.0.0.1:1/none.mp4  "));
    return 1;
  });
  MainForm->MenuItem(QStringLiteral("URLOpenMenu"))->Click();
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("none.mp4")});
  EXPECT_EQ(PlayListForm->GetListFileName(0), QStringLiteral("http://127.0.0.1:1/none.mp4"));
  EXPECT_EQ(MainForm->FOpenDialogFileName, QStringLiteral("http://127.0.0.1:1/none.mp4"));
  // The open-file button opens the file dialog instead; a cancel changes nothing.
  bool dialog = false;
  TOpenDialog::SetHandler([&](TOpenDialog&) { return dialog = true, false; });
  TURLInputForm::SetModalHandler([](TURLInputForm&) { return TURLInputForm::ResultOpenFile; });
  MainForm->MenuItem(QStringLiteral("URLOpenMenu"))->Click();
  EXPECT_TRUE(dialog);
  TURLInputForm::SetModalHandler([](TURLInputForm&) { return 2; });
  MainForm->MenuItem(QStringLiteral("URLOpenMenu"))->Click();
  EXPECT_EQ(Listed().size(), 1);
}

// A WinLIRC server on the loopback: the mapped item acts on the first event and every fifth
// repeat, two events in one write both count, and a closed server ends the thread.
TEST_F(MenusAndOpensTest, RemoteButtonsClickTheirMappedItem) {
  TLoopbackServer server;
  ASSERT_GT(server.Port, 0);
  MainForm->FKeyIni = std::make_unique<TZuvMemIniFile>(FDir.filePath(QStringLiteral("ZuvKey.ini")), TEncoding::Unicode());
  MainForm->FKeyIni->WriteString(QStringLiteral("ZuvRemoteKey"), QStringLiteral("N36"), QStringLiteral("PLAY"));
  int clicks = 0;
  MainForm->MenuItem(QStringLiteral("N36"))->OnClick = [&](TMenuItem*) { ++clicks; };
  TRemoteControlThread thread(true, QStringLiteral("127.0.0.1:%1").arg(server.Port));
  ASSERT_TRUE(server.Accept(5000));
  server.Send("0000 00 PLAY remote\n");
  ASSERT_TRUE(WaitFor([&] { return clicks == 1; }, 5000));
  server.Send("0000 03 PLAY remote\n0000 05 PLAY remote\n0000 0");
  ASSERT_TRUE(WaitFor([&] { return clicks == 2; }, 5000));
  server.Send("a PLAY remote\n");
  ASSERT_TRUE(WaitFor([&] { return clicks == 3; }, 5000));
  server.Close();
  EXPECT_TRUE(WaitFor([&] { return thread.Finished(); }, 5000));
  // While the keys page listens the button only names itself.
  MainForm->RemoteKeyCapture = [](const QString& b) { return b == QStringLiteral("PLAY"); };
  MainForm->HandleRemoteKey(QStringLiteral("PLAY"), 0);
  EXPECT_EQ(clicks, 3);
  MainForm->RemoteKeyCapture = nullptr;
}

// The real play/pause item, not a stand-in: a paused file plays again on the remote's PLAY.
TEST_F(MenusAndOpensTest, TheRemotesPlayButtonResumesAPausedFile) {
  const QString file = FDir.filePath(QStringLiteral("tone.wav"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=20", file});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  TLoopbackServer server;
  ASSERT_GT(server.Port, 0);
  MainForm->FKeyIni = std::make_unique<TZuvMemIniFile>(FDir.filePath(QStringLiteral("ZuvKey.ini")), TEncoding::Unicode());
  MainForm->FKeyIni->WriteString(QStringLiteral("ZuvRemoteKey"), QStringLiteral("N36"), QStringLiteral("PLAY"));
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  MainForm->MenuItem(QStringLiteral("N36"))->Click();
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.IsPausedMedia(); }, 5000));
  TRemoteControlThread thread(true, QStringLiteral("127.0.0.1:%1").arg(server.Port));
  ASSERT_TRUE(server.Accept(5000));
  PumpFor(1500);  // a button pressed some time after the connection
  server.Send("000000000000f00f 00 PLAY myremote\n");
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 5000));
  server.Close();
}

// A ZIP holding a tracker module lists the module as its member, and the member plays.
TEST_F(MenusAndOpensTest, ATrackerModuleInsideAZipPlays) {
  QFile mod(FDir.filePath(QStringLiteral("song.mod")));
  ASSERT_TRUE(mod.open(QIODevice::WriteOnly));
  mod.write(ModModule(3, 120, {{{0, 428}}, {{0, 388}}}, {0, 1, 0, 1}));
  mod.close();
  QProcess zip;
  zip.setWorkingDirectory(FDir.path());
  zip.start(QStringLiteral("zip"), {"-q", "song.zip", "song.mod"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  Play({FDir.filePath(QStringLiteral("song.zip"))});
  EXPECT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_TRUE(MainForm->CurrentMediaFile().startsWith(QStringLiteral("zip://"))) << MainForm->CurrentMediaFile().toStdString();
}

// "Open external audio": the sound files picked join the playing video, which opens again with
// them and plays the first of them.
TEST_F(MenusAndOpensTest, AnExternalSoundJoinsThePlayingVideo) {
  const QString video = FDir.filePath(QStringLiteral("silent.mp4")), sound = FDir.filePath(QStringLiteral("voice.wav"));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=160x120:rate=25:duration=6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=6"), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"), video}));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=880:duration=6"), sound}));
  Play({video});
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == video; }, 15000));
  QString offered;
  TOpenDialog::SetHandler([&](TOpenDialog& d) {
    offered = d.Filter;
    EXPECT_TRUE(d.AllowMultiSelect);
    d.Files = QStringList{sound};
    d.FileName = sound;
    return true;
  });
  MainForm->MenuItem(QStringLiteral("ExternalAudioMenu"))->Click();
  EXPECT_TRUE(offered.contains(QLatin1String("*.wav")));
  // The graph's sound switcher holds both sounds, the attached one enabled.
  auto chosen = [] {
    QStringList names;
    if (!MainForm->FSession.FMediaGraphBuilder) return names.join(u'|');
    for (const auto& f : GraphFilters(MainForm->FSession.FMediaGraphBuilder.Get())) {
      if (auto s = QueryAs<IAMStreamSelect>(f.Get()))
        for (const TSelectableStream& stream : SelectableStreams(s.Get()))
          names << stream.name + (stream.flags ? QStringLiteral(" [x]") : QString());
    }
    return names.join(u'|');
  };
  ASSERT_TRUE(WaitFor([&] { return Running() && chosen().contains(QLatin1String("voice.wav [x]")); }, 4000))
      << chosen().toStdString();
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, video);
  EXPECT_EQ(MainForm->FSession.FExternalAudioList.GetCount(), 0);  // attached to that open only
}
