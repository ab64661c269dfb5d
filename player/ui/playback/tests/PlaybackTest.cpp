// The main window's open road on real files: the graph it builds, the list played in order, the
// end of a medium and the completion operations, seeking onto key frames, clip ranges, pause,
// volume and the failures that keep the player running.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRandomGenerator>
#include <QThread>
#include "foundation/utils/ScopedRestore.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/ResumeStore.h"
#include "foundation/options/OptionKeys.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "tests/support/IcyStream.h"
#include "tests/support/LoopbackTcpServer.h"

namespace {

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

constexpr std::int64_t kSecond = 10000000;

std::int64_t position() {
  LONGLONG p = -1;
  if (MainForm->FSession.FMediaSeeking) MainForm->FSession.FMediaSeeking->GetCurrentPosition(&p);
  return p;
}

}  // namespace

TEST_F(PlaybackTest, PlaysTheListInOrderThenRunsTheCompletionOperation) {
  const QString a = Fixture("h264-aac.mp4"), b = Fixture("mpeg4-mp3.mov");
  SetOption(QStringLiteral("VideoCompOperation"), 3);
  QStringList opened;
  Play({a, b});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 10000));
  opened << MainForm->FSession.FCurrentMediaFile;
  // The graph: the audio transform in front of the renderer, the video transform in front of the
  // renderer the graph ended in.
  const QStringList names = FilterNames();
  EXPECT_TRUE(names.contains(QStringLiteral("Zuv Audio Transform(Copy)"))) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Zuv Video Transform"))) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Default DirectSound Device"))) << names.join(u',').toStdString();
  EXPECT_NE(MainForm->FSession.FVideoCodec, QStringLiteral("No codec"));
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == b && Running(); }, 15000));
  opened << MainForm->FSession.FCurrentMediaFile;
  ASSERT_TRUE(WaitFor([&] { return !MainForm->isVisible(); }, 15000));
  EXPECT_EQ(opened, (QStringList{a, b}));
  EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder);
  EXPECT_EQ(ActiveOpenFileThread.load(), nullptr);
}

TEST_F(PlaybackTest, TheEndOfTheListWithCompletionZeroOpensTheNextAlbum) {
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("AlbumOpenMenu"));
  ASSERT_NE(menu, nullptr);
  // The stored albums follow the default one, which the playlist window keeps.
  for (const char* album : {"A", "B", "C"}) {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("WideAlbum\\") + QLatin1String(album), true);
    ASSERT_TRUE(key.Open());
  }
  MainForm->BuildAlbumMenu(false);
  ASSERT_EQ(menu->Count(), 7);
  EXPECT_EQ(menu->Items(3)->Caption, QStringLiteral("&1 - ") + BaseAlbum);
  EXPECT_EQ(menu->Items(4)->Caption, QStringLiteral("&2 - A"));
  EXPECT_EQ(menu->Items(6)->ShortCut, TextToShortCut(QStringLiteral("Shift+4")));
  // Previous and next wrap; from an album the menu does not hold they start at either end. The
  // window rebuilds the menu from the stored albums whenever its heartbeat finds it stale, so it
  // is rebuilt before each click here; the default album stays stored for it ("EmptyPlayList"
  // removes it at every save of an album).
  EmptyPlayList = false;
  const QString base = BaseAlbum;
  const struct {
    QString current;
    int step;  // the item of the menu: 0 previous, 1 next
    QString opened;
  } cases[] = {{"A", 0, base}, {"B", 0, "A"}, {"C", 1, base}, {base, 1, "A"}, {"none", 0, "C"}, {"other", 1, base}};
  for (const auto& c : cases) {
    PlayListForm->FCurrAlbum = c.current;
    MainForm->BuildAlbumMenu(false);
    MainForm->AlblumSelectClick(menu->Items(c.step));
    EXPECT_EQ(PlayListForm->FCurrAlbum, c.opened) << c.current.toStdString() << " " << c.step;
  }
  // The next album holds a file, which plays once the list has ended.
  const QString clip = Fixture("h264-aac.mp4");
  {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("WideAlbum\\C"), true);
    SettingsStore->WriteString(QStringLiteral("clip"), clip + QStringLiteral("*0*0*0**"));
  }
  PlayListForm->LoadAlbum(QStringLiteral("B"), false);
  SetOption(QStringLiteral("VideoCompOperation"), 0);
  int index = PlayListForm->AddFileToList(clip, QString(), 0, 0);
  PlayListForm->SetPosition(index);
  PlayListForm->PlayModeFile(true);
  ASSERT_TRUE(WaitFor([&] { return PlayListForm->FCurrAlbum == QStringLiteral("C"); }, 20000));
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, clip);
  PlayListForm->LoadAlbum(BaseAlbum, false);
}

