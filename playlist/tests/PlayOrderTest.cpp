// The playlist model and its play order.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <set>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "platform/vcl/OpenDialog.h"
#include "playlist/PlayListForm.h"

namespace {

// Every test gets a new form on a new headless host. The tests drive the form directly and read
// the result from what the host recorded and from the rows of the form's list.
class PlayOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    // QApplication keeps referring to argc and argv as long as it lives, so both are static and
    // outlast this function.
    static char name[] = "playlist_tests";
    static char* argv[] = {name, nullptr};
    // A process can hold one application object. Another fixture may have made it already, and it
    // is left in place when the suite ends.
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  void SetUp() override {
    // These options are globals that survive from test to test. Tests below flip each of the
    // three, so they are put back before every form is built.
    CheckPlayListDuplicate = true;
    AutoGetPlayListTitle = false;
    FindPrevNextFile = true;
    Form = std::make_unique<TPlayListForm>(&Host);
  }
  // Without this, a test that turned notices on would leave them on for the tests run after it.
  void TearDown() override { WebNotifyEnabled = false; }
  void add(std::initializer_list<const char*> names) {
    for (const char* n : names) Form->AddFileToList(QString::fromLatin1(n), QString(), 1, 0);
  }
  // Puts the form in the state of playing this row. AddToHistroy is the call that sets
  // FNowPlayingFile, from which next and previous start.
  void play(int row) {
    Form->OpenItemMessage(row);
    Form->AddToHistroy(Form->GetListFileName(row));
  }
  // The object pointer kept with a row is its played mark: MarkCompleteFile makes it non-null and
  // a null pointer means not played.
  bool isMarked(int row) const { return Form->FPlayList->GetObj(row) != nullptr; }

  // Declared before Form, so it is destroyed after it and the form's host pointer stays valid
  // during the form's destruction.
  THeadlessPlayListHost Host;
  std::unique_ptr<TPlayListForm> Form;
};

TEST_F(PlayOrder, DuplicatesAreFoundByNameOrStreamAddressAndInsertsKeepOrder) {
  add({"/m/a.avi", "http://radio:8000/;stream.nsv"});
  Form->MarkCompleteFile(QStringLiteral("/m/a.avi"), 1);
  // A duplicate is not appended. The existing row's index comes back, letter case is ignored, and
  // the played mark set just above is removed.
  EXPECT_EQ(Form->AddFileToList(QStringLiteral("/M/A.AVI"), QString(), 0, 0), 0);
  EXPECT_FALSE(isMarked(0));
  // Matches row 1 although the case of the host name and the slash before the semicolon differ, so
  // the count stays 2.
  EXPECT_EQ(Form->AddFileToList(QStringLiteral("http://RADIO:8000;stream.nsv"), QString(), 0, 0), 1);
  EXPECT_EQ(Form->FPlayList->GetCount(), 2);

  // A position past the end is pulled back to it: with two rows, 10 becomes 2, the item lands
  // there, and position comes back as 3, one past the new row.
  int position = 10;
  EXPECT_EQ(Form->InsertToList(position, QStringLiteral("/m/c.avi"), QStringLiteral("C"), 5, 1000), 2);
  EXPECT_EQ(position, 3);
  // The same variable goes through both calls. The first inserts at 0 and leaves 1, the second
  // inserts at 1 and leaves 2, so x stays ahead of y.
  position = 0;
  Form->InsertToList(position, QStringLiteral("/m/x.avi"), QString(), 5, 0);
  Form->InsertToList(position, QStringLiteral("/m/y.avi"), QString(), 5, 0);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(Form->GetListFileName(0), QStringLiteral("/m/x.avi"));
  EXPECT_EQ(Form->GetListFileName(1), QStringLiteral("/m/y.avi"));
  // An empty title falls back to the file name without its folder.
  EXPECT_EQ(Form->GetListTitle(1), QStringLiteral("y.avi"));
  EXPECT_EQ(Form->GetCurrentTitle(QStringLiteral("/M/C.avi")), QStringLiteral("C"));
  EXPECT_EQ(Form->GetCurrentMS(QStringLiteral("/m/c.avi")), 1000);

  // A name changed behind the model's back is still found by the duplicate check.
  Form->FPlayList->Put(0, QStringLiteral("/m/renamed.avi"));
  EXPECT_EQ(Form->AddFileToList(QStringLiteral("/m/renamed.avi"), QString(), 0, 0), 0);
  // With the check off the same name is appended. The rows are renamed, y, a, the stream and c, at
  // 0 to 4, so the new one gets 5.
  CheckPlayListDuplicate = false;
  EXPECT_EQ(Form->AddFileToList(QStringLiteral("/m/renamed.avi"), QString(), 0, 0), 5);
}

