// Per-medium option sets: the set whose file-name words match is taken before the open, the
// teardown goes back to the set of before.
#include <QFile>
#include "foundation/options/OptionGroups.h"
#include "foundation/options/OptionSets.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

class OptionSetSwitchTest : public PlaybackTest {
 protected:
  void TearDown() override {
    PlaybackTest::TearDown();
    // The sets go first, then the selection and the area key return to their defaults, and only
    // then are the options loaded again. Loading earlier would take in the values of a set that a
    // test had selected.
    SettingsStore->DeleteKey(IdentityKeyPath() + QStringLiteral("\\OptionList"));
    SelectedOptionSet = QStringLiteral("_*_");
    OptionAreaKey = QStringLiteral("OptionArea");
    RestoreAutoConfig = false;
    LoadAllOptions();
  }
  // A set that switches by file name, with its sort number and volume.
  static void AddSet(const QString& name, int sort, const QString& words, int volume, bool selected = true) {
    // The store works on one open key, so the writes below land in this set until CloseKey. A
    // failed assertion leaves only this helper; the test itself runs on.
    ASSERT_TRUE(SettingsStore->OpenKey(OptionSetKeyPath(name), true));
    SettingsStore->WriteInteger(QString(), sort);
    SettingsStore->WriteBool(QStringLiteral("__ConfigListSelected"), selected);
    SettingsStore->WriteBool(QStringLiteral("__BeforeOptionRestore"), true);
    SettingsStore->WriteString(QStringLiteral("__BeforeOptionString"), words);
    SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), volume);
    SettingsStore->CloseKey();
  }
  static QString Copy(const QTemporaryDir& dir, const char* fixture, const QString& name) {
    const QString to = dir.filePath(name);
    // The copy exists for its name, which is what the words are matched against. QFile::copy makes
    // no folders, so a subfolder in the name must be there beforehand.
    QFile::copy(Fixture(fixture), to);
    return to;
  }
  static LONG PlayedVolume(const QString& file) {
    // DirectShow volumes run from -10000 to 0, so 1 can't be a real level and marks a failed open
    // or a missing audio interface.
    if (!OpenAndWait(file, 0, false, false) || !MainForm->FSession.MainBasicAudio) return 1;
    LONG v = 1;
    MainForm->FSession.MainBasicAudio->get_Volume(&v);
    return v;
  }
};

TEST_F(OptionSetSwitchTest, BeforeWordsChooseTheSetAndTheTeardownReturns) {
  QTemporaryDir dir;
  AddSet(QStringLiteral("Anime"), 5, QStringLiteral(".mkv, anime"), 50);
  RestoreAutoConfig = true;
  const QString mkv = Copy(dir, "h264-aac.mkv", QStringLiteral("a.mkv"));
  const QString mp4 = Copy(dir, "h264-aac.mp4", QStringLiteral("b.mp4"));
  const QString twice = Copy(dir, "h264-aac.mp4", QStringLiteral("x.mkv.mp4"));
  QDir(dir.path()).mkdir(QStringLiteral("Anime Films"));
  const QString inFolder = Copy(dir, "h264-aac.mp4", QStringLiteral("Anime Films/c.mp4"));

  // The volume proves that the set's options were loaded, not just that its name was selected. The
  // unit is a hundredth of a decibel, so -903 is about -9 dB.
  EXPECT_EQ(PlayedVolume(mkv), -903);  // volume 50: 0.354 of full
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Anime"));
  EXPECT_EQ(MainForm->FSession.PendingOptionSetRestore, QStringLiteral("_*_"));
  // Opening the second file tears down the first, which brings back the set noted in
  // PendingOptionSetRestore. As b.mp4 matches no word, the volume is full again.
  EXPECT_EQ(PlayedVolume(mp4), 0);
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("_*_"));
  EXPECT_EQ(PlayedVolume(twice), 0) << "only the last extension counts";
  // Here the file name has neither word; "anime" is found in the folder "Anime Films".
  EXPECT_EQ(PlayedVolume(inFolder), -903) << "a word matches the folder, in any case";
}

