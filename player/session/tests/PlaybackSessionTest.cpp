// The session as graph building sees it: with no view it answers headless, with one it asks it.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "player/session/PlaybackSession.h"
#include "player/session/tests/QuietPlaybackView.h"
#include "subtitles/SmiAnalysis.h"
#include "tests/integration/MediaFixtures.h"
#include "tests/support/TestChildProcess.h"

namespace {

class TRecordingView : public TQuietPlaybackView {
 public:
  LRESULT SendMessage(UINT msg, WPARAM, LPARAM) override {
    Calls << QStringLiteral("message %1").arg(msg);
    return 7;
  }
  int GetFileIndex(const QString& fileName) const override { return fileName == u"b.mp3" ? 1 : -1; }
  QString GetListFileName(int index) const override { return index == 1 ? QStringLiteral("b.mp3") : QString(); }
  int PlayListCount() const override { return 2; }
  int AddFileToList(const QString& fileName, const QString&, qint64, int) override {
    Calls << QStringLiteral("add ") + fileName;
    return 2;
  }
  void SetMediaTitle(const QString& path, const QString& title) override { Calls << QStringLiteral("title %1=%2").arg(path, title); }
  QString MediaTitle(const QString& path) const override { return QStringLiteral("title of ") + path; }
  void VolumeChanged() override { Calls << QStringLiteral("volume"); }
  void WindowSize(int& width, int& height) const override {
    width = 640;
    height = 400;
  }
  void PictureTurnChanged(int width, int height, bool realign) override {
    Calls << QStringLiteral("turn %1x%2%3").arg(width).arg(height).arg(realign ? QStringLiteral(" realign") : QString());
  }
  void PanelResize() override { Calls << QStringLiteral("panel"); }
  void SubtitlesLoaded() override { Calls << QStringLiteral("subtitles"); }
  void MenuStateChanged() override { Calls << QStringLiteral("menus"); }
  void ShowNotice(const QString& text) override { Calls << QStringLiteral("notice ") + text; }
  TAudioChainHost* AudioConsumers() override { return Consumers; }
  TVideoTransformHost* VideoTransformPart() override { return Picture; }
  QStringList Calls;
  TAudioChainHost* Consumers = nullptr;
  TVideoTransformHost* Picture = nullptr;
};

TEST(PlaybackSession, WithoutAViewGraphBuildingGetsTheHeadlessAnswers) {
  TPlaybackSession session;
  EXPECT_EQ(session.SendMessage(WM_SEAMLESS_PROMPT, 0, 0), 1);  // the seamless prompt is declined
  EXPECT_EQ(session.PlayListCount(), 0);
  session.AddFileToList(QStringLiteral("a.mp3"), QString(), 0, 0);
  session.AddFileToList(QStringLiteral("b.mp3"), QString(), 0, 0);
  EXPECT_EQ(session.PlayListCount(), 2);
  EXPECT_EQ(session.GetFileIndex(QStringLiteral("b.mp3")), 1);
  EXPECT_EQ(session.GetListFileName(0), QStringLiteral("a.mp3"));
  session.SetMediaTitle(QStringLiteral("a.mp3"), QStringLiteral("Song"));
  EXPECT_EQ(session.MediaTitle(QStringLiteral("a.mp3")), QStringLiteral("Song"));
}

// Graph building's question about an audio file's tags is the session's own, with or without a
// view: the plain title of the tags, and the bit rate.
TEST(PlaybackSession, ItReadsAnAudioFilesTagsForGraphBuilding) {
  if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg tool is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("song.mp3"));
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                            QStringLiteral("-i"), QStringLiteral("sine=d=2"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                            QStringLiteral("-metadata"), QStringLiteral("title=Tone"), QStringLiteral("-metadata"),
                            QStringLiteral("artist=Maker"), file},
                           nullptr, 60000, nullptr),
            0);
  TPlaybackSession session;
  int bitrate = 0;
  EXPECT_EQ(session.GetAudioInfo(file, nullptr, &bitrate), QStringLiteral("Maker - Tone"));
  EXPECT_EQ(bitrate, 128);
  EXPECT_EQ(session.GetAudioInfo(dir.filePath(QStringLiteral("none.mp3")), nullptr, &bitrate), QString());

  // What a start reads of it before its engines: the tags' title and rate; of an address, nothing.
  const TPlaybackSession::TMediumFacts facts = session.ReadMediumFacts(file, QString());
  EXPECT_EQ(facts.TagTitle, QStringLiteral("Maker - Tone"));
  EXPECT_EQ(session.FAudioBitrate, 128);
  session.FIsOGGHaveVideo = true;
  const TPlaybackSession::TMediumFacts address = session.ReadMediumFacts(QStringLiteral("http://host/clip.ogg"), QString());
  EXPECT_EQ(address.DetailType, 0);
  EXPECT_TRUE(address.TagTitle.isEmpty());
  EXPECT_FALSE(session.FIsOGGHaveVideo);
}