TEST_F(PlayOrder, TheQueueComesFirstAndItsLastNameEndsIt) {
  add({"/m/a.avi", "/m/b.avi"});
  Form->FLastAlbumName = QStringLiteral("Default");
  // Row 1 is queued before row 0, so the queue's order, b then a, is the reverse of the list's and
  // the two can be told apart below.
  Form->SetPosition(1);
  Form->AddSelectedToPlayQueue();
  Form->SetPosition(0);
  Form->AddSelectedToPlayQueue();
  Form->FPlayList = &Form->FPlayQueue;  // the queue is shown
  // Mode 2 is random play. The fixed order of the opened files therefore shows that the queue goes
  // before it.
  Host.FPlayNextMode = 2;
  EXPECT_TRUE(Form->PlayModeFile(true));
  // Each call takes one name off the queue. The second takes the last one, which also turns
  // FPlayList back to the original list.
  EXPECT_TRUE(Form->PlayModeFile(true));
  EXPECT_EQ(Host.Opened, (QStringList{"/m/b.avi", "/m/a.avi"}));
  EXPECT_EQ(Form->FPlayQueue.GetCount(), 0);
  EXPECT_EQ(Form->FPlayList, &Form->FOrgPlayList);
  // The album shown before the queue is shown again.
  EXPECT_EQ(Form->FCurrAlbum, QStringLiteral("Default"));
}

TEST_F(PlayOrder, RandomPlayNeverRepeatsAndEndsWhenAllArePlayed) {
  add({"/m/1.avi", "/m/2.avi", "/m/3.avi", "/m/4.avi", "/m/5.avi"});
  Host.FPlayNextMode = 2;
  std::set<QString> seen;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Form->PlayModeFile(true));
    const QString opened = Host.Opened.last();
    // insert() gives false in second for a name already in the set, so a repeated file fails here.
    EXPECT_TRUE(seen.insert(opened).second) << opened.toStdString();
    // The random choice passes over marked rows. After five marks none is left and the call
    // returns false, until ClearSelMask makes them all available again.
    Form->MarkCompleteFile(opened, 1);
  }
  EXPECT_FALSE(Form->PlayModeFile(true));
  Form->ClearSelMask();
  EXPECT_TRUE(Form->PlayModeFile(true));
}

TEST_F(PlayOrder, RepeatOneRestartsTheMediaOrActsAsNext) {
  add({"/m/a.avi", "/m/b.avi"});
  // Mode 3 repeats one file. What it does depends on whether the host is playing, so both states
  // are tried.
  Host.FPlayNextMode = 3;
  EXPECT_TRUE(Form->PlayModeFile(true));  // nothing open: the next item
  EXPECT_EQ(Host.Opened, QStringList{"/m/a.avi"});
  Host.FPlaying = true;
  WebNotifyEnabled = true;
  EXPECT_TRUE(Form->PlayModeFile(true));
  // The file is not opened a second time. The restart consists of three host calls, compared as a
  // list so that their order counts too: the seek to 0 lies between the two control changes.
  EXPECT_EQ(Host.Opened.size(), 1);
  EXPECT_EQ(Host.Calls, (QStringList{"SetMediaControl 2", "SeekPos 0 1 0", "SetMediaControl 0"}));
  EXPECT_EQ(Host.Scripts, QStringList{"OnZuvNotify(1025,3, \"/m/a.avi\");"});
}

