// The playback tool windows over a fake main window: the position entries, the counters, the
// repeat window, the bookmark tree, the sync slider, the skip settings and the presets.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include "controls/StatusTrackBar.h"
#include "controls/dialogs/AVReSync.h"
#include "controls/dialogs/AutoSkip.h"
#include "controls/dialogs/BookmarkEdit.h"
#include "controls/dialogs/EqulizerPreset.h"
#include "controls/dialogs/PlayPosition.h"
#include "controls/dialogs/RepeatMag.h"
#include "controls/dialogs/StrInput.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "platform/vcl/IniFiles.h"

namespace {

// Drives each tool window without the real main window: the fake host hands out prepared clocks,
// repeat states and an in-memory bookmark store, and writes down what the windows ask for. The
// fixture publishes it through the global ToolDialogHost, so a test changes Host, works the
// widgets or calls the form, then compares the recorded seeks, commands and opened files. Both
// kinds of seek share one list, and play and step share the command list with the menu tags as -1
// and -2, so order is kept across them. The options and presets are checked in the option
// variables and the settings store instead.
class TFakeHost : public TToolDialogHost {
 public:
  QWidget* MainWindowWidget() override { return nullptr; }
  void LoadLanguage(QObject*) override {}
  void PlayMenuCommand(int tag) override { Commands << tag; }
  TRepeatState RepeatState() const override { return Repeat; }
  TPlaybackClock PlaybackClock() override { return Clock; }
  void SeekPos(std::int64_t position, bool, int) override { Seeks << position; }
  void SeekExact(std::int64_t position) override { Seeks << position; }
  void PlayPause() override { Commands << -1; }
  void StepFrame() override { Commands << -2; }
  TCustomIniFile* BookmarkIni() override { return &Bookmarks; }
  // AddBookmark below writes to the store without coming through here, so Changes counts only the
  // notices the window itself sends.
  void BookmarkChanged() override { ++Changes; }
  QString CurrentMediaFile() const override { return Playing; }
  // Stands in for the program's own command at a fixed position of 42 seconds. The entry is
  // written first, then the tree is refilled from the store, and only then can the new entry be
  // selected. CreateBookmark relies on that selection to title the right entry.
  void AddBookmark() override {
    Bookmarks.WriteInteger(IniEntryName(Playing), QStringLiteral("00:00:42"), 42);
    if (BookmarkEditForm) {
      BookmarkEditForm->Bookmark2Tree();
      BookmarkEditForm->SelectBookmark(IniEntryName(Playing), QStringLiteral("00:00:42"));
    }
  }
  void OpenBookmarkFile(const QString& file, int seconds) override { Opened << QStringLiteral("%1 %2").arg(file).arg(seconds); }