TEST(PlaybackSession, InstalledAsTheGraphWindowItAsksItsView) {
  TPlaybackSession session;
  TRecordingView view;
  session.SetView(&view);
  SetGraphWindow(&session);
  TGraphWindow& w = GraphWindow();
  EXPECT_EQ(w.SendMessage(WM_SEAMLESS_PROMPT, 0, 0), 7);
  EXPECT_EQ(w.PlayListCount(), 2);
  EXPECT_EQ(w.GetFileIndex(QStringLiteral("b.mp3")), 1);
  EXPECT_EQ(w.GetListFileName(1), QStringLiteral("b.mp3"));
  EXPECT_EQ(w.AddFileToList(QStringLiteral("d.mp3"), QString(), 0, 0), 2);
  w.SetMediaTitle(QStringLiteral("d.mp3"), QStringLiteral("D"));
  EXPECT_EQ(w.MediaTitle(QStringLiteral("d.mp3")), QStringLiteral("title of d.mp3"));
  EXPECT_EQ(view.Calls, QStringList({QStringLiteral("message %1").arg(WM_SEAMLESS_PROMPT), QStringLiteral("add d.mp3"),
                                     QStringLiteral("title d.mp3=D")}));
  // The session's own headless list took nothing.
  session.SetView(nullptr);
  EXPECT_EQ(session.PlayListCount(), 0);
  SetGraphWindow(nullptr);
}

// The level is kept in its range even with nothing to play it, and the window is told.
TEST(PlaybackSession, TheVolumeLevelIsKeptInRangeAndShown) {
  const int saved = VolumeLevel;
  TPlaybackSession session;
  TRecordingView view;
  session.SetView(&view);
  session.SetVolumeLevel(150);
  EXPECT_EQ(VolumeLevel, 100);
  session.SetVolumeLevel(-5);
  EXPECT_EQ(VolumeLevel, 0);
  EXPECT_EQ(view.Calls, QStringList({QStringLiteral("volume"), QStringLiteral("volume")}));
  VolumeLevel = saved;
}

// The streaming threads reach the session as their audio host: it answers for the medium, and the
// sound goes to its view's consumers, or to none without a view.
TEST(PlaybackSession, AsTheAudioChainsHostItAnswersForTheMediumAndFeedsTheViewsConsumers) {
  TPlaybackSession session;
  session.FAudioCodecNumType = 3;
  bool afterEffects = true;
  EXPECT_EQ(session.VisualCount(), 0);
  EXPECT_EQ(session.ModifyAudio(nullptr, 7, 16, 2, 44100), 7);
  EXPECT_FALSE(session.CaptureOpen(&afterEffects));
  EXPECT_FALSE(afterEffects);
  struct TConsumers : TAudioChainHost {
    int VisualCount() override { return 2; }
    int ModifyAudio(void*, int frames, int, int, int) override { return frames / 2; }
  } consumers;
  TRecordingView view;
  view.Consumers = &consumers;
  session.SetView(&view);
  SetAudioChainHost(&session);
  EXPECT_EQ(AudioChainHost().VisualCount(), 2);
  EXPECT_EQ(AudioChainHost().ModifyAudio(nullptr, 8, 16, 2, 44100), 4);
  EXPECT_EQ(AudioChainHost().AudioCodecNumType(), 3);
  SetAudioChainHost(nullptr);
  session.SetView(nullptr);
}

