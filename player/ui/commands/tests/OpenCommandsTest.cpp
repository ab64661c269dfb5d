// Opening folders, digital-cinema packages, video CDs and shortcuts.
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include "foundation/options/OptionKeys.h"
#include "platform/win32/messages/WindowMessages.h"
#include "controls/dialogs/URLDragDrop.h"
#include "controls/dialogs/WideOpenDialog.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

// Each test builds its media in a temporary folder of its own and may put its own function in
// OpticalDriveRoots, which names the drives to search; TearDown puts the former one back.
class OpenCommandsTest : public PlaybackTest {
 protected:
  void TearDown() override {
    OpticalDriveRoots = FOldRoots;
    PlaybackTest::TearDown();
  }
  // Makes the parent folders first, so a test can write into a folder that is not there yet. An
  // empty array gives an empty file.
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // False when ffmpeg can't be started, needs more than 60 s or ends with an error code. With -y
  // it overwrites its output without asking, as nobody would answer the question.
  static bool Ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
  }
  // Answers the folder dialog as a confirmed choice. The folder is captured by value, because the
  // handler runs after this call has returned.
  void ChooseFolder(const QString& folder) {
    TBrowseFolderDialog::SetHandler([folder](TBrowseFolderDialog& d) {
      d.Folder = folder;
      return true;
    });
  }
  // Bare file names in list order, so expectations need no temporary path. Files of the same name
  // in different folders look alike here.
  QStringList Listed() const {
    QStringList names;
    for (int i = 0; i < PlayListForm->FPlayList->GetCount(); ++i) names << QFileInfo(PlayListForm->GetListFileName(i)).fileName();
    return names;
  }
  QTemporaryDir FDir;
  // Saved while the fixture is constructed, before a test can replace it. The replacements name
  // paths in the test's temporary folder, which is gone after the test.
  std::function<QStringList()> FOldRoots = OpticalDriveRoots;
};

}  // namespace

// A name counts only below ReelList, Reel, AssetList, then MainPicture or MainSound. The first
// case shows that the case of the tags doesn't matter and that blanks round a name are dropped: "
// p.mxf " gives p.mxf. A text that breaks off keeps what was read up to there, so the fifth case
// still has its picture, while an entity that points to a file gives an empty name.
TEST(CompositionPlaylist, NamesAlongTheAssetPathsOnly) {
  QTemporaryDir dir;
  const struct {
    const char* xml;
    const char* picture;
    const char* sound;
  } cases[] = {
      {"<CompositionPlaylist><reellist><REEL><AssetList><MainPicture><AnnotationText> p.mxf </AnnotationText></MainPicture>"
       "<MainSound><AnnotationText>s.wav</AnnotationText></MainSound></AssetList></REEL></reellist></CompositionPlaylist>",
       "p.mxf", "s.wav"},
      // Names that leave the folder are no asset names.
      {"<C><ReelList><Reel><AssetList><MainPicture><AnnotationText>../p.mxf</AnnotationText></MainPicture>"
       "<MainSound><AnnotationText>/etc/passwd</AnnotationText></MainSound></AssetList></Reel></ReelList></C>",
       "", ""},
      // Elsewhere in the tree the same element names mean nothing.
      {"<C><AssetList><MainPicture><AnnotationText>p.mxf</AnnotationText></MainPicture></AssetList></C>", "", ""},
      {"<!DOCTYPE C [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><C><ReelList><Reel><AssetList><MainPicture>"
       "<AnnotationText>&x;</AnnotationText></MainPicture></AssetList></Reel></ReelList></C>",
       "", ""},
      {"<C><ReelList><Reel><AssetList><MainPicture><AnnotationText>p.mxf</AnnotationText></MainPicture>", "p.mxf", ""},
      {"not xml at all", "", ""},
  };
  for (const auto& c : cases) {
    // One file name serves all the cases, so Truncate is needed: a short text must not keep the
    // tail of a longer one.
    const QString file = dir.filePath(QStringLiteral("CPL_x.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.xml);
    // Closed before the reader opens it by name, since QFile may still hold written bytes in its
    // buffer.
    f.close();
    const TCompositionAssets assets = ReadCompositionPlaylist(file);
    EXPECT_EQ(assets.Picture, QString::fromLatin1(c.picture)) << c.xml;
    EXPECT_EQ(assets.Sound, QString::fromLatin1(c.sound)) << c.xml;
  }
}

// A package folder plays exactly its picture, with its sound joined as external audio.
TEST_F(OpenCommandsTest, ACinemaPackagePlaysItsPictureWithItsSound) {
  const QString folder = FDir.filePath(QStringLiteral("dcp"));
  QDir().mkpath(folder);
  // The sound is left out with -an, so a sound renderer found at the end can only come from
  // sound.wav.
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Fixture("h264-aac.mp4"), QStringLiteral("-an"), QStringLiteral("-c"),
                      QStringLiteral("copy"), folder + QStringLiteral("/picture.mp4")}));
  ASSERT_TRUE(QFile::copy(Fixture("tone.wav"), folder + QStringLiteral("/sound.wav")));
  // A media file that the package doesn't name; it must not show up in the list.
  Write(folder + QStringLiteral("/other.mp4"), QByteArray());
  // The upper-case extension is on purpose part of the case: the package list must be found with
  // it too.
  Write(folder + QStringLiteral("/CPL_a.XML"),
        "<CompositionPlaylist><ReelList><Reel><AssetList><MainPicture><AnnotationText>picture.mp4</AnnotationText>"
        "</MainPicture><MainSound><AnnotationText>sound.wav</AnnotationText></MainSound></AssetList></Reel></ReelList>"
        "</CompositionPlaylist>");
  ChooseFolder(folder);
  MainForm->MenuItem(QStringLiteral("FolderOpenMenu"))->Click();
  // Running alone could hold before the sound is joined, so the wait also asks for the recorded
  // reload. The next wait lets the medium run again after that reload.
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->ReceivedCalls.contains(QStringLiteral("ReLoadMovie 0")); }, 15000));
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("picture.mp4")});
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.endsWith(QStringLiteral("picture.mp4")));
  EXPECT_NE(MainForm->SoundRendererPin(), nullptr) << FilterNames().join(u',').toStdString();
  EXPECT_FALSE(FileDialogOpen);
}

