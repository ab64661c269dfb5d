// Subtitles found for a medium: the same name beside it, in a subtitle folder and on the web
// server it comes from, language-tagged files ranked by the preferred languages, a similar name
// with separators left out, the subtitle remembered for the medium and a Windows Media file's
// lyrics.
#include <QDir>
#include <QFile>
#include "PlaybackTestSupport.h"
#include "foundation/options/OptionKeys.h"
#include "tests/integration/MediaFixtures.h"
#include "tests/support/EnvGuard.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "subtitles/SmiAnalysis.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {


// Each test writes small subtitle files into a temporary folder, has the session look for
// subtitles of a medium path and reads back which file became the main model. Most of these media
// are never created, since the search works from the path. A test that needs a remembered subtitle
// or a folder list writes it as a key of the settings store before the open and drops the key
// afterwards. The last tests feed the same search from a loopback web server, a lyrics file and a
// fake two-part splitter.
class SubtitleDiscoveryTest : public PlaybackTest {
 protected:
  // Missing folders on the way are created, so the name may hold a subfolder. The content is one
  // SubRip cue from 1 s to 2 s whatever the extension, so the .smi files here hold SubRip text
  // too. The file closes on return, which puts the text on disk before a search reads it.
  QString Make(const QString& name, const QString& text = QStringLiteral("자막")) {
    const QString path = FDir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n%1\r\n").arg(text).toUtf8());
    return path;
  }
  // Gives the bare file name without its folder, and an empty string when no main model exists, so
  // a test can check for "nothing found" with isEmpty().
  QString Loaded() const {
    TSmiAnalysis* main = MainForm->GetSmiAnalysis(-1, false);
    return main ? QFileInfo(main->FSmiFileName).fileName() : QString();
  }
  void Open(const QString& medium) { MainForm->FSession.OpenSubtitleByFileName(medium, true, 0, 0); }
  // A key by its whole path.
  void Values(const QString& key, const std::vector<std::pair<QString, QString>>& values) {
    // WriteString takes no key: it writes into the one this block has opened, so the block has to
    // live through the loop. A failed assertion leaves only this helper, and the calling test goes
    // on.
    TStoreKeyBlock block(key);
    ASSERT_TRUE(block.Open());
    for (const auto& [name, data] : values) SettingsStore->WriteString(name, data);
  }
  // A parent that does not open counts as nothing to delete, not as a failure.
  void DropKey(const QString& parent, const QString& key) {
    TStoreKeyBlock block(parent, false);
    if (block.Open()) SettingsStore->DeleteKey(key);
  }
  QTemporaryDir FDir;
};

TEST_F(SubtitleDiscoveryTest, TheSameNameBesideTheMediumOrInASubtitleFolder) {
  const QString movie = FDir.filePath(QStringLiteral("movie.mp4"));
  Make(QStringLiteral("movie.srt"));
  Open(movie);
  EXPECT_EQ(Loaded(), QStringLiteral("movie.srt"));

  const QString other = FDir.filePath(QStringLiteral("clip.mp4"));
  Make(QStringLiteral("subs/clip.smi"));
  Open(other);
  EXPECT_TRUE(Loaded().isEmpty()) << "no folder listed yet";
  // The folder is the name of the value and its data stays empty. "subs" is relative, and is found
  // under the folder of the medium.
  Values(IdentityKeyPath() + QStringLiteral("\\CaptionFolderList"), {{QStringLiteral("subs"), QString()}});
  Open(other);
  EXPECT_EQ(Loaded(), QStringLiteral("clip.smi"));
  DropKey(IdentityKeyPath(), QStringLiteral("CaptionFolderList"));
}

