/*
 * Checks how a playlist of one file grows to take in its neighbours in the same folder, and how
 * alike two file names are judged to be. SetUp fills a temporary folder with empty files, and Add
 * puts one of them in a list, calls AddFolderFiles and returns the bare names for comparison. The
 * tests vary the item, the flag for all files and the extension filters. The last test calls
 * FileNameSimilarity directly and needs no folder.
 */
#include <QFile>
#include <QTemporaryDir>
#include "foundation/options/FolderFiles.h"
#include "foundation/options/tests/OptionTestSupport.h"

namespace {

class FolderFilesTest : public OptionTest {
 protected:
  void SetUp() override {
    OptionTest::SetUp();
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. The
    // names cover two video types, a subtitle, two archives in different letter case, a name
    // without an extension and an audio file.
    for (const char* name : {"Movie.Part01.avi", "Movie.Part02.avi", "Movie.Part03.mkv", "Movie.Part01.smi",
                             "Other.avi", "Movie.Part04.zip", "Movie.Part05.RAR", "Movie.Part06", "Song.mp3"})
      QFile(Path(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
  }
  QString Path(const QString& name) const { return folder_.path() + u'/' + name; }
  QStringList Add(const QString& item, bool all) {
    TMyWideStrings list;
    list.Add(Path(item));
    AddFolderFiles(list, all);
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i) names << QFileInfo(list.Get(i)).fileName();
    return names;
  }
  QTemporaryDir folder_;
};

TEST_F(FolderFilesTest, SimilarNamesOfTheSameKind) {
  EXPECT_EQ(Add(QStringLiteral("Movie.Part01.avi"), false),
            (QStringList{QStringLiteral("Movie.Part01.avi"), QStringLiteral("Movie.Part02.avi"),
                         QStringLiteral("Movie.Part03.mkv")}));
}

// Starting from Part02 still gives Part01 first, so the result is in name order and not led by the
// item. Part04.zip and Part05.RAR stay out although the flag asks for all files.
TEST_F(FolderFilesTest, AllFilesOfTheKindButNeverArchives) {
  EXPECT_EQ(Add(QStringLiteral("Movie.Part02.avi"), true),
            (QStringList{QStringLiteral("Movie.Part01.avi"), QStringLiteral("Movie.Part02.avi"),
                         QStringLiteral("Movie.Part03.mkv"), QStringLiteral("Other.avi")}));
}

TEST_F(FolderFilesTest, ListsOtherThanOneItemAndSubtitlesStayUnchanged) {
  TMyWideStrings two;
  two.Add(Path(QStringLiteral("Movie.Part01.avi")));
  two.Add(Path(QStringLiteral("Song.mp3")));
  AddFolderFiles(two, true);
  EXPECT_EQ(two.GetCount(), 2);
  EXPECT_EQ(Add(QStringLiteral("Movie.Part01.smi"), true), QStringList{QStringLiteral("Movie.Part01.smi")});
  // For this check an mp3 counts as a subtitle, so the song no longer brings in neighbours. The
  // test function is global and has to be cleared again below.
  SetCaptionFileTest([](const QString& path) { return path.endsWith(QStringLiteral(".mp3")); });
  EXPECT_EQ(Add(QStringLiteral("Song.mp3"), true), QStringList{QStringLiteral("Song.mp3")});
  SetCaptionFileTest(nullptr);
}

TEST_F(FolderFilesTest, UnknownKindTakesAnyExtension) {
  // With both filters off even a name without an extension is taken, but archives are still
  // refused.
  VideoExtFilterUse = false;
  OtherExtFilterUse = false;
  const QStringList names = Add(QStringLiteral("Other.avi"), true);
  EXPECT_TRUE(names.contains(QStringLiteral("Song.mp3")));
  EXPECT_TRUE(names.contains(QStringLiteral("Movie.Part06")));
  EXPECT_FALSE(names.contains(QStringLiteral("Movie.Part04.zip")));
}

TEST(FileNameSimilarityTest, Cases) {
  struct Case {
    const char* a;
    const char* b;
    int similarity;
  } cases[] = {
      {"MOVIE.PART01", "MOVIE.PART02", 100},  // both cut to MOVIE.PART
      {"MOVIE.PART01", "OTHER", 30},
      {"AB1", "AB2", 66},                      // no cut at or before the fifth character
      {"ABCDEFG", "ABDCEFG", 85},              // one transposition
      {"", "", 0},
  };
  // The result is a whole percentage, rounded down: AB1 and AB2 differ in one of three characters,
  // giving 66, and one transposition in seven gives 85.
  for (const Case& c : cases)
    EXPECT_EQ(FileNameSimilarity(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.similarity) << c.a << " " << c.b;
  // 400 equal characters out of 401 would round down to 99, so a result of 100 shows that the
  // extra last character is not counted.
  const QString longName(400, u'A');
  EXPECT_EQ(FileNameSimilarity(longName, longName + u'B'), 100);
}

}  // namespace