// A plain folder: its media and its subfolders' media, sorted; other files stay out.
TEST_F(OpenCommandsTest, AFolderPlaysItsMediaWithItsSubfolders) {
  const QString folder = FDir.filePath(QStringLiteral("plain"));
  QDir().mkpath(folder + QStringLiteral("/sub"));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/b.mp4")));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/sub/a.mp4")));
  Write(folder + QStringLiteral("/notes.txt"), "x");
  ChooseFolder(folder);
  MainForm->MenuItem(QStringLiteral("FolderOpenMenu"))->Click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  // Two entries leave no room for notes.txt, and a.mp4 shows that the subfolder was searched. The
  // order is not checked here.
  EXPECT_EQ(Listed().size(), 2);
  EXPECT_TRUE(Listed().contains(QStringLiteral("a.mp4")) && Listed().contains(QStringLiteral("b.mp4")));
  // Cancelled: nothing changes.
  TBrowseFolderDialog::SetHandler([](TBrowseFolderDialog&) { return false; });
  MainForm->MenuItem(QStringLiteral("FolderOpenMenu"))->Click();
  EXPECT_EQ(Listed().size(), 2);
}

// What the drop target hands the window plays: a file list, and a link or text line.
TEST_F(OpenCommandsTest, DroppedListsAndLinksPlay) {
  const QString file = FDir.filePath(QStringLiteral("dropped.mp4"));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), file));
  // The message carries only the block's address. SendMessage returns after the message is
  // handled, so a local buffer lives long enough.
  const std::vector<std::uint8_t> block = MakeDropFilesBlock({file});
  SendMessage(MainForm->FSession.FHandle, MsgURLDropFiles, WPARAM(block.data()), LPARAM(block.data()));
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == file; }, 15000));
  const QString typed = FDir.filePath(QStringLiteral("dropped.mp4"));
  // Here lParam is the address of the UTF-16 text itself. The list is filled before SendMessage
  // returns, so the check needs no wait.
  SendMessage(MainForm->FSession.FHandle, WM_DROPFILES, 0, LPARAM(typed.utf16()));
  EXPECT_EQ(MainForm->FOpenFileList, QStringList{typed});
}