TEST_F(SubtitleDiscoveryTest, LanguageTaggedFilesPreferredFirstTheRestByName) {
  const QString movie = FDir.filePath(QStringLiteral("a.mkv"));
  // The files are made in the order French, English, Korean, while Korean, English, French is
  // expected, so the order of creation cannot pass for the ranking.
  Make(QStringLiteral("a.FRE.srt"), QStringLiteral("français"));
  Make(QStringLiteral("a.ENG.srt"), QStringLiteral("english"));
  Make(QStringLiteral("a.KOR.srt"), QStringLiteral("한국어"));
  Open(movie);
  EXPECT_EQ(Loaded(), QStringLiteral("a.KOR.srt"));
  // Three files give models 0 to 2. The last is asserted before the lines below dereference models
  // 1 and 2, and index 3 shows that no file was taken twice.
  ASSERT_TRUE(MainForm->GetSmiAnalysis(2, false));
  EXPECT_FALSE(MainForm->GetSmiAnalysis(3, false));
  EXPECT_EQ(QFileInfo(MainForm->GetSmiAnalysis(1, false)->FSmiFileName).fileName(), QStringLiteral("a.ENG.srt"));
  EXPECT_EQ(QFileInfo(MainForm->GetSmiAnalysis(2, false)->FSmiFileName).fileName(), QStringLiteral("a.FRE.srt"));
}

TEST_F(SubtitleDiscoveryTest, SimilarNamesAndTheRememberedSubtitle) {
  const QString movie = FDir.filePath(QStringLiteral("My_Movie-1.avi"));
  // Without separators the medium reads "MyMovie1" and this file "mymovie1": they differ in case
  // alone. The second file reads "MyMovie1" and matches.
  Make(QStringLiteral("my movie 1.smi"));
  Open(movie);
  EXPECT_TRUE(Loaded().isEmpty()) << "the comparison keeps the case";
  Make(QStringLiteral("My Movie 1.smi"));
  Open(movie);
  EXPECT_EQ(Loaded(), QStringLiteral("My Movie 1.smi"));
  EXPECT_EQ(StripNameSeparators(QStringLiteral("a b-c=d_e")), QStringLiteral("abcde"));

  const QString show = FDir.filePath(QStringLiteral("show.mp4"));
  const QString kept = Make(QStringLiteral("elsewhere/show-ko.srt"));
  // An entry has the subtitle's path as its name and the medium's path as its data, so the search
  // goes through the data to find the medium. The file lies neither beside the medium nor under
  // its exact name, so the entry is what leads to it.
  Values(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), {{kept, show}});
  Open(show);
  EXPECT_EQ(Loaded(), QStringLiteral("show-ko.srt"));
  DropKey(SettingsRegistryKey, QStringLiteral("LastCaptionKey"));
}

QStringList gSessionLog;
// A Qt message handler is a plain function pointer that can capture nothing, hence the list at
// file scope. Messages of other categories are dropped while it is installed.
void keepSessionLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (QLatin1String(context.category) == QLatin1String("rerudoza.mainform")) gSessionLog << text;
}

// A subtitle remembered for the medium is loaded as any other, binary data refused, and the
// log tells which came of it: it is loaded without the user asking for it.
TEST_F(SubtitleDiscoveryTest, ARememberedSubtitleIsLoadedAsAnyAndLogged) {
  const QString clip = FDir.filePath(QStringLiteral("clip.mp4"));
  const QString good = Make(QStringLiteral("kept/good.srt"));
  const QString picture = FDir.filePath(QStringLiteral("kept/pictures.srt"));
  {
    // The scope closes the file, so its bytes are on disk before the search reads it.
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // 13 bytes repeated 64 times make 832.
    f.write(QByteArray("PG\x00\x01\x5f\x90\x00\x00\x00\x00\x16\x00\x13", 13).repeated(64));
  }
  gSessionLog.clear();
  const QtMessageHandler before = qInstallMessageHandler(keepSessionLog);
  // The refused file goes first, so the model found after the loop can only come from the second
  // round. Dropping the key in each round leaves the medium a single remembered subtitle at a
  // time.
  for (const QString& remembered : {picture, good}) {
    Values(SettingsRegistryKey + QStringLiteral("LastCaptionKey"), {{remembered, clip}});
    Open(clip);
    DropKey(SettingsRegistryKey, QStringLiteral("LastCaptionKey"));
  }
  // The old handler is back before the checks, so a failed assertion cannot leave this one
  // installed.
  qInstallMessageHandler(before);
  EXPECT_EQ(Loaded(), QStringLiteral("good.srt"));
  const QStringList said = gSessionLog.filter(QStringLiteral("Remembered subtitle"));
  ASSERT_EQ(said.size(), 2) << gSessionLog.join(u'\n').toStdString();
  EXPECT_EQ(said[0], QStringLiteral("Remembered subtitle %1 for %2: not loaded").arg(picture, clip));
  // arg() fills every %1, so the path appears twice: as the subtitle remembered and as the one
  // loaded.
  EXPECT_EQ(said[1], QStringLiteral("Remembered subtitle %1 for %2: %1 loaded").arg(good, clip));
}