TEST_F(OptionSetSwitchTest, TheLowerSortNumberWinsAndUnselectedSetsNeverSwitch) {
  QTemporaryDir dir;
  // All three sets with words match the file. Off has the lowest number, 0, but isn't selected;
  // Empty, at 1, has no words to match; so Early at 2 wins over Late at 5. Late is added first, so
  // the order of creation can't explain the result.
  AddSet(QStringLiteral("Late"), 5, QStringLiteral(".MKV"), 50);
  AddSet(QStringLiteral("Early"), 2, QStringLiteral(".MKV"), 20);
  AddSet(QStringLiteral("Off"), 0, QStringLiteral(".MKV"), 10, false);
  AddSet(QStringLiteral("Empty"), 1, QString(), 10);
  const QString mkv = Copy(dir, "h264-aac.mkv", QStringLiteral("a.mkv"));
  ASSERT_TRUE(OpenAndWait(mkv, 0, false, false));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Early"));
}

TEST_F(OptionSetSwitchTest, BeforeAndAfterSwitchesReturnToTheSetOfBefore) {
  QTemporaryDir dir;
  AddSet(QStringLiteral("ByName"), 0, QStringLiteral(".MKV"), 50);
  // The after test: any video larger than 16 × 16.
  ASSERT_TRUE(SettingsStore->OpenKey(OptionSetKeyPath(QStringLiteral("BySize")), true));
  // This set gets no words, so the name test passes it over and only the size test can choose it.
  SettingsStore->WriteInteger(QString(), 1);
  SettingsStore->WriteBool(QStringLiteral("__AfterOptionRestore"), true);
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionWidth"), 16);
  SettingsStore->WriteInteger(QStringLiteral("__AfterOptionHeight"), 16);
  SettingsStore->CloseKey();
  RestoreAutoConfig = true;
  const QString mkv = Copy(dir, "h264-aac.mkv", QStringLiteral("a.mkv"));
  ASSERT_TRUE(OpenAndWait(mkv, 0, false, false));
  // One open switches twice: ByName is taken from the file name before it, then BySize once the
  // picture's size is known.
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("BySize"));
  // The set to return to is still the one from before the first switch. If the second switch noted
  // its own predecessor, the teardown would stop at ByName.
  EXPECT_EQ(MainForm->FSession.PendingOptionSetRestore, QStringLiteral("_*_"));
  // Going back to the idle picture is enough to trigger the return; no other file has to be
  // opened.
  MainForm->StartIdleVideo(true, false, false);
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("_*_"));
  EXPECT_EQ(OptionAreaKey, QStringLiteral("OptionArea"));
}

}  // namespace

namespace {

// A user's run: the set switches on for the first file, which plays on; the next file plays.
TEST_F(OptionSetSwitchTest, AFileThatSwitchesTheSetPlaysOnAndTheNextFileFollows) {
  QTemporaryDir dir;
  // The words are parted by a space here and by a comma in the first test; both forms have to
  // work.
  AddSet(QStringLiteral("Anime"), 5, QStringLiteral(".MKV anime"), 50);
  RestoreAutoConfig = true;
  SetOption(QStringLiteral("AutoPlayNextFile"), 1);
  const QString mkv = Copy(dir, "h264-aac.mkv", QStringLiteral("a.mkv"));
  const QString mp4 = Copy(dir, "h264-aac.mp4", QStringLiteral("b.mp4"));
  Play({mkv, mp4});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 5000));
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("Anime"));
  // The extra time catches a switch that starts the file and then stops it a moment later.
  PumpFor(1500);
  EXPECT_TRUE(Running()) << "the switched set keeps the file playing";
  EXPECT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == mp4; }, 15000));
  // b.mp4 matches neither word, so the automatic step to the next file also passes through the
  // return to the earlier set.
  EXPECT_EQ(SelectedOptionSet, QStringLiteral("_*_"));
}

}  // namespace