TEST_F(PlaybackTest, AudioSettingsShapeTheGraph) {
  const QString file = Fixture("h264-aac.mp4");
  struct TCase {
    const char* option;
    int value;
    const char* present;
    const char* absent;
  } cases[] = {
      {"AudioTransType", 1, "Zuv Audio Transform(Inpalce)", "Zuv Audio Transform(Copy)"},
      {"AudioTransType", 2, "Default DirectSound Device", "Zuv Audio Transform(Copy)"},
      // A device past the list leaves the graph's own renderer in place.
      {"AudioOutDevice_1", 99, "DirectSound Renderer", "Default DirectSound Device"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.option);
    SetOption(QString::fromLatin1(c.option), c.value);
    ASSERT_TRUE(OpenAndWait(file, 0, false, false));
    const QStringList names = FilterNames();
    EXPECT_TRUE(names.contains(QString::fromLatin1(c.present))) << c.present << " in " << names.join(u',').toStdString();
    if (*c.absent) EXPECT_FALSE(names.contains(QString::fromLatin1(c.absent))) << names.join(u',').toStdString();
    MainForm->ClearInterface();
    SetOption(QString::fromLatin1(c.option), 0);
  }
}

TEST_F(PlaybackTest, TransformLeftOutForExcludedCodecs) {
  const QString file = Fixture("h264-aac.mp4");
  SetOption(QStringLiteral("VideoTransType"), 1);
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  EXPECT_FALSE(FilterNames().contains(QStringLiteral("Zuv Video Transform")));
  EXPECT_EQ(MainForm->FSession.FVideoCodecFCC, QStringLiteral("AVC1"));
  MainForm->ClearInterface();
  // Without the codec exclusion the transform goes in again.
  SetOption(QStringLiteral("UseVideoNotUseFCC"), 0);
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv Video Transform")));
}

// The open's thread may still collect key frames when the window is gone: the job keeps the list
// it fills.
TEST_F(PlaybackTest, AKeyFrameJobRunsOnAfterItsWindowIsGone) {
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));
  std::function<void()> job = MainForm->FSession.KeyFrameJob();
  const std::shared_ptr<TKeyFrames> frames = MainForm->FSession.KeyFrames;
  delete MainForm;
  MainForm = nullptr;
  job();
  // The window's teardown moved the generation on: the list is for a medium no longer open.
  EXPECT_EQ(frames->List.Count(), 0);
  EXPECT_FALSE(frames->Loaded);
}

TEST_F(PlaybackTest, SeeksLandOnKeyFramesByDirection) {
  const QString file = Fixture("gop25.mp4");
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.KeyFrames->Loaded.load(); }, 5000));
  MainForm->PauseMedia();
  struct TStep {
    std::int64_t target;
    int direction;
    std::int64_t lands;
  } steps[] = {
      {24 * kSecond / 10, 0, 2 * kSecond},   // nearest
      {26 * kSecond / 10, 0, 3 * kSecond},   // nearest, the later one
      {3 * kSecond, -1, 2 * kSecond},        // back from a key frame: the one before
      {24 * kSecond / 10, 1, 3 * kSecond},   // forward
      {3 * kSecond, 1, 4 * kSecond},         // forward from a key frame: the one after
  };
  for (const TStep& s : steps) {
    MainForm->FSession.MediaSeek(s.target, s.direction);
    EXPECT_EQ(MainForm->FSession.LastSeekTarget, s.lands) << s.target << " " << s.direction;
    EXPECT_EQ(position(), s.lands);
  }
  // The same backward step twice in a row goes two key frames back the second time.
  MainForm->FSession.MediaSeek(15 * kSecond / 10, 0);
  MainForm->FSession.MediaSeek(45 * kSecond / 10, -1);
  EXPECT_EQ(MainForm->FSession.LastSeekTarget, 4 * kSecond);
  MainForm->FSession.MediaSeek(45 * kSecond / 10, -1);
  EXPECT_EQ(MainForm->FSession.LastSeekTarget, 2 * kSecond);
}