TEST_F(PlayOrder, NextWrapsOnlyWithRepeatTheList) {
  add({"/m/a.avi", "/m/b.avi", "/m/c.avi"});
  play(2);
  // With b and c marked, the one unplayed row is a, which lies before the playing row 2. It can be
  // reached just by going round the end.
  Form->MarkCompleteFile(QStringLiteral("/m/b.avi"), 1);
  Form->MarkCompleteFile(QStringLiteral("/m/c.avi"), 1);
  // Off, so that a folder lookup cannot supply a file after the last row and the result depends on
  // the list alone.
  FindPrevNextFile = false;
  EXPECT_FALSE(Form->PlayNextFile(false, false));
  Host.FCompOperation = 1;
  EXPECT_TRUE(Form->PlayNextFile(false, false));
  EXPECT_EQ(Host.Opened.last(), QStringLiteral("/m/a.avi"));
  // With force the next row opens, played or not.
  play(0);
  EXPECT_TRUE(Form->PlayNextFile(true, false));
  EXPECT_EQ(Host.Opened.last(), QStringLiteral("/m/b.avi"));
  // The parts of the media now playing count as played.
  play(0);
  // The marks are cleared first, so the mark found on row 1 at the end must come from this call.
  Form->ClearSelMask();
  // Files a and b form one media here. Next from row 0 therefore passes over b, marks it and opens
  // c.
  Host.FPartFiles = {"/m/a.avi", "/m/b.avi"};
  EXPECT_TRUE(Form->PlayNextFile(true, false));
  EXPECT_EQ(Host.Opened.last(), QStringLiteral("/m/c.avi"));
  EXPECT_TRUE(isMarked(1));
}

TEST_F(PlayOrder, TheFolderNeighbourFollowsTheLastItem) {
  QTemporaryDir dir;
  // The list and the text file sort after c.mp4, so the last step below also shows that they are
  // not taken as the next file to play.
  for (const char* n : {"a.mp4", "b.mp4", "c.mp4", "list.m3u", "notes.txt"}) {
    QFile f(dir.filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Form->AddFileToList(dir.filePath("a.mp4"), QString(), 0, 0);
  play(0);
  EXPECT_TRUE(Form->PlayNextFile(true, true));
  // ASSERT rather than EXPECT, because the lines after it read row 1.
  ASSERT_EQ(Form->FPlayList->GetCount(), 2);
  EXPECT_EQ(Form->GetListFileName(1), dir.filePath("b.mp4"));
  EXPECT_EQ(Host.Opened.last(), dir.filePath("b.mp4"));
  // The files were created without content, so 0 is their real size.
  EXPECT_EQ(Form->FPlayList->GetFileSize(1), 0);

  // The previous one goes before the playing item.
  play(0);
  // Rearranges the state so that b.mp4 is the sole row and the playing file: row 0 is renamed, the
  // playing name follows it, and the old row 1 goes.
  Form->FPlayList->Put(0, dir.filePath("b.mp4"));
  Form->FNowPlayingFile = dir.filePath("b.mp4");
  Form->FPlayList->Delete(1);
  EXPECT_TRUE(Form->PlayPrevFile(true, true));
  EXPECT_EQ(Form->GetListFileName(0), dir.filePath("a.mp4"));

  // At the folder's last file nothing happens, and that counts as done.
  TPlayListForm last(&Host);
  // This second form shares the host, whose Opened list already holds earlier files. The test
  // therefore compares its size before and after.
  last.AddFileToList(dir.filePath("c.mp4"), QString(), 0, 0);
  last.OpenItemMessage(0);
  last.AddToHistroy(dir.filePath("c.mp4"));
  const int opened = int(Host.Opened.size());
  EXPECT_TRUE(last.PlayNextFile(true, true));
  EXPECT_EQ(Host.Opened.size(), opened);
  EXPECT_EQ(last.FPlayList->GetCount(), 1);
}

TEST_F(PlayOrder, RandomPreviousWalksTheHistorySkippingRemovedNames) {
  add({"/m/a.avi", "/m/b.avi", "/m/c.avi", "/m/d.avi"});
  // The history becomes a, d, b, c with c playing, an order different from the rows, so stepping
  // by row would give other answers.
  for (int row : {0, 3, 1, 2}) play(row);
  Form->DeleteFileName(QStringLiteral("/M/B.AVI"));
  Host.FPlayNextMode = 2;
  // Going back from c, the removed b is passed over and d opens. The next call continues to a
  // without play() in between, so the form keeps its own place in the history.
  EXPECT_TRUE(Form->PlayPrevFile(true, true));
  EXPECT_EQ(Host.Opened.last(), QStringLiteral("/m/d.avi"));
  EXPECT_TRUE(Form->PlayPrevFile(true, true));
  EXPECT_EQ(Host.Opened.last(), QStringLiteral("/m/a.avi"));
}

TEST_F(PlayOrder, PlayingIndexNeedsOpenMediaAndNoticesNeedBothFlags) {
  add({"/m/a.avi"});
  Form->FNowPlayingFile = QStringLiteral("/m/a.avi");
  // A matching name is not enough: the index stays -1 until the host reports a current media file.
  EXPECT_EQ(Form->GetPlayingIndex(), -1);
  Host.FCurrentMediaFile = QStringLiteral("/m/a.avi");
  EXPECT_EQ(Form->GetPlayingIndex(), 0);

  // The quote in the album name checks that it is escaped inside the script text.
  Form->FCurrAlbum = QStringLiteral("Al\"bum");
  add({"/m/b.avi"});
  EXPECT_TRUE(Host.Scripts.isEmpty());
  WebNotifyEnabled = true;
  PlayListNotifyEnabled = false;
  // First the web flag was off, now the list flag is. Only the addition made with both on produces
  // a script, and exactly one.
  add({"/m/c.avi"});
  EXPECT_TRUE(Host.Scripts.isEmpty());
  PlayListNotifyEnabled = true;
  add({"/m/d.avi"});
  EXPECT_EQ(Host.Scripts, QStringList{"OnZuvNotify(1036,1,\"Al\\\"bum\");"});
  // The row is found whatever the case of the name, and the host is given the new title as well.
  Form->SetMediaTitle(QStringLiteral("/M/D.avi"), QStringLiteral("Song"));
  EXPECT_EQ(Form->GetListTitle(3), QStringLiteral("Song"));
  EXPECT_EQ(Host.Titles, QStringList{"Song"});
}

// Checks the stored list of recent files. It reads the settings store itself and not the form, so
// it sees what was really saved.
class RecentFiles : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Set before the store is created, so that the store is made with this choice in force.
    UseIniSettings = false;
    CreateSettingsStore();
    static int argc = 1;
    static char name[] = "playlist_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void keep(bool on) {
    TStoreKeyBlock area(OptionAreaPath());
    // ASSERT_TRUE works only in a function returning void. It leaves this helper and not the
    // calling test.
    ASSERT_TRUE(area.Open());
    SettingsStore->WriteBool(QStringLiteral("KeepLastFile"), on);
  }
  QStringList recorded() {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"));
    QStringList names;
    // A key that cannot be opened gives an empty list, the same result as a key without values.
    if (key.Open()) SettingsStore->GetValueNames(names);
    // Oldest first, by the stored order numbers.
    std::vector<std::pair<int, QString>> aged;
    // The value's name is the file and its number the age. With the number first in the pair,
    // sort() orders by age and uses the name only for ties.
    for (const QString& n : names) aged.emplace_back(SettingsStore->ReadInteger(n), n);
    std::sort(aged.begin(), aged.end());
    QStringList ordered;
    for (const auto& [age, n] : aged) ordered << n;
    return ordered;
  }
};

