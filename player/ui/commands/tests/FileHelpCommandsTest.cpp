// The file, help and visualisation items: playing the last file again where it stopped,
// reopening at the same place, and what the audio screen shows.
#include "foundation/options/OptionKeys.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/window/AboutForm.h"

namespace {
class FileHelpTest : public PlaybackTest {
 protected:
  void TearDown() override {
    // The tests set this option both ways; it goes back to true before the base teardown,
    // whichever ran.
    EmptyPlayList = true;
    PlaybackTest::TearDown();
  }
  // Writes straight into the settings store, so the identity key must stay open until both values
  // are in. The position is in hundredths of a second: 434 is 4.34 s.
  static void Remember(const QString& file, int hundredths) {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    SettingsStore->WriteString(QStringLiteral("LastFileName"), file);
    SettingsStore->WriteInteger(QStringLiteral("LastPosition"), hundredths);
  }
  void Click(const char* name) { MainForm->MenuItem(QString::fromLatin1(name))->Click(); }
  // Media time counts 100 ns units, 1e7 to the second.
  double Seconds() { return double(MainForm->FSession.GetMediaCurrentTime()) / 1e7; }
};
}  // namespace

// The remembered file replaces the playlist and starts at its position; one already listed
// opens without touching the list.
TEST_F(FileHelpTest, RelayPlaysTheLastFileWhereItStopped) {
  EmptyPlayList = false;
  const QString last = Fixture("gop25.mp4"), other = Fixture("h264-aac.mp4");
  Play({other});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  Remember(last, 434);
  Click("RecentOpenMenu");
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == last; }, 15000));
  EXPECT_GE(Seconds(), 3.9);
  // Index 0 and -1 together prove a replacement: an added file would have left the other one
  // listed.
  EXPECT_EQ(PlayListForm->GetFileIndex(last), 0);
  EXPECT_EQ(PlayListForm->GetFileIndex(other), -1);
  // Reopening keeps the place.
  MainForm->FSession.MediaSeek(std::int64_t(5e7), 0);
  PumpFor(200);
  Click("ReOpenMenu");
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == last; }, 15000));
  // The bound lies above the remembered 4.34 s, which tells the place kept by the reopen from the
  // stored start.
  EXPECT_GE(Seconds(), 4.5);
  // Already listed: the list stays as it is.
  PlayListForm->AddFileToList(other, QString(), -1, 0);
  Remember(other, 0);
  Click("RecentOpenMenu");
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == other; }, 15000));
  // Two entries mean that both stayed; a replaced list would hold one.
  EXPECT_EQ(PlayListForm->FPlayList->GetCount(), 2);
}

// With the playlist emptied at exit no file is remembered: the play command plays the list.
TEST_F(FileHelpTest, RelayWithoutALastFilePlaysTheList) {
  EmptyPlayList = true;
  const QString listed = Fixture("h264-aac.mp4");
  // The remembered file differs from the listed one, so the current file shows which of the two
  // was chosen.
  Remember(Fixture("gop25.mp4"), 100);
  PlayListForm->AddFileToList(listed, QString(), -1, 0);
  Click("RecentOpenMenu");
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, listed);
}

TEST_F(FileHelpTest, AudioScreenItemsStoreTheirChoice) {
  // The case for 0 comes last, so it is a real change from 3 and the option ends at 0.
  const struct {
    const char* item;
    int value;
    const char* message;
  } cases[] = {{"N133", 1, "단순한 화면을 사용합니다."}, {"N90", 2, "화면에 아무것도 표시하지 않습니다."},
               {"N464", 3, "시각화 앨범을 보여 줍니다."}, {"N131", 0, "시각화를 사용해서 보여줍니다."}};
  for (const auto& c : cases) {
    Click(c.item);
    EXPECT_EQ(AudioVisScreen, c.value) << c.item;
    EXPECT_EQ(Stored("AudioVisScreen"), c.value) << c.item;
    EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message)) << c.item;
  }
}

TEST_F(FileHelpTest, AboutShowsTheVersionAndTheLanguagesTexts) {
  QString version;
  bool englishHistory = false;
  // The handler runs while the form exists, and AboutForm points to it only until the click
  // returns; the label text and the page state are therefore copied out here and judged
  // afterwards.
  TAboutForm::SetModalHandler([&](TAboutForm& form) {
    version = form.Label4->text();
    englishHistory = form.PageControl1->indexOf(form.TntMemo_history_eng) >= 0;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("The Rerudoza"));
    EXPECT_EQ(AboutForm, &form);
    return 2;
  });
  Click("AboutMenu");
  EXPECT_TRUE(version.startsWith(QStringLiteral("Version : ")));
  EXPECT_TRUE(version.endsWith(QStringLiteral(" Zuv Plus")));
  EXPECT_EQ(AboutForm, nullptr);
  EXPECT_FALSE(englishHistory) << "the built-in language on a Korean system";
  // Only "*0" is tried both ways: it shows English unless the system is Korean. English.ini shows
  // it even on a Korean system, while korean.ini and "*1" go without it even on another one.
  const struct {
    const char* name;
    bool korean, english;
  } cases[] = {{"*0", true, false}, {"*0", false, true}, {"English.ini", true, true},
               {"korean.ini", false, false}, {"*1", false, false}, {"", true, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TAboutForm::ShowsEnglish(QString::fromLatin1(c.name), c.korean), c.english) << c.name << c.korean;
}