TEST_F(PlaybackTest, PausedNothingReachesTheSinksAndTimeStands) {
  const QString file = Fixture("gop25.mp4");
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > kSecond / 2; }, 5000));
  MainForm->PauseMedia();
  EXPECT_TRUE(MainForm->FSession.IsPausedMedia());
  const std::int64_t at = MainForm->FSession.GetMediaCurrentTime();
  PumpFor(600);
  EXPECT_LE(std::llabs(MainForm->FSession.GetMediaCurrentTime() - at), kSecond / 20);
  MainForm->ResumeMedia();
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.GetMediaCurrentTime() > at + kSecond / 4; }, 5000));
  // While an open is under way the times read 0.
  TRestore<std::atomic<bool>> opening(MainForm->FSession.MediaOpening, true);
  EXPECT_EQ(MainForm->FSession.GetMediaCurrentTime(), 0);
  EXPECT_EQ(MainForm->FSession.GetMediaTotalTime(), 0);
  EXPECT_FALSE(MainForm->IsPlayPauseMedia());
  EXPECT_TRUE(MainForm->FSession.IsPausedStop());
}

TEST_F(PlaybackTest, ClipRangePlaysPartOfTheFileWithClipTimes) {
  const QString file = Fixture("long.mp4");
  ASSERT_TRUE(OpenAndWait(QStringLiteral("<30,90>") + file, 0, false, false));
  EXPECT_EQ(MainForm->FSession.FStartRelPos, 30 * kSecond);
  EXPECT_EQ(MainForm->FSession.FEndRelPos, 90 * kSecond);
  EXPECT_EQ(MainForm->FSession.GetMediaTotalTime(), 60 * kSecond);
  EXPECT_GE(position(), 29 * kSecond);
  EXPECT_LT(MainForm->FSession.GetMediaCurrentTime(), 2 * kSecond);
  // The same file with another range: nothing is rebuilt.
  IGraphBuilder* graph = MainForm->FSession.FMediaGraphBuilder.Get();
  ASSERT_TRUE(OpenAndWait(QStringLiteral("<10,0>") + file, 0, false, false));
  EXPECT_EQ(MainForm->FSession.FMediaGraphBuilder.Get(), graph);
  EXPECT_EQ(MainForm->FSession.FStartRelPos, 10 * kSecond);
  EXPECT_EQ(MainForm->FSession.GetMediaTotalTime(), 90 * kSecond);
}

TEST_F(PlaybackTest, EarlyCompleteGoesIdleAndTheFirstVideoSizeStays) {
  // The windowed VMR-9: the transform follows the window's size and reports the new size.
  SetOption(QStringLiteral("VideoRenderDevice"), 3);
  const QString file = Fixture("gop25.mp4");
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  auto sink = QueryAs<IMediaEventSink>(MainForm->FSession.FMediaGraphBuilder.Get());
  ASSERT_TRUE(sink);
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.FChangedSize.width() != 0; }, 3000));
  const QSize first = MainForm->FSession.FChangedSize;
  sink->Notify(10, (1000 << 16) | 1000, 0);
  PumpFor(100);
  EXPECT_EQ(MainForm->FSession.FChangedSize, first);
  // A completion before the end is not the end of the medium: the idle picture, no next entry.
  sink->Notify(1, 0, 1);
  sink->Notify(1, 0, 2);
  ASSERT_TRUE(WaitFor([] { return !MainForm->FSession.FMediaGraphBuilder; }, 3000));
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.isEmpty());
}

TEST_F(PlaybackTest, OneEntryRepeatsInPlaceAndStopAtStartPauses) {
  const QString file = Fixture("short.mp4");
  SetOption(QStringLiteral("VideoCompOperation"), 1);
  Play({file});
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FMediaGraphBuilder && Running(); }, 10000));
  IGraphBuilder* graph = MainForm->FSession.FMediaGraphBuilder.Get();
  // At the end the same graph runs again from the start.
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > kSecond / 4; }, 5000));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() < kSecond / 8; }, 5000));
  EXPECT_EQ(MainForm->FSession.FMediaGraphBuilder.Get(), graph);
  EXPECT_TRUE(Running());
  SetOption(QStringLiteral("VideoCompOperation"), 2);
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.IsPausedMedia(); }, 5000));
  EXPECT_EQ(MainForm->FSession.GetMediaCurrentTime(), 0);
  EXPECT_EQ(MainForm->FSession.FMediaGraphBuilder.Get(), graph);
}