// The open dialog's folder button fills the playlist with the folder's media and plays it.
TEST_F(OpenCommandsTest, TheOpenDialogsFolderButtonPlaysTheFolder) {
  const QString folder = FDir.filePath(QStringLiteral("shown"));
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/b.mp4")));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/a.mp4")));
  // An open dialog run during this test is answered as cancelled, so the files that play can only
  // come from the folder button.
  TOpenDialog::SetHandler([](TOpenDialog&) { return false; });
  QFileDialog shown;
  // Set before the button row is added: only Qt's own dialog has a widget layout that can take
  // more buttons.
  shown.setOption(QFileDialog::DontUseNativeDialog, true);
  shown.setDirectory(folder);
  TWideOpenDialog dialog;
  dialog.AddButtonRow(shown);
  dialog.FButton3->click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  // b.mp4 was copied first, so a list in order of creation would fail; sorted by name, a.mp4 leads
  // and is the one that plays.
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4")}));
  EXPECT_EQ(QFileInfo(MainForm->FSession.FCurrentMediaFile).fileName(), QStringLiteral("a.mp4"));
  // Takes the test's answer out again, so that later tests don't get it.
  TOpenDialog::SetHandler({});
}

// The playlist menu's repeat and shuffle switch the repeat and random play, and their marks
// follow; its clear empties the list.
TEST_F(OpenCommandsTest, ThePlaylistMenuRepeatsShufflesAndClears) {
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), FDir.filePath(QStringLiteral("one.mp4"))));
  TMyWideStrings files;
  files.Add(FDir.filePath(QStringLiteral("one.mp4")));
  MainForm->PlayFileList(files, files.Get(0));
  ASSERT_EQ(Listed(), QStringList{QStringLiteral("one.mp4")});
  // The two modes before any click. The ASSERTs on them make sure that the later checks show a
  // change and not a value that was there already.
  const int next = MainForm->GetPlayNextMode(), completion = MainForm->GetCompOperation();
  ASSERT_NE(next, 2);
  ASSERT_NE(completion, 1);
  // The marks are brought up to date when the menu opens, so every click is followed by 200 ms of
  // events and an opening before Checked is read.
  auto click = [&](const char* name) {
    MainForm->MenuItem(QLatin1String(name))->Click();
    PumpFor(200);
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);  // as the menu does when it opens
  };
  click("N293");
  EXPECT_EQ(MainForm->GetPlayNextMode(), 2);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("N293"))->Checked);
  click("N292");
  EXPECT_EQ(MainForm->GetCompOperation(), 1);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("N292"))->Checked);
  // Shuffle and the repeat of one file share the play-next mode, as 2 and 3, so shuffle is
  // switched off before the repeat goes on to its second stage. The repeat of the album is kept
  // apart from them, as completion operation 1.
  click("N293");
  EXPECT_NE(MainForm->GetPlayNextMode(), 2) << "a second click switches it back";
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("N293"))->Checked);
  // Repeat cycles: the album, then the one file, then off.
  click("N292");
  EXPECT_EQ(MainForm->GetPlayNextMode(), 3);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("N292"))->Checked);
  click("N292");
  EXPECT_NE(MainForm->GetCompOperation(), 1);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("N292"))->Checked);
  click("N290");
  EXPECT_TRUE(Listed().isEmpty());
}

// The first root never exists, so the search has to pass over a missing drive. At first the disc's
// folder is missing too and the command answers with a message box; once the tracks are there the
// same command plays them. OTHER.DAT stays out although it has the tracks' extension, so the name
// decides as well.
TEST_F(OpenCommandsTest, AVideoCdPlaysItsTracksOrSaysThereIsNone) {
  const QString disc = FDir.filePath(QStringLiteral("disc"));
  OpticalDriveRoots = [disc] { return QStringList{QStringLiteral("/nonexistent-drive"), disc}; };
  MainForm->MenuItem(QStringLiteral("VCDOpenMenu"))->Click();
  EXPECT_EQ(Boxes, QStringList{QStringLiteral("Rerudoza: 비디오 CD를 찾을 수 없습니다.")});
  QDir().mkpath(disc + QStringLiteral("/MPEGAV"));
  ASSERT_TRUE(QFile::copy(Fixture("mpeg1.mpg"), disc + QStringLiteral("/MPEGAV/AVSEQ01.DAT")));
  ASSERT_TRUE(QFile::copy(Fixture("mpeg1.mpg"), disc + QStringLiteral("/MPEGAV/MUSIC01.DAT")));
  Write(disc + QStringLiteral("/MPEGAV/OTHER.DAT"), "x");
  MainForm->MenuItem(QStringLiteral("VCDOpenMenu"))->Click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(Listed(), (QStringList{QStringLiteral("AVSEQ01.DAT"), QStringLiteral("MUSIC01.DAT")}));
}