// The video transform's host is the session too: the medium's margins, destination, frame rate,
// closing and still-frame picture it answers; the panel's size is the view's.
TEST(PlaybackSession, AsTheVideoTransformsHostItAnswersForTheMediumAndAsksTheViewForThePanel) {
  TPlaybackSession session;
  session.FBoderColor = 0x123456;
  session.FDestVideoRect = QRect(10, 20, 300, 200);
  session.FVideoCodecFPS = 29.97;
  session.CloseRequested = true;
  int width = -1, height = -1;
  session.VideoSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_FALSE(session.IsPausePictureSource(nullptr));
  struct TPanel : TVideoTransformHost {
    bool IsPausePictureSource(TVideoTransform*) override { return true; }
    void VideoSize(int& w, int& h) override { w = 640, h = 360; }
  } panel;
  TRecordingView view;
  view.Picture = &panel;
  session.SetView(&view);
  SetVideoTransformHost(&session);
  TVideoTransformHost* host = VideoTransformHost();
  EXPECT_EQ(host->MarginColor(), COLORREF(0x123456));
  const RECT r = host->DestinationVideoRect();
  EXPECT_EQ(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), session.FDestVideoRect);
  EXPECT_DOUBLE_EQ(host->DecoderFrameRate(), 29.97);
  EXPECT_TRUE(host->IsClosing());
  host->VideoSize(width, height);
  EXPECT_EQ(QSize(width, height), QSize(640, 360));
  EXPECT_FALSE(host->IsPausePictureSource(nullptr)) << "no still-frame pause runs, whatever the panel says";
  SetVideoTransformHost(nullptr);
  session.SetView(nullptr);
}

}  // namespace