TEST_F(PlaybackTest, VolumeMapsOntoTheRenderer) {
  const QString file = Fixture("h264-aac.mp4");
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  ASSERT_TRUE(MainForm->FSession.MainBasicAudio);
  const std::pair<double, LONG> cases[] = {{0.5, -903}, {0.01, -6000}, {0.99, 0}, {1, 0}, {0, -10000}};
  for (const auto& [pos, expected] : cases) {
    MainForm->FSession.SetVolume(pos);
    LONG v = 1;
    MainForm->FSession.MainBasicAudio->get_Volume(&v);
    EXPECT_EQ(v, expected) << pos;
  }
}

TEST_F(PlaybackTest, FailuresAreReportedAndThePlayerGoesOn) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.mp4"));
  EXPECT_FALSE(OpenAndWait(missing, 0, false, false));
  ASSERT_EQ(Boxes.size(), 1);
  EXPECT_TRUE(Boxes[0].contains(missing + u'\r' + QStringLiteral("위 파일을 열 수 없거나 찾을 수 없습니다.")));
  // Bytes no splitter takes, and an MP4 cut before its index.
  const QString random = dir.filePath(QStringLiteral("random.mp4"));
  {
    QFile f(random);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(65536, 0);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    f.write(bytes);
  }
  const QString cut = dir.filePath(QStringLiteral("cut.mp4"));
  {
    QFile in(Fixture("h264-aac.mp4")), out(cut);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    const QByteArray all = in.readAll();
    out.write(all.left(all.indexOf("moov") - 8));
  }
  for (const QString& bad : {random, cut}) {
    Boxes.clear();
    EXPECT_FALSE(OpenAndWait(bad, 0, false, false));
    ASSERT_EQ(Boxes.size(), 1) << bad.toStdString();
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("Error Num:"))) << Boxes[0].toStdString();
    EXPECT_FALSE(MainForm->FSession.FMediaGraphBuilder);
    EXPECT_FALSE(MainForm->FSession.MediaOpening);
  }
  // A video nothing decodes: the graph result window lists its pin and dumps its type.
  QStringList deadEnds;
  QString report;
  TGraphResultForm::SetModalHandler([&](TGraphResultForm& f) {
    for (int i = 0; i < f.ComboBox1->count(); ++i) deadEnds << f.ComboBox1->itemText(i);
    report = f.Memo1->toPlainText();
    return 2;
  });
  EXPECT_FALSE(OpenAndWait(Fixture("unknown-fourcc.avi"), 0, false, false));
  ASSERT_FALSE(deadEnds.isEmpty());
  EXPECT_TRUE(deadEnds[0].endsWith(QStringLiteral("::Video Out"))) << deadEnds[0].toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("biCompression: ZZZZ")));
  EXPECT_TRUE(report.contains(QStringLiteral("[System Info]")));
  EXPECT_TRUE(report.contains(QStringLiteral("PLAYBACK INFO")));
  // An address nothing answers: the error information window with it.
  Boxes.clear();
  const QString unreachable = QStringLiteral("http://127.0.0.1:9/none.mp4");
  EXPECT_FALSE(OpenAndWait(unreachable, 0, false, false));
  ASSERT_TRUE(WaitFor([&] { return !Boxes.isEmpty(); }, 10000));
  EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("에러 정보: ") + unreachable)) << Boxes[0].toStdString();
  EXPECT_TRUE(Boxes[0].endsWith(ErrorMessage2)) << Boxes[0].toStdString();
  // With the move to the next entry on, a failed entry gives way to the next one after 2 s.
  Boxes.clear();
  SetOption(QStringLiteral("AutoPlayNextFile"), 1);
  SetOption(QStringLiteral("UseAutoPlayAudio"), 0);
  const QString good = Fixture("h264-aac.mp4");
  // A file whose pins nothing took goes the same way: its dead ends are for the report only.
  for (const QString& bad : {random, Fixture("unknown-fourcc.avi")}) {
    SCOPED_TRACE(bad.toStdString());
    MainForm->ReceivedCalls.clear();
    Play({bad, good});
    ASSERT_TRUE(WaitFor([] { return !MainForm->MediaBusy(); }, 10000));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(MainForm->ReceivedCalls.contains(QStringLiteral("Title 재생 실패로 다음 파일을 재생합니다.")));
    EXPECT_TRUE(MainForm->ReTryTimer.isActive());
    ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == good && Running(); }, 6000));
  }
}