// A shortcut folder unfolds once into its subfolders, then its media files, each group by name.
TEST_F(OpenCommandsTest, ShortcutFoldersUnfoldAndShortcutFilesPlay) {
  // The names mix upper and lower case: by character code Z (90) and B (66) would come before a
  // (97), so alpha before Zeta and a.mp4 before B.mp4 hold only when case is ignored.
  const QString folder = FDir.filePath(QStringLiteral("short"));
  QDir().mkpath(folder + QStringLiteral("/Zeta"));
  QDir().mkpath(folder + QStringLiteral("/alpha"));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/B.mp4")));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), folder + QStringLiteral("/a.mp4")));
  Write(folder + QStringLiteral("/readme.txt"), "x");
  {
    // A shortcut is a value under OpenList whose name is the path itself. The block ends the key's
    // life before the menu reads the store.
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OpenList"));
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteInteger(folder, 0);
  }
  // Marks the menu as out of date, so that this opening takes in the shortcut just stored.
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  TMenuItem* go = MainForm->MenuItem(QStringLiteral("DirectGoMenu"));
  TMenuItem* shortcut = nullptr;
  for (int i = 0; i < go->Count(); ++i)
    if (go->Items(i)->Hint == folder) shortcut = go->Items(i);
  ASSERT_NE(shortcut, nullptr);
  // Opening such an item counts as a click, and the click fills it; the test clicks in place of
  // opening.
  ASSERT_TRUE(shortcut->ClickOnOpen);
  shortcut->Click();
  shortcut->Click();  // opened again: not doubled
  QStringList captions;
  // Six fixed entries come first, so the folder's content starts at index 6: alpha 6, Zeta 7,
  // a.mp4 8 and B.mp4 9, the entry clicked below.
  for (int i = 6; i < shortcut->Count(); ++i) captions << shortcut->Items(i)->Caption;
  EXPECT_EQ(captions, (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta"), QStringLiteral("a.mp4"), QStringLiteral("B.mp4")}));
  // alpha is an empty folder, so it has just the fixed entries.
  EXPECT_EQ(shortcut->Items(6)->Count(), 6);
  // A file entry replaces the playlist and plays.
  shortcut->Items(9)->Click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_TRUE(MainForm->FSession.FCurrentMediaFile.endsWith(QStringLiteral("B.mp4")));
  // "Add current file" stores the playing file as a shortcut.
  MainForm->MenuItem(QStringLiteral("N267"))->Click();
  TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\OpenList"), false);
  ASSERT_TRUE(key.Open());
  // The path is again the value's name, so its presence is enough; the number stored with it plays
  // no part.
  EXPECT_TRUE(SettingsStore->ValueExists(MainForm->FSession.FCurrentMediaFile));
}

namespace {

// Posts a text by its address, in wParam or, with asLParam, in lParam, the other one being 0. The
// payload owns the string and goes with the message, so the text is still there when the message
// is handled, after this function has returned.
void PostText(UINT message, const QString& text, bool asLParam = false) {
  auto owned = std::make_unique<std::u16string>(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
  // Taken before the string is moved into the payload; afterwards owned no longer holds it.
  const auto address = reinterpret_cast<WPARAM>(owned.get());
  PostMessageWithPayload(MainForm->FSession.FHandle, message, asLParam ? 0 : address, asLParam ? LPARAM(address) : 0,
                         MakeMessagePayload(std::move(owned)));
}

}  // namespace

// A stream's title shows without its line break; a bare number (as from another process) is no
// text and changes nothing.
TEST_F(OpenCommandsTest, AStreamTitleNamesThePlayingEntry) {
  PostText(0x8E2, QStringLiteral("Radio One\r\n"));
  PumpFor(50);
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Radio One"));
  // No payload goes with this number, so it must not be read as an address, and the title from the
  // first post stays.
  PostMessage(MainForm->FSession.FHandle, 0x8E2, 0x1234, 0x1234);
  PumpFor(50);
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Radio One"));
}

// A page's play request opens a drive's disc by its letter (its video CD tracks) or plays a file with its folder.
TEST_F(OpenCommandsTest, APagePlayRequestOpensADiscOrAFile) {
  const QString disc = FDir.filePath(QStringLiteral("disc"));
  QDir().mkpath(disc + QStringLiteral("/mpegav"));
  // Lower-case names and .mpg here, upper-case names and .DAT in the video CD test: tracks are
  // found in both forms.
  ASSERT_TRUE(QFile::copy(Fixture("mpeg1.mpg"), disc + QStringLiteral("/mpegav/avseq01.mpg")));
  OpticalDriveRoots = [disc] { return QStringList{disc}; };
  // Drive letters count from D: along OpticalDriveRoots, so this one means the first root, the
  // disc.
  PostText(0x914, QStringLiteral("D:\\"));
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("avseq01.mpg")});
  const QString other = FDir.filePath(QStringLiteral("other/clip.mp4"));
  QDir().mkpath(QFileInfo(other).path());
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), other));
  // This time the text travels in lParam: the request is understood in either parameter.
  PostText(0x914, other, true);
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == other; }, 15000));
}