  TRepeatState Repeat;
  TPlaybackClock Clock;
  TMemIniFile Bookmarks{QString()};
  QString Playing;
  QList<int> Commands;
  QList<std::int64_t> Seeks;
  QStringList Opened;
  int Changes = 0;
};

class ToolDialogs : public DialogSettingsTest {
 protected:
  // The host is put in place before a test body builds its first window.
  void SetUp() override {
    DialogSettingsTest::SetUp();
    ToolDialogHost = &Host;
  }
  // Both globals outlive a test, while the host is a member of the fixture and an input handler
  // may hold references to a test's locals. Leaving either set would let the next test reach
  // destroyed objects.
  void TearDown() override {
    ToolDialogHost = nullptr;
    SetInputQueryHandler({});
    SettingsTest::TearDown();
  }
  TFakeHost Host;
};

TEST(PositionEntry, TimesAndFrameCounts) {
  struct Case {
    // Digits after the point are whole milliseconds, not a fraction: "1:02:03.5" is 3600000 +
    // 120000 + 3000 + 5. A lone number is milliseconds too, while a space parts fields like a
    // colon, so "1 30" is 90 seconds. An unreadable field counts as zero but keeps its place:
    // "1:xx:05" is one hour and five seconds.
    const char* text;
    std::int64_t ms;
  } cases[] = {{"1:02:03.5", 3723005}, {"90", 90}, {"1 30", 90000}, {"2:30", 150000}, {"0.250", 250},
               {"1:xx:05", 3605000},   {"", 0},    {"abc", 0}};
  for (const Case& c : cases) EXPECT_EQ(PositionEntryMs(QString::fromUtf8(c.text)), c.ms) << c.text;
  std::int64_t frames = 0;
  double fps = 0;
  FrameEntry(QStringLiteral("250,25"), frames, fps);
  EXPECT_EQ(frames, 250);
  EXPECT_DOUBLE_EQ(fps, 25);
  // fps still holds 25 from the entry before, so this also shows that FrameEntry overwrites it.
  // Zero means that no rate was typed, which GoToFrame takes as a request for the video's own.
  FrameEntry(QStringLiteral("250"), frames, fps);
  EXPECT_EQ(frames, 250);
  EXPECT_EQ(fps, 0);
}

TEST(PositionEntry, CountersOfTheMediumFromTheClock) {
  TPlaybackClock c;
  // A clock with nothing set gives an empty text rather than zeros.
  EXPECT_EQ(PositionTimeText(c), QString());
  c.media = c.seeking = c.transform = true;
  c.total = 300000000;    // 30 s
  c.current = 123450000;  // 12.345 s
  c.transformFrameTime = 400000;
  c.transformPlayedFrames = 308;
  // The share comes from whole seconds, 12 / 30 = 40.00%; with the milliseconds it would be
  // 41.15%.
  EXPECT_EQ(PositionTimeText(c), QStringLiteral("00:00:12.345/00:00:30(40.00%)"));
  // A frame time of 400000 units of 100 ns is 40 ms, hence 25 frames a second and 30 s / 40 ms =
  // 750 frames in all. The position gives 12.345 / 0.04 = 308.6, cut to 308, which agrees with the
  // played count set above.
  EXPECT_EQ(PositionFrameText(c), QStringLiteral("308(308)/750(25.000)"));
  // A DVD's own clock, then a stream without a length: the time alone.
  TPlaybackClock dvd = c;
  dvd.dvd = true;
  dvd.dvdTotalSeconds = 3600;
  dvd.dvdCurrentSeconds = 1800;
  dvd.dvdMilliseconds = 5;
  // The copy still carries the 30 second total and the 12.345 second position, so this result
  // proves that the DVD fields take their place.
  EXPECT_EQ(PositionTimeText(dvd), QStringLiteral("00:30:00.005/01:00:00(50.00%)"));
  TPlaybackClock live = c;
  live.total = 0;
  // With no total there is nothing to divide by, so the share goes, and the milliseconds go with
  // it.
  EXPECT_EQ(PositionTimeText(live), QStringLiteral("00:00:12"));
  // Without the transform the renderer's rate gives the frame time and the count.
  TPlaybackClock renderer = c;
  renderer.transform = false;
  renderer.rendererSecondsPerFrame = 0.02;
  // 12.345 / 0.02 = 617.25 is cut to 617 and 30 / 0.02 gives 1,500. The transform's 308 frames are
  // still in the copy and must not show up here.
  EXPECT_EQ(PositionFrameText(renderer), QStringLiteral("617(617)/1,500(50.000)"));
  EXPECT_DOUBLE_EQ(ClockFrameRate(renderer), 50);
}

TEST_F(ToolDialogs, ThePositionWindowSeeksToTheEntryOrTellsTheRateIsUnknown) {
  TPlayPositionForm form(nullptr);
  form.TimeEdit->setText(QStringLiteral("1:02:03.5"));
  QTest::keyClick(form.TimeEdit, Qt::Key_Return);
  form.FrameEdit->setText(QStringLiteral("250,25"));
  form.FrameButton->click();
  ASSERT_EQ(Host.Seeks.size(), 2);
  // Entries are read in milliseconds and the host seeks in units of 100 ns, hence the factor of
  // 10000.
  EXPECT_EQ(Host.Seeks[0], 3723005LL * 10000);
  EXPECT_EQ(Host.Seeks[1], 10000LL * 10000);  // whatever the video's rate
  // 250 alone takes the video's rate; with none known nothing seeks.
  Host.Clock.media = Host.Clock.transform = true;
  Host.Clock.transformFrameTime = 200000;  // 50 frames a second
  form.FrameEdit->setText(QStringLiteral("250"));
  form.GoToFrame();
  ASSERT_EQ(Host.Seeks.size(), 3);
  // 250 frames of 20 ms each are 5000 ms.
  EXPECT_EQ(Host.Seeks[2], 5000LL * 10000);
  Host.Clock = {};
  form.GoToFrame();
  EXPECT_EQ(Host.Seeks.size(), 3);
  form.PlayButton->click();
  form.StepButton->click();
  EXPECT_EQ(Host.Commands, (QList<int>{-1, -2}));
}

TEST_F(ToolDialogs, TheRepeatWindowShowsTheSectionAndRunsItsButtonsByTag) {
  // Made on the heap because closing the window deletes it, as the end of this test checks; a
  // local object would be destroyed twice.
  auto* form = new TRepeatMagForm(nullptr);
  RepeatMagForm = form;
  form->show();
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("0/0"));
  // The start is 75.4 seconds and is shown cut to 00:01:15. The end of 0 counts as not set, so its
  // button keeps its caption. The section index starts at zero, so 1 of 3 reads as 2/3.
  Host.Repeat = {754000000, 0, true, 1, 3};
  form->UpdateInfo();
  EXPECT_EQ(form->StartButton->text(), QStringLiteral("00:01:15"));
  EXPECT_EQ(form->EndButton->text(), QStringLiteral("구간반복 종료"));
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("2/3"));
  Host.Repeat = {};
  form->UpdateInfo();
  EXPECT_EQ(form->StartButton->text(), QStringLiteral("구간반복 시작"));
  for (QPushButton* b : {form->StartButton, form->EndButton, form->ResetEndButton, form->UseButton, form->PrevCaptionButton,
                         form->NextCaptionButton, form->CaptionRepeatButton, form->FastRepeatButton})
    b->click();
  // The tags stand in the order of the clicks above, so a button wired to another's tag fails the
  // test.
  EXPECT_EQ(Host.Commands, (QList<int>{201, 202, 211, 203, 13, 14, 280, 210}));
  form->FastTimeEdit->setValue(25);
  form->AutoStartCheck->setChecked(false);
  EXPECT_EQ(FastRepeatTime, 25);
  EXPECT_FALSE(AutoRepeatStart);
  // F9 closes it, and the window goes with its reference.
  QTest::keyClick(form, Qt::Key_F9);
  // The close only posts the deletion, and no event loop runs here to carry it out, so it is
  // delivered by hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(RepeatMagForm.isNull());
}

