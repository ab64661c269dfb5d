// Subtitles found for a medium: the same name beside it and in a subtitle folder, language-tagged
// files ranked by the preferred languages, a similar name with separators left out, and the
// subtitle remembered for the medium.
#include <QDir>
#include <QFile>
#include "PlaybackTestSupport.h"
#include "foundation/options/OptionKeys.h"

namespace {


// Runs the subtitle search on real files in a temporary folder. The media themselves are never
// created: the search gets only their path.
class SubtitleDiscoveryTest : public PlaybackTest {
 protected:
  // Creates missing parent folders, so a name such as subs/clip.smi works. The content is a single
  // SRT cue whatever the extension, and the full path is returned for tests that must record it.
  QString Make(const QString& name, const QString& text = QStringLiteral("자막")) {
    const QString path = FDir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n%1\r\n").arg(text).toUtf8());
    return path;
  }
  // Empty both when there is no main model and when the model has no file name, so the tests read
  // it as nothing loaded.
  QString Loaded() const {
    TSmiAnalysis* main = MainForm->GetSmiAnalysis(-1, false);
    return main ? QFileInfo(main->FSmiFileName).fileName() : QString();
  }
  void Open(const QString& medium) { MainForm->OpenSubtitleByFileName(medium, true, 0, 0); }
  void Values(const QString& key, const std::vector<std::pair<QString, QString>>& values) {
    TStoreKeyBlock block(IdentityKeyPath() + u'\\' + key);
    ASSERT_TRUE(block.Open());
    for (const auto& [name, data] : values) SettingsStore->WriteString(name, data);
  }
  // The parent key is opened because the key to delete is named relative to it. Settings do not
  // live in the temporary folder, so a test that writes a key drops it itself.
  void DropKey(const QString& key) {
    TStoreKeyBlock block(IdentityKeyPath(), false);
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
  // The previous open had loaded movie.srt, so an empty result also shows that an earlier medium's
  // subtitle does not stay behind.
  EXPECT_TRUE(Loaded().isEmpty()) << "no folder listed yet";
  Values(QStringLiteral("CaptionFolderList"), {{QStringLiteral("subs"), QString()}});
  Open(other);
  EXPECT_EQ(Loaded(), QStringLiteral("clip.smi"));
  DropKey(QStringLiteral("CaptionFolderList"));
}

TEST_F(SubtitleDiscoveryTest, LanguageTaggedFilesPreferredFirstTheRestByName) {
  const QString movie = FDir.filePath(QStringLiteral("a.mkv"));
  Make(QStringLiteral("a.FRE.srt"), QStringLiteral("français"));
  Make(QStringLiteral("a.ENG.srt"), QStringLiteral("english"));
  Make(QStringLiteral("a.KOR.srt"), QStringLiteral("한국어"));
  Open(movie);
  // The files were made in the order FRE, ENG, KOR and sort as ENG, FRE, KOR, so neither order
  // explains KOR as the main model; the language preference does. ENG and FRE follow as models 1
  // and 2.
  EXPECT_EQ(Loaded(), QStringLiteral("a.KOR.srt"));
  ASSERT_TRUE(MainForm->GetSmiAnalysis(2, false));
  EXPECT_FALSE(MainForm->GetSmiAnalysis(3, false));
  EXPECT_EQ(QFileInfo(MainForm->GetSmiAnalysis(1, false)->FSmiFileName).fileName(), QStringLiteral("a.ENG.srt"));
  EXPECT_EQ(QFileInfo(MainForm->GetSmiAnalysis(2, false)->FSmiFileName).fileName(), QStringLiteral("a.FRE.srt"));
}

TEST_F(SubtitleDiscoveryTest, SimilarNamesAndTheRememberedSubtitle) {
  const QString movie = FDir.filePath(QStringLiteral("My_Movie-1.avi"));
  // Without separators the medium is MyMovie1 and this file mymovie1, which differ in case alone.
  Make(QStringLiteral("my movie 1.smi"));
  Open(movie);
  EXPECT_TRUE(Loaded().isEmpty()) << "the comparison keeps the case";
  Make(QStringLiteral("My Movie 1.smi"));
  Open(movie);
  EXPECT_EQ(Loaded(), QStringLiteral("My Movie 1.smi"));
  EXPECT_EQ(StripNameSeparators(QStringLiteral("a b-c=d_e")), QStringLiteral("abcde"));

  const QString show = FDir.filePath(QStringLiteral("show.mp4"));
  const QString kept = Make(QStringLiteral("elsewhere/show-ko.srt"));
  // The subtitle lies in a subfolder that this test does not list, so the remembered pair,
  // subtitle path as name and medium as data, is what leads to it.
  Values(QStringLiteral("LastCaptionKey"), {{kept, show}});
  Open(show);
  EXPECT_EQ(Loaded(), QStringLiteral("show-ko.srt"));
  DropKey(QStringLiteral("LastCaptionKey"));
}

}  // namespace