TEST_F(OpenCommandsTest, ASimpleOpenPlaysTheFileAsTheOnlyEntry) {
  const QString a = FDir.filePath(QStringLiteral("a.mp4")), b = FDir.filePath(QStringLiteral("b.mp4"));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), a));
  ASSERT_TRUE(QFile::copy(Fixture("h264-aac.mp4"), b));
  Play({a, b});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  MainForm->OpenSimpleFile(b);
  // Running already holds for the first file, so the wait also asks for the new current file.
  // b.mp4 was listed before, yet the open must still cut the list down to it.
  ASSERT_TRUE(WaitFor([&] { return Running() && MainForm->FSession.FCurrentMediaFile == b; }, 15000));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("b.mp4")});
}

TEST_F(OpenCommandsTest, AnOpticalDriveItemPlaysItsDisc) {
  const QString disc = FDir.filePath(QStringLiteral("cd"));
  QDir().mkpath(disc + QStringLiteral("/mpeg2"));
  ASSERT_TRUE(QFile::copy(Fixture("mpeg1.mpg"), disc + QStringLiteral("/mpeg2/avseq02.mpg")));
  // A root that doesn't exist keeps its letter and its menu item, so the disc at the second place
  // is E:. The number in an item's name is the character code of its letter: 68 is D, 69 is E.
  OpticalDriveRoots = [disc] { return QStringList{QStringLiteral("/nonexistent-drive"), disc}; };
  MenuStateDirty = true;
  MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
  EXPECT_EQ(MainForm->MenuItem(QStringLiteral("_OpenCDMenu68"))->Caption, QStringLiteral("Open CD D:"));
  TMenuItem* second = MainForm->MenuItem(QStringLiteral("_OpenCDMenu69"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Caption, QStringLiteral("Open CD E:"));
  second->Click();
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(Listed(), QStringList{QStringLiteral("avseq02.mpg")});
}

// A search site's address opens the web-search window; a bare number opens nothing.
TEST_F(OpenCommandsTest, AWebSearchAddressOpensTheSearchWindow) {
  int clicks = 0;
  // A counter takes the place of the item's own action, so no window opens and the click itself
  // shows that the address was accepted.
  MainForm->MenuItem(QStringLiteral("WebSearchMenu"))->OnClick = [&](TMenuItem*) { ++clicks; };
  PostMessage(MainForm->FSession.FHandle, 0xB08, 3, 0x1234);
  PumpFor(30);
  EXPECT_EQ(clicks, 0);
  auto owned = std::make_unique<std::u16string>(u"https://search.example/?q=a");
  const auto address = LPARAM(owned.get());
  // The same message and wParam as before; only the owned text behind lParam makes the difference
  // between no click and one.
  PostMessageWithPayload(MainForm->FSession.FHandle, 0xB08, 3, address, MakeMessagePayload(std::move(owned)));
  PumpFor(30);
  EXPECT_EQ(clicks, 1);
}