TEST_F(ToolDialogs, TheBookmarkTreeEditsOpensAndDeletes) {
  const QString movie = QStringLiteral("C:\\Movies\\a.avi"), other = QStringLiteral("/home/u/b.mkv");
  // A file's section holds one entry per bookmark: the time text is the key, and the value is the
  // seconds, followed by a star and the title if there is one.
  Host.Bookmarks.WriteString(IniEntryName(movie), QStringLiteral("00:01:00"), QStringLiteral("60"));
  Host.Bookmarks.WriteString(IniEntryName(other), QStringLiteral("00:00:10"), QStringLiteral("10*Intro"));
  Host.Playing = other;
  auto* form = new TBookmarkEditForm(nullptr);
  // The fake's AddBookmark finds the window through this global; without it the new entry would be
  // neither shown nor selected.
  BookmarkEditForm = form;
  QTreeWidget* tree = form->TreeView1;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("a.avi"));
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("00:01:00"));  // no title
  EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("00:00:10  Intro"));
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));  // the playing file
  // A title edited on a child; a file node has none.
  QStringList asked;
  // Answers in place of the input dialog, which would otherwise wait for a user. It notes the
  // caption and the old title, so an untitled bookmark leaves nothing after the bar.
  SetInputQueryHandler([&](const QString& caption, const QString&, QString& value) {
    asked << caption + u'|' + value;
    value = QStringLiteral("Start");
    return true;
  });
  // The playing file's node is current at this point, so no question may be asked.
  form->EditTitle();
  EXPECT_TRUE(asked.isEmpty());
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  form->EditTitle();
  EXPECT_EQ(asked, QStringList{QStringLiteral("북마크의 제목을 입력 하세요|")});
  // Only the title part changes; the 60 seconds in front of the star must survive, since opening
  // the bookmark reads them.
  EXPECT_EQ(Host.Bookmarks.ReadString(IniEntryName(movie), QStringLiteral("00:01:00"), QString()), QStringLiteral("60*Start"));
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("00:01:00  Start"));
  // A new bookmark at the playing position is selected and titled at once.
  form->CreateBookmark();
  EXPECT_EQ(Host.Bookmarks.ReadString(IniEntryName(other), QStringLiteral("00:00:42"), QString()), QStringLiteral("42*Start"));
  // Opening a bookmark opens its file there; deleting a file node takes its bookmarks.
  form->show();
  // Fetched only now, since CreateBookmark has had the tree refilled in the meantime. The window
  // is shown first so that the item has a place to click on.
  QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
  tree->setCurrentItem(first);
  const QPoint at = tree->visualItemRect(first).center();
  // As the system delivers one: a click, then the double click.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Host.Opened, QStringList{movie + QStringLiteral(" 60")}) << "a double click opens the bookmark once";
  tree->setCurrentItem(tree->topLevelItem(0));
  form->DeleteSelected();
  EXPECT_EQ(tree->topLevelItemCount(), 1);
  // The whole section goes, not just the node, or the bookmarks would be back at the next refill.
  EXPECT_FALSE(Host.Bookmarks.SectionExists(IniEntryName(movie)));
  EXPECT_EQ(Host.Changes, 2);
  delete form;
}