// The start's check: a real file passes with its report left for the start; a file with no
// stream is named an unknown format through the view.
TEST(PlaybackSession, TheStartsCheckPassesAMediaFileAndNamesOneWithNoStream) {
  TPlaybackSession session;
  TRecordingView view;
  session.SetView(&view);
  QString error;
  const QString file = FixturePath(QStringLiteral("h264-aac.mp4"), &error);
  ASSERT_FALSE(file.isEmpty()) << error.toStdString();
  QStringList report;
  EXPECT_FALSE(session.IsErrorCheckFileMediaInfo(file, 0, &report));
  EXPECT_TRUE(report.join(u'\n').contains(QStringLiteral("Video")));
  EXPECT_TRUE(view.Calls.isEmpty());
  QTemporaryDir dir;
  const QString junk = dir.filePath(QStringLiteral("junk.mp4"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  EXPECT_TRUE(session.IsErrorCheckFileMediaInfo(junk, 0));
  EXPECT_EQ(view.Calls, QStringList{QStringLiteral("notice The unknown file format.")});
  EXPECT_FALSE(session.IsErrorCheckFileMediaInfo(QStringLiteral("http://localhost/a.mp4"), 0)) << "addresses are not checked";
}

// A half turn flips the picture both ways, and the window keeps its size.
TEST(PlaybackSession, AHalfTurnFlipsThePictureAndTheWindowKeepsItsSize) {
  TPlaybackSession session;
  TRecordingView view;
  session.SetView(&view);
  QStringList report(11, QStringLiteral("x : y"));
  report[3] = QStringLiteral("    Rotation : 180\u00b0");
  AutoRotationState = 0;
  session.AutoRotation(report);
  EXPECT_EQ(AutoRotationState, 2);
  EXPECT_TRUE(ChangeTBFilter && ChangeLRFilter);
  EXPECT_EQ(view.Calls, QStringList{QStringLiteral("turn 640x400")});
  ChangeTBFilter = ChangeLRFilter = false;
  AutoRotationState = 0;
}

// With no window, the session finds the subtitle beside a medium and tells its view.
TEST(PlaybackSession, TheSubtitleBesideAMediumIsFoundAndTheViewTold) {
  InitializeOptionVariables();
  TPlaybackSession session;
  TRecordingView view;
  session.SetView(&view);
  QTemporaryDir dir;
  const QString movie = dir.filePath(QStringLiteral("movie.mp4")), subtitle = dir.filePath(QStringLiteral("movie.srt"));
  for (const auto& [name, text] : {std::pair{movie, QByteArray("not a movie")},
                                   std::pair{subtitle, QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHELLO\n")}}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  session.FBaseSmiAnalysis = std::make_unique<TSmiAnalysis>(&session.FSubLock);
  session.OpenSubtitleByFileName(movie, true, 0, 0);
  TSmiAnalysis* model = session.GetSmiAnalysis(-1, false);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(QFileInfo(model->FSmiFileName).fileName(), QStringLiteral("movie.srt"));
  EXPECT_EQ(view.Calls, (QStringList{QStringLiteral("subtitles"), QStringLiteral("menus")}));
}

// The subtitle explorer reorders the models: the base model is the list's first place; the second
// subtitle file opened by the user gets a model of its own, and removing one moves the indexes
// above it down.
TEST(PlaybackSession, SubtitleModelsMoveAndGoAsTheirListSays) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("second.srt"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:01,000 --> 00:00:02,000\nsecond\n");
  }
  TPlaybackSession session;
  auto named = [&](const char* name) {
    auto m = std::make_unique<TSmiAnalysis>(&session.FSubLock);
    m->FSmiFileName = QString::fromLatin1(name);
    return m;
  };
  session.FBaseSmiAnalysis = named("a");
  session.FSmiList.push_back(named("b"));
  session.FSmiList.push_back(named("c"));
  session.MoveSubtitleModel(0, 2);
  auto order = [&] {
    QStringList names{session.FBaseSmiAnalysis->FSmiFileName};
    for (const auto& m : session.FSmiList) names << m->FSmiFileName;
    return names;
  };
  EXPECT_EQ(order(), (QStringList{"b", "c", "a"}));
  session.MoveSubtitleModel(2, 9);  // out of the list: nothing moves
  EXPECT_EQ(order(), (QStringList{"b", "c", "a"}));

  ASSERT_TRUE(session.LoadSubtitle(file, 85, -1, true));
  EXPECT_EQ(session.FSecSmiIndex, 3);
  EXPECT_EQ(session.FSmiList.back()->FSmiFileName, file);
  session.RemoveExtraSubtitle(1);  // "c"
  EXPECT_EQ(order(), (QStringList{"b", "a", file}));
  EXPECT_EQ(session.FSecSmiIndex, 2);
}

// A started medium's title, from the playlist, its tags or its name; an address the user hides and
// an FTP login never show.
TEST(PlaybackSession, AStartedMediumsTitleComesFromThePlaylistItsTagsOrItsName) {
  QTemporaryDir home;
  setenv("ZUV_CONFIG_HOME", home.path().toUtf8().constData(), 1);
  CreateSettingsStore();
  struct Case {
    const char* file;
    const char* listed;  // the playlist's title
    const char* tag;
    bool tagTitles, hidden;
    const char* shown;
    const char* kept;  // FCurrentMediaTitle
  } cases[] = {
      {"/m/song.mp3", "Listed", "Tagged", false, false, "Listed", "Listed"},
      {"/m/song.mp3", "Listed", "Tagged", true, false, "Tagged", "Tagged"},
      {"/m/song.mp3", "", "", true, false, "song.mp3", "song.mp3"},
      {"http://host/a/radio.mp3", "", "", false, true, "URL", "radio.mp3"},
      {"https://www.youtube.com/watch?v=1", "", "", false, true, "youtube", "watch"},
      {"ftp://user:secret@host/dir/f.mp3", "", "", false, false, "/dir/f.mp3", "f.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    {
      TOptionAreaKey key;
      ASSERT_TRUE(key.Open(true));
      key.WriteBool(QStringLiteral("CannotGetTitleInfo"), !c.tagTitles);
    }
    struct TListView : TRecordingView {
      QString MediaTitle(const QString&) const override { return Listed; }
      QString Listed;
    } view;
    view.Listed = QString::fromUtf8(c.listed);
    TPlaybackSession session;
    session.SetView(&view);
    session.FCurrentMediaFile = QString::fromUtf8(c.file);
    session.FHiddenURL = c.hidden;
    EXPECT_EQ(session.StartTitle(QString(), QString::fromUtf8(c.tag)), QString::fromUtf8(c.shown));
    EXPECT_EQ(session.FCurrentMediaTitle, QString::fromUtf8(c.kept));
    // A tag title the options take is kept in the playlist too.
    EXPECT_EQ(view.Calls.contains(QStringLiteral("title %1=Tagged").arg(session.FCurrentMediaFile)), c.tagTitles && *c.tag);
  }
}