TEST_F(RecentFiles, AtMostThirtyNewestLastAndEmptiedWhenNotKept) {
  THeadlessPlayListHost host;
  TPlayListForm form(&host);
  keep(true);
  // Files 0 to 34 are added and 30 are kept, so 0 to 4 drop out and file5 is the oldest.
  for (int i = 0; i < 35; ++i) form.AddToHistroy(QStringLiteral("/m/file%1.avi").arg(i));
  QStringList names = recorded();
  ASSERT_EQ(names.size(), 30);
  EXPECT_EQ(names.first(), QStringLiteral("/m/file5.avi"));
  // The other spelling replaces the old entry instead of adding one: the count stays 30, the new
  // spelling moves to the end and file6 becomes the oldest.
  form.AddToHistroy(QStringLiteral("/M/FILE5.AVI"));  // the oldest, reopened
  names = recorded();
  EXPECT_EQ(names.size(), 30);
  EXPECT_EQ(names.last(), QStringLiteral("/M/FILE5.AVI"));
  EXPECT_EQ(names.first(), QStringLiteral("/m/file6.avi"));
  EXPECT_EQ(form.FNowPlayingFile, QStringLiteral("/M/FILE5.AVI"));
  // Turning the option off does not clear the list by itself here; the next file added to the
  // history is checked to leave it empty.
  keep(false);
  form.AddToHistroy(QStringLiteral("/m/other.avi"));
  EXPECT_TRUE(recorded().isEmpty());
}

}  // namespace