TEST_F(PlaybackTest, AnOpenFromAMessageDuringAnOpenWaitsForIt) {
  const QString first = Fixture("h264-aac.mp4"), second = Fixture("gop25.mp4");
  int nested = -1;
  QTimer::singleShot(0, [&] { nested = MainForm->OpenMovie(second, 0, false, false) ? 1 : 0; });
  QString playedAtTheEnd;
  ASSERT_TRUE(OpenAndWait(first, 0, false, false, [&] { playedAtTheEnd = MainForm->FSession.FCurrentMediaFile; }));
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(playedAtTheEnd, first);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == second && Running(); }, 5000));
}

TEST_F(PlaybackTest, ResumePositionIsStoredAndUsedThenDeletedAtTheEnd) {
  const QString file = Fixture("gop25.mp4");
  SetOption(QStringLiteral("SaveFilePosition"), 1);
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  MainForm->FSession.MediaSeek(3 * kSecond, 0);
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 35 * kSecond / 10; }, 5000));
  const std::int64_t at = MainForm->FSession.GetMediaCurrentTime();
  MainForm->ClearInterface();
  const std::int64_t stored = ReadResumePosition(ResumeValueName(QString(), file));
  EXPECT_NEAR(double(stored), double(at), 0.3 * kSecond);
  // The next open starts at the key frame at or before the stored position.
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  EXPECT_EQ(MainForm->FSession.LastSeekTarget, (stored / kSecond) * kSecond);
  // Played to its end, the medium loses its value.
  ASSERT_TRUE(WaitFor([] { return !MainForm->FSession.FMediaGraphBuilder || MainForm->FSession.FCurrentMediaFile.isEmpty(); }, 8000));
  EXPECT_EQ(ReadResumePosition(ResumeValueName(QString(), file)), 0);
}

TEST_F(PlaybackTest, AClipResumesWhereItWasLeftWithinItsRange) {
  const QString file = Fixture("gop25.mp4");
  const QString clip = QStringLiteral("<1,5>") + file;
  SetOption(QStringLiteral("SaveFilePosition"), 1);
  ASSERT_TRUE(OpenAndWait(clip, 0, false, false));
  MainForm->FSession.MediaSeek(2 * kSecond, 0);
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > 21 * kSecond / 10; }, 5000));
  MainForm->ClearInterface();
  const std::int64_t stored = ReadResumePosition(ResumeValueName(QStringLiteral("<1,5>"), file));
  EXPECT_GT(stored, 2 * kSecond);
  EXPECT_LT(stored, 3 * kSecond);
  // Reopened, it goes on 2 s into the clip: the file's key frame at 3 s, not 2 s or 1 s.
  ASSERT_TRUE(OpenAndWait(clip, 0, false, false));
  EXPECT_EQ(MainForm->FSession.LastSeekTarget, 3 * kSecond);
  EXPECT_NEAR(double(MainForm->FSession.GetMediaCurrentTime()), double(2 * kSecond), 0.3 * kSecond);
}

TEST_F(PlaybackTest, TheFirstSubtitleAttachedGetsTheRoomUnderThePicture) {
  QTemporaryDir dir;
  const QString subtitle = dir.filePath(QStringLiteral("a.srt"));
  {
    QFile f(subtitle);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:01,000\nhello\n");
  }
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 5000));
  ASSERT_TRUE(MainForm->FSession.FMediaVideoTrans);
  SetOption(QStringLiteral("BottomSpace"), 5);
  MainForm->FSession.FMediaVideoTrans->FNoBtmMargin = true;
  MainForm->ReceivedCalls.clear();
  TMyWideStrings list;
  list.Add(subtitle);
  list.Add(subtitle);
  MainForm->PlayFileList(list, subtitle);
  EXPECT_FALSE(MainForm->FSession.FMediaVideoTrans->FNoBtmMargin);
  // The margin applies once: the transform's video settings are reloaded for it.
  EXPECT_EQ(MainForm->ReceivedCalls.count(QStringLiteral("ReLoadMovie 1")), 1);
}