TEST_F(ToolDialogs, TheSyncSliderSetsTheDelayInTenMillisecondSteps) {
  int delay = 1230;
  // The window keeps no delay of its own here: it reads through the first function and writes
  // through the second. One slider step is 10 ms, so 1230 starts it at 123, and the ends at 20000
  // ms either way are 2000 steps from the middle.
  TAVResyncForm form(nullptr, [&] { return delay; }, [&](int ms) { delay = ms; });
  EXPECT_EQ(form.TrackBar1->value(), 123);
  form.TrackBar1->setValue(form.TrackBar1->minimum());
  EXPECT_EQ(delay, -20000);
  EXPECT_EQ(form.ValueLabel->text(), QStringLiteral("-20000 ms"));
  form.TrackBar1->setValue(form.TrackBar1->maximum());
  EXPECT_EQ(delay, 20000);
  form.DefaultButton->click();
  EXPECT_EQ(delay, 0);
}

TEST_F(ToolDialogs, SkipSettingsChangeTheOptionsAtOnce) {
  TAutoSkipForm form(nullptr);
  EXPECT_TRUE(form.IntroButtons[0]->isChecked());
  // The index of the chosen button is the value stored in SkipStarModet. The two check boxes are
  // toggled, so the results below also depend on the starting options: end skipping off, video
  // only on.
  form.IntroButtons[1]->click();
  form.StartPosEdit->setValue(20);
  form.UseSkipEndCheck->click();
  form.EndPosEdit->setValue(15);
  form.OnlyVideoCheck->click();
  EXPECT_EQ(SkipStarModet, 1);
  EXPECT_EQ(SkipStartPos, 20);
  EXPECT_TRUE(UseSkipEnd);
  EXPECT_EQ(SkipEndPos, 15);
  EXPECT_FALSE(UseSkipOnlyVideo);
}

TEST_F(ToolDialogs, PresetsAreSavedRoundedAndDeleted) {
  // Covers rounding in both directions: 12.4 becomes 12, -30.6 becomes -31, and the halves at 99.5
  // and -99.5 go outwards to 100 and -100.
  const float bands[10] = {12.4f, -30.6f, 0, 5, 99.5f, -99.5f, 1, 2, 3, 4};
  for (int i = 0; i < 10; ++i) EqualizerBands[i] = bands[i];
  {
    // The second argument picks the task: 0 saves a preset, 1 deletes one.
    TEqulizerPresetForm save(nullptr, 0);
    EXPECT_EQ(save.ActionButton->text(), QStringLiteral("저장(&S)"));
    save.Edit1->setText(QStringLiteral("Mine"));
    EXPECT_TRUE(save.Apply());
    // The name becomes part of a key path, where a backslash would start another level, so such a
    // name is refused.
    save.Edit1->setText(QStringLiteral("..\\Other"));
    EXPECT_FALSE(save.Apply());
  }
  {
    // Each band is a value named by its index, 0 to 9, under the preset's key. The block ends
    // before the delete window works on the same key.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\EqulizerList\\Mine"), false);
    ASSERT_TRUE(key.Open());
    const int want[10] = {12, -31, 0, 5, 100, -100, 1, 2, 3, 4};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SettingsStore->ReadInteger(QString::number(i)), want[i]) << i;
  }
  TEqulizerPresetForm del(nullptr, 1);
  EXPECT_EQ(del.windowTitle(), QStringLiteral("이퀄라이져 설정 삭제"));
  const QList<QListWidgetItem*> found = del.ListBox1->findItems(QStringLiteral("Mine"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  // Sends the list's signal directly, which needs no shown window or mouse position; the handler
  // copies the name into the edit field.
  emit del.ListBox1->itemClicked(found.front());
  EXPECT_EQ(del.Edit1->text(), QStringLiteral("Mine"));
  EXPECT_TRUE(del.Apply());
  // Reads the names again from the store, so the check covers the stored preset and not just the
  // list on screen.
  del.LoadNames();
  EXPECT_TRUE(del.ListBox1->findItems(QStringLiteral("Mine"), Qt::MatchExactly).isEmpty());
  del.Edit1->clear();
  EXPECT_FALSE(del.Apply());
}

}  // namespace