namespace {

TEST_F(PlayOrder, DetailsComeFromTheFileWhenAsked) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("song.mp3"));
  // Makes a tagged tone of 1.5 seconds. execute() returns a negative number when the program
  // cannot start, so a missing ffmpeg skips the test just as a failing one does.
  if (QProcess::execute(QStringLiteral("ffmpeg"),
                        {"-loglevel", "error", "-nostdin", "-f", "lavfi", "-i", "sine=d=1.5", "-metadata", "title=T", "-metadata",
                         "artist=A", "-metadata", "album=Al", file}) != 0)
    GTEST_SKIP() << "no ffmpeg";
  AutoGetPlayListTitle = true;
  const int row = Form->AddFileToList(file, QString(), 0, 0);
  // MP3 sound is stored in whole frames, so the length is close to 1500 ms and seldom exact.
  EXPECT_NEAR(Form->FPlayList->GetRunTime(row), 1500, 60);
  EXPECT_EQ(Form->GetListTitle(row), QStringLiteral("A - T(Al)"));
  EXPECT_EQ(Form->FPlayList->GetFileSize(row), QFileInfo(file).size());
  // A file that is no media: no length.
  QFile text(dir.filePath(QStringLiteral("x.mp3")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not audio");
  // Closing flushes the text to disk before the form reads the file.
  text.close();
  const int other = Form->AddFileToList(text.fileName(), QString(), 0, 0);
  EXPECT_LE(Form->FPlayList->GetRunTime(other), 0);
  EXPECT_EQ(Form->GetListTitle(other), QStringLiteral("x.mp3"));
}

}  // namespace

// Saving under a name whose extension is a list format the window writes keeps the name and
// writes that format, whatever filter the dialog had; any other name takes the filter's.
TEST_F(PlayOrder, ASavedListKeepsANameOfAFormatItWrites) {
  add({"/m/a.mp3", "/m/b.mp3"});
  QTemporaryDir dir;
  struct TCase {
    const char* name;
    const char* written;
    // Null where the content is not checked, just that the file exists under the expected name.
    const char* firstLine;
  };
  for (const TCase& c : {TCase{"list.m3u", "list.m3u", "#EXTM3U"}, TCase{"list.pls", "list.pls", "[playlist]"},
                         TCase{"list.txt", "list.txt.VUV", nullptr}}) {
    // Takes the place of the dialog: it fills in the fields a user would, and true means the
    // choice was accepted.
    TSaveDialog::SetHandler([&](TSaveDialog& d) {
      d.FileName = dir.filePath(QString::fromLatin1(c.name));
      d.FilterIndex = 4;  // the dialog's default, the program's own format
      return true;
    });
    Form->SavePlayList(0);
    QFile f(dir.filePath(QString::fromLatin1(c.written)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
    const QByteArray bytes = f.readAll();
    // The file is UTF-16 after a two-byte mark. A file of 22 bytes gives (22 - 2) / 2 = 10
    // characters, the length of "[playlist]".
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (c.firstLine) EXPECT_TRUE(text.startsWith(QLatin1String(c.firstLine))) << c.name << ": " << text.left(40).toStdString();
  }
  // The handler is static and refers to locals of this test, so it must not outlive them.
  TSaveDialog::SetHandler(nullptr);
}

// For each list format the save dialog offers, a name typed without an extension is written with
// an extension the chosen filter shows, in that filter's format.
TEST_F(PlayOrder, TheSavedListTakesTheExtensionItsFilterShows) {
  add({"/m/a.mp3", "/m/b.mp3"});
  QTemporaryDir dir;
  // Formats 3 and 4 start with the same line. The CurrentIndex check at the end of the loop tells
  // them apart.
  const char* const firstLines[] = {"<Asx", "#EXTM3U", "[playlist]", "[playlist]"};
  for (int index = 1; index <= 4; ++index) {
    QStringList shown;
    TSaveDialog::SetHandler([&](TSaveDialog& d) {
      // The filter alternates descriptions and patterns, so the patterns of filter 1 are part 1,
      // those of filter 2 part 3 and those of filter 4 part 7.
      shown = d.Filter.split(u'|').value(2 * index - 1).split(u';');
      d.FilterIndex = index;
      d.FileName = dir.filePath(QStringLiteral("plain%1").arg(index));
      return true;
    });
    Form->SavePlayList(0);
    // The wildcard finds the file whatever extension was added, and a size of 1 shows that no
    // second file was written.
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("plain%1*").arg(index)}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << index;
    EXPECT_TRUE(shown.contains(QStringLiteral("*.") + QFileInfo(written[0]).suffix()))
        << shown.join(u' ').toStdString() << " wrote " << written[0].toStdString();
    QFile f(dir.filePath(written[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.startsWith(QLatin1String(firstLines[index - 1]))) << index;
    EXPECT_EQ(text.contains(QStringLiteral("CurrentIndex=")), index == 4) << "the program's own format";
  }
  TSaveDialog::SetHandler(nullptr);
}