TEST_F(SubtitleDiscoveryTest, ASubtitleBesideAMediumOnAWebServerIsFetchedIntoTheCache) {
  QTemporaryDir cache;
  // The variable must be set before the open, so that the download lands in the temporary folder
  // that the check on the path expects.
  EnvGuard home("XDG_CACHE_HOME", cache.path().toUtf8());
  TLoopbackHttpServer server;
  server.Serve("/films/movie.srt", QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nweb\r\n"));
  Open(server.Url("/films/movie.mp4"));
  TSmiAnalysis* main = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->FSmiFileName.startsWith(cache.path() + QStringLiteral("/rerudoza/"))) << main->FSmiFileName.toStdString();
  EXPECT_TRUE(main->FSmiFileName.endsWith(QStringLiteral(".srt")));
  EXPECT_GT(main->ClassCount(), 0);
  const std::vector<std::string> asked = server.Requests();
  // The request shows how the address is formed: the medium's own, with its extension exchanged
  // for .srt.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/films/movie.srt"), asked.end());
}

// A radio stream has no files beside it: none is asked for, whether the station answers as a
// SHOUTcast server or as an Icecast one (whose every address is the stream again).
TEST_F(SubtitleDiscoveryTest, NoSubtitleIsAskedForBesideARadioStream) {
  QFile song(Fixture("mono64.mp3"));
  ASSERT_TRUE(song.open(QIODevice::ReadOnly));
  const QByteArray audio = song.readAll();
  for (const char* status : {"ICY 200 OK", "HTTP/1.0 200 OK"}) {
    SCOPED_TRACE(status);
    TLoopbackHttpServer server;
    server.Stream("/radio", std::string(status) + "\r\nicy-name:Test\r\nicy-br:64\r\nContent-Type: audio/mpeg\r\n\r\n", audio,
                  std::size_t(1) << 20);
    const QString url = server.Url("/radio").replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    ASSERT_TRUE(OpenAndWait(url, 0, true, false)) << Boxes.join(u'\n').toStdString();
    EXPECT_TRUE(MainForm->FSession.FZuvGetTitle) << "plays through the radio source";
    const std::vector<std::string> asked = server.Requests();
    // The stream's own path, /radio, has no dot, whereas a subtitle request would carry an
    // extension. Any path with a dot therefore counts as a file asked for beside the stream.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& p) { return p.find('.') != std::string::npos; }), 0)
        << testing::PrintToString(asked);
    // The medium closes before the server goes out of scope at the end of the round.
    MainForm->CloseMenuClick();
  }
}

TEST_F(SubtitleDiscoveryTest, AWindowsMediaFileShowsItsLyrics) {
  QString error;
  const QString wma = FixturePath(QStringLiteral("lyrics.wma"), &error);
  if (wma.isEmpty()) GTEST_SKIP() << error.toStdString();
  MainForm->FSession.OpenSubtitleByFileName(wma, true, 1, 0);
  TSmiAnalysis* main = MainForm->GetSmiAnalysis(-1, false);
  ASSERT_TRUE(main);
  // The lyrics come from within the medium, so the model carries this fixed name where others have
  // a path.
  EXPECT_EQ(main->FSmiFileName, QStringLiteral("Lyric"));
  EXPECT_GT(main->ClassCount(), 0);
}

}  // namespace