TEST(ResumeStoreTest, NamesValuesAndKeepsAHundred) {
  EXPECT_EQ(StripUrlUserInfo(QStringLiteral("http://user:pw@host/a.mp4")), QStringLiteral("http://host/a.mp4"));
  EXPECT_EQ(StripUrlUserInfo(QStringLiteral("/a@b/c.mp4")), QStringLiteral("/a@b/c.mp4"));
  EXPECT_EQ(ResumeValueName(QStringLiteral("<30,90>"), QStringLiteral("/m/a.flac")), QStringLiteral("<30,90>/m/a.flac"));
  CreateSettingsStore();
  for (int i = 0; i < 105; ++i)
    WriteResumePosition(QStringLiteral("/m/f%1.mp4").arg(i, 3, 10, QLatin1Char('0')), 10 * kSecond, 20 * kSecond);
  WriteResumePosition(QStringLiteral("/m/new.mp4"), 1234 * 100000LL, 100 * kSecond);
  EXPECT_EQ(ReadResumePosition(QStringLiteral("/m/new.mp4")), 123400000);
  ASSERT_TRUE(SettingsStore->OpenKey(SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\LastPosition"), false));
  QStringList names;
  SettingsStore->GetValueNames(names);
  SettingsStore->CloseKey();
  EXPECT_EQ(names.size(), 101);
  // The last 300 ms count as played to the end: the value goes.
  WriteResumePosition(QStringLiteral("/m/new.mp4"), 99 * kSecond + 8 * kSecond / 10, 100 * kSecond);
  EXPECT_EQ(ReadResumePosition(QStringLiteral("/m/new.mp4")), 0);
}

TEST_F(PlaybackTest, EveryAudioRendererGetsANumberedTransform) {
  // Two sounds rendered into one graph end in two renderers.
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                             reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())),
            S_OK);
  const QString tone = Fixture("tone.wav");
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(SUCCEEDED(graph->RenderFile(reinterpret_cast<LPCWSTR>(tone.utf16()), nullptr)));
  MainForm->FSession.FMediaGraphBuilder = graph;
  ASSERT_NE(MainForm->FSession.InsertAudioTransforms(graph.Get()), nullptr);
  const QStringList names = FilterNames();
  EXPECT_TRUE(names.contains(QStringLiteral("Zuv Audio Transform 0(Copy)"))) << names.join(u',').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("Zuv Audio Transform 1(Copy)"))) << names.join(u',').toStdString();
  EXPECT_EQ(MainForm->FSession.FAudioStreamList.size(), 2u);
  MainForm->ClearInterface();
}

TEST_F(PlaybackTest, WithoutTheOpenThreadTheGraphIsBuiltHereWithItsKeyFrames) {
  SetOption(QStringLiteral("GraphUseThread2"), 0);
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));
  EXPECT_EQ(ActiveOpenFileThread.load(), nullptr);
  // Read while the medium started, before it ran.
  EXPECT_TRUE(MainForm->FSession.KeyFrames->Loaded.load());
  EXPECT_TRUE(Running());
}

TEST_F(PlaybackTest, DroppedFilesArePlayed) {
  const QString file = Fixture("h264-aac.mp4");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  // As the window system delivers a drop: the enter first, then the drop.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MainForm, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(MainForm, &drop);
  ASSERT_TRUE(WaitFor([&] { return MainForm->FSession.FCurrentMediaFile == file && Running(); }, 10000));
  EXPECT_EQ(PlayListForm->FPlayList->GetCount(), 1);
}

// An internet radio: the ICY source plays it, and each title the stream sends reaches the title
// label while it plays.
TEST_F(PlaybackTest, ARadioAddressPlaysAndItsTitlesReachTheTitleLabel) {
  const std::string audio = IcyMp3(8);
  const std::string body = IcyBody(audio, 16000, [](int i) {
    return std::string(i < 3 ? "StreamTitle='Bar Artist - One';" : "StreamTitle='Bar Artist - Two';");
  });
  TLoopbackTcpServer server([&](int c) {
    TLoopbackTcpServer::ReceiveHttpHeader(c);
    TLoopbackTcpServer::Send(c, "ICY 200 OK\r\nicy-name:Test Radio\r\nicy-br:128\r\nicy-metaint:16000\r\n\r\n" + body);
  });
  const QString address = QStringLiteral("http://localhost:%1/").arg(server.Port());
  Play({address});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 20000));
  EXPECT_TRUE(FilterNames().contains(QStringLiteral("Zuv Shoucast Source"))) << FilterNames().join(u',').toStdString();
  EXPECT_EQ(MainForm->FSession.FAudioBitrate, 128);
  EXPECT_TRUE(WaitFor([&] { return MainForm->FSession.FSkinTitle == QLatin1String("Bar Artist - One"); }, 10000)) << MainForm->FSession.FSkinTitle.toStdString();
  EXPECT_TRUE(WaitFor([&] { return MainForm->FSession.FSkinTitle == QLatin1String("Bar Artist - Two"); }, 15000)) << MainForm->FSession.FSkinTitle.toStdString();
}