// The splitter's list of parts, as a two-part medium gives it: each part starts where the one
// before it ends.
class TTwoParts final : public ISeamlessControl {
 public:
  explicit TTwoParts(const QStringList& files) {
    for (const QString& f : files) FFiles.Add(f);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != ISeamlessControl::iid && riid != IUnknown::iid) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++FRefs; }
  // Nothing is deleted at zero, because the object lives on the test's stack. The count starts at
  // 1 for that owner.
  ULONG Release() override { return --FRefs; }
  // The list stays a member of this object, so the caller's pointer is good only as long as the
  // object lives.
  TMyWideStrings* GetFiles() override { return &FFiles; }
  void GetKeyFrame(TInt64List*) override {}
  // Counts in units of 100 ns: part 0 starts at 0 and part 1 at 20000000, which is 2 s.
  std::int64_t GetIndexDuration(std::int32_t index) override { return std::int64_t(index) * 20000000; }
  std::int32_t GetCurrentIndex() override { return 0; }

 private:
  TMyWideStrings FFiles;
  ULONG FRefs = 1;
};

// Gathers the start times in milliseconds over all language classes, passing over a class without
// a list. Blank and "&nbsp;" entries only clear the text, so a cue from 1 s to 2 s gives 1000 and
// nothing for its end.
std::vector<std::int32_t> starts(TSmiAnalysis* model) {
  std::vector<std::int32_t> out;
  for (const TCaptionClassList& c : model->FClassList)
    for (int i = 0; c.SmiList && i < c.SmiList->GetCount(); ++i)
      if (!c.SmiList->Get(i).trimmed().isEmpty() && c.SmiList->Get(i) != QStringLiteral("&nbsp;"))
        out.push_back(EntryStart(*c.SmiList, i));
  return out;
}

// A two-part medium: with one subtitle at a time, the second part's comes in when that part
// starts, at its time; otherwise both are read at the open, each at its part's start.
TEST_F(SubtitleDiscoveryTest, EachPartOfATwoPartMediumBringsItsSubtitleAtItsStart) {
  const QString one = FDir.filePath(QStringLiteral("show_part1.avi")), two = FDir.filePath(QStringLiteral("show_part2.avi"));
  // Opening for writing creates an empty file, so both parts exist on disk.
  for (const QString& part : {one, two}) QFile(part).open(QIODevice::WriteOnly);
  Make(QStringLiteral("show_part1.srt"), QStringLiteral("part one"));
  Make(QStringLiteral("show_part2.srt"), QStringLiteral("part two"));
  TTwoParts parts({one, two});
  MainForm->FSession.FSeamlessControl = ComPtr<ISeamlessControl>(&parts);
  MainForm->FSession.FSeamlessSubtitleMode = true;
  Open(one);
  EXPECT_EQ(Loaded(), QStringLiteral("show_part1.srt"));
  EXPECT_EQ(starts(MainForm->GetSmiAnalysis(-1, false)), (std::vector<std::int32_t>{1000}));
  MainForm->SeamlessIndexMessage(1);
  EXPECT_EQ(Loaded(), QStringLiteral("show_part2.srt"));
  // The cue stands at 1000 ms in its own file, and part 1 starts at 2000 ms: 2000 + 1000 = 3000.
  EXPECT_EQ(starts(MainForm->GetSmiAnalysis(-1, false)), (std::vector<std::int32_t>{3000}));
  EXPECT_EQ(LastMessage(), QStringLiteral("show_part2.avi"));
  MainForm->SeamlessIndexMessage(5);  // no such part: nothing changes
  EXPECT_EQ(Loaded(), QStringLiteral("show_part2.srt"));

  MainForm->FSession.FSeamlessSubtitleMode = false;
  Open(one);
  // One model now holds the cues of both files, the second already moved by the 2000 ms of its
  // part.
  EXPECT_EQ(starts(MainForm->GetSmiAnalysis(-1, false)), (std::vector<std::int32_t>{1000, 3000}));
  // The parts object ends with this test, so the session has to let go of it first or keep a
  // pointer to a dead object.
  MainForm->FSession.FSeamlessControl.Reset();
}
