// The theatre-mode browser over a fake main window: the list's order, the arrow keys, going in and
// out of folders, shortcuts to folders, the root list's actions, menu items that keep it open,
// albums, the sizes shown and the painted picture.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include "controls/SkinPanel.h"
#include "controls/dialogs/FolderExplorer.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/VirtualKeys.h"

namespace {

// Stands in for the main window: calls that would act on it are written to lists, strings and
// counters, which the tests then read.
class TFakeBrowserHost : public TFolderSearchHost {
 public:
  TFakeBrowserHost() {
    // The parent takes ownership of the new item; the pointer returned is for adding children or
    // changing it.
    auto add = [](TMenuItem& parent, const QString& name, int tag = 0) {
      return parent.Add(std::make_unique<TMenuItem>(name, name, tag));
    };
    add(Menu, QStringLiteral("&Open"));
    // The two separators in a row and the hidden item below are there for the menu-mode test,
    // which expects one separator and no hidden item.
    add(Menu, QStringLiteral("-"));
    add(Menu, QStringLiteral("-"));
    TMenuItem* pan = add(Menu, QStringLiteral("Pan"));
    // The tags matter: in the pan menu an item with tag 3 leaves the browser open, one with tag 0
    // closes it.
    add(*pan, QStringLiteral("Wider"), 3);
    add(*pan, QStringLiteral("Reset"), 0);
    TMenuItem* hidden = add(Menu, QStringLiteral("Hidden"));
    hidden->Visible = false;
    PanMenu = pan;
  }
  QWidget* MainWindowWidget() override { return nullptr; }
  QString PlayingFileName() override { return Playing; }
  // In capitals, while the test files are "b.mp4" and "A.avi", so listing them also shows that the
  // match ignores case.
  QString MediaFilterText() override { return QStringLiteral("*.AVI;*.MP4;*.MP3"); }
  QString CurrentSkinName() const override { return QStringLiteral("(Built-in skin)"); }
  TMenuItem* MainMenu() override { return &Menu; }
  void RebuildMenus() override { ++Rebuilds; }
  // Mode 10 is the one that has a menu here, which lets the browser recognise the pan items by
  // their parent.
  TMenuItem* ModeMenu(int mode) override { return mode == 10 ? PanMenu : nullptr; }
  void PostMenuClick(TMenuItem* item) override { Clicked << item->Caption; }
  void PostSkinCommand(int id) override { Commands << id; }
  void ShutDown() override { ++ShutDowns; }
  void SetOpenDialogFileName(const QString& name) override { OpenName = name; }
  void PostOpenDialogFile() override { ++Opens; }
  void ReloadSubtitle(const QString& file) override { Subtitles << file; }
  // Clears the record too, so PlayList holds what was appended since the last clear.
  void ClearDefaultAlbum() override { PlayList.clear(); }
  void AppendToPlayList(const QString& file) override { PlayList << file; }
  QStringList AlbumNames() override { return {QStringLiteral("Mix"), QStringLiteral("Road")}; }
  void ShowAlbum(const QString& name) override { Shown = name; }
  QVector<QPair<QString, QString>> AlbumItems() override { return {{QStringLiteral("/a/one.mp3"), QStringLiteral("One")}}; }
  void PlayPlayListRow(int row) override { Rows << row; }
  bool HasVideoTransform() override { return false; }
  void SetVideoOverlay(const TFastDIB*, int, std::int64_t) override {}

  TMenuItem Menu;
  TMenuItem* PanMenu;
  QString Playing, OpenName, Shown;
  QStringList Clicked, Subtitles, PlayList;
  QList<int> Commands, Rows;
  int Rebuilds = 0, ShutDowns = 0, Opens = 0;
};

// Gives each test its own folder tree, settings and fake host. The names mix capitals and small
// letters, so the expected order, "alpha" before "Beta" and "A.avi" before "b.mp4", holds just for
// a sort that ignores case.
class FolderExplorer : public DialogSettingsTest {
 protected:
  void SetUp() override {
    DialogSettingsTest::SetUp();
    ASSERT_TRUE(Root.isValid());
    for (const char* folder : {"Beta", "alpha", "alpha/inner"}) QDir(Root.path()).mkpath(QLatin1String(folder));
    for (const char* file : {"b.mp4", "A.avi", "notes.txt", "c.MP3", "alpha/x.mp4"}) touch(QLatin1String(file), 3000);
    // A shortcut to the folder named "alpha", with the title "Fav".
    TStoreKeyBlock key(OpenListKeyPath());
    ASSERT_TRUE(key.Open());
    SettingsStore->WriteString(Root.path() + QStringLiteral("/alpha"), QStringLiteral("Fav"));
  }
  void touch(const QString& name, int bytes) {
    QFile f(Root.path() + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  }
  // The browser in file mode at the temporary folder.
  TFolderSearchForm* open(int mode = 0) {
    // The form is also put in the global FolderSearchForm, through which TearDown deletes it. The
    // mode has to be set before Process, which fills the list according to it.
    auto* form = new TFolderSearchForm(nullptr, Host);
    FolderSearchForm = form;
    form->FMenuType = mode;
    form->Process(true, 640, 480, Root.path(), Root.path());
    return form;
  }
  static QStringList names(const TFolderSearchForm& f) {
    QStringList out;
    // The play-all row, type 0, is given a fixed mark so that the expected lists do not depend on
    // its text.
    for (const TFileSearchItem& e : f.Items()) out << (e.filetype == 0 ? QStringLiteral("<all>") : e.FileName);
    return out;
  }
  static void press(TFolderSearchForm& f, WORD key) { f.FormKeyDown(key, 0); }
  // value() gives an empty item for an index outside the list, so a wrong selection fails the
  // comparison and does not crash.
  QString selectedName(const TFolderSearchForm& f) const { return f.Items().value(f.Selected()).FileName; }
  void TearDown() override {
    // The form goes first, while the host it refers to and the settings are still there.
    delete FolderSearchForm;
    InitializeMessageTexts();  // the built-in language again
    SettingsTest::TearDown();
  }
  QTemporaryDir Root;
  TFakeBrowserHost Host;
};

// Fixes the row numbers the other file-mode tests use: 0 the root menu, 1 the separator, 2 "..", 3
// play all, 4 the shortcut, 5 and 6 the folders, 7 to 9 the media, then the drives.
TEST_F(FolderExplorer, FileModeListsTheHeaderShortcutsFoldersMediaAndDrivesInOrder) {
  TFolderSearchForm* f = open();
  QStringList got = names(*f);
  const QStringList expected{QStringLiteral("루트 메뉴"), QStringLiteral("-"), QStringLiteral(".."), QStringLiteral("<all>"),
                             Root.path() + QStringLiteral("/alpha"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                             QStringLiteral("A.avi"), QStringLiteral("b.mp4"), QStringLiteral("c.MP3")};
  // The number of drives depends on the machine, so the list may be longer; the assertion stops
  // the test before a short list is indexed.
  ASSERT_GE(got.size(), expected.size());
  EXPECT_EQ(got.mid(0, expected.size()), expected) << "notes.txt is no media file";
  for (int i = int(expected.size()); i < got.size(); ++i) {
    EXPECT_EQ(f->Items()[i].filetype, 5) << "drives close the list";
    // The root volume has no label here: its size names it.
    const QString row = TFolderSearchForm::RowText(f->Items()[i]);
    EXPECT_FALSE(row.contains(QStringLiteral("()"))) << row.toStdString();
  }
  EXPECT_EQ(f->Items()[4].Title, QStringLiteral("Fav"));
  EXPECT_EQ(f->Items()[4].filetype, 1);
}

// Down from row 0 lands on 2 because row 1 is the separator, and Up from 2 returns to 0 for the
// same reason.
TEST_F(FolderExplorer, ArrowsSkipTheSeparatorAndWrap) {
  TFolderSearchForm* f = open();
  const int last = int(f->Items().size()) - 1;
  f->SetSelected(0);
  press(*f, VK_DOWN);
  EXPECT_EQ(f->Selected(), 2) << "the separator is passed over";
  press(*f, VK_UP);
  EXPECT_EQ(f->Selected(), 0);
  press(*f, VK_UP);
  EXPECT_EQ(f->Selected(), last) << "before the first comes the last";
  press(*f, VK_DOWN);
  EXPECT_EQ(f->Selected(), 0);
  press(*f, VK_END);
  EXPECT_EQ(f->Selected(), last);
  // Home goes to "..", row 2, and not to the root menu entry in row 0.
  press(*f, VK_HOME);
  EXPECT_EQ(selectedName(*f), QStringLiteral(".."));
}

TEST_F(FolderExplorer, EnteringAFolderSelectsTheWayBackAndLeavingItTheFolder) {
  TFolderSearchForm* f = open();
  f->SetSelected(int(names(*f).indexOf(QStringLiteral("alpha"))));
  f->OpenSelected();
  EXPECT_EQ(f->CurrentDir(), Root.path() + QStringLiteral("/alpha"));
  EXPECT_EQ(f->Selected(), 2);
  EXPECT_EQ(selectedName(*f), QStringLiteral(".."));
  EXPECT_TRUE(names(*f).contains(QStringLiteral("inner")));
  WORD back = VK_BACK;
  f->FormKeyDown(back, 0);
  // Compared as directories and not as text, so a different spelling of the same path does not
  // fail the test.
  EXPECT_EQ(QDir(f->CurrentDir()), QDir(Root.path()));
  EXPECT_EQ(selectedName(*f), QStringLiteral("alpha")) << "the folder just left";
  // The shortcut entry goes there too.
  f->SetSelected(4);
  f->OpenSelected();
  EXPECT_EQ(f->CurrentDir(), Root.path() + QStringLiteral("/alpha"));
}

TEST_F(FolderExplorer, AShellLinkToAFolderIsEnteredAndAFileIsPlayedWithItsFolder) {
  // A minimal link file: header, then a link info block with the local base path.
  const QByteArray target = (Root.path() + QStringLiteral("/alpha/inner")).toLocal8Bit();
  // The header is 0x4C bytes long and begins with its own length; apart from the flag set below
  // the rest stays zero.
  QByteArray link(0x4C, '\0');
  link[0] = 0x4C;
  link[0x14] = 0x02;  // HasLinkInfo
  QByteArray info(0x1C, '\0');
  // Writes the number low byte first, as the link format stores it: 0x1C becomes 1C 00 00 00.
  const auto put32 = [](QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  // The block's size counts its 28-byte header, the path and the closing NUL, so a path of 20
  // bytes gives 49. The next two values are the header's size and the offset of the path, equal
  // because the path follows the header directly.
  put32(info, 0, std::uint32_t(0x1C + target.size() + 1));
  put32(info, 4, 0x1C);
  put32(info, 16, 0x1C);
  // The '\0' is added as a single character, which supplies the NUL counted in the size above.
  link += info + target + '\0';
  QFile lnk(Root.path() + QStringLiteral("/inner.lnk"));
  ASSERT_TRUE(lnk.open(QIODevice::WriteOnly));
  lnk.write(link);
  // Closed so that the bytes are on disk before the browser reads the link.
  lnk.close();
  Host.Playing.clear();
  auto* f = new TFolderSearchForm(nullptr, Host);
  FolderSearchForm = f;
  f->FMenuType = 0;
  // Set before the file is opened, since the last checks expect the folder's other media in the
  // playlist as well.
  OpenWithFileMode = 1;
  // The filter lets links through, as shortcuts to media would be.
  {
    // Written and closed before Process fills the list. This filter has no MP3, so "c.MP3" is not
    // among the files here.
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteString(QStringLiteral("FolderSearchAllExt"), QStringLiteral("*.MP4;*.LNK;*.AVI"));
  }
  f->Process(true, 640, 480, Root.path(), QString());
  f->SetSelected(int(names(*f).indexOf(QStringLiteral("inner.lnk"))));
  f->OpenSelected();
  EXPECT_EQ(f->CurrentDir(), Root.path() + QStringLiteral("/alpha/inner"));

  // A file plays with the other media of its folder, and the browser closes.
  for (int up = 0; up < 2; ++up) {
    f->SetSelected(2);  // ".." twice: the temporary folder
    f->OpenSelected();
  }
  f->SetSelected(int(names(*f).indexOf(QStringLiteral("b.mp4"))));
  f->OpenSelected();
  EXPECT_EQ(Host.OpenName, Root.path() + QStringLiteral("/b.mp4"));
  EXPECT_EQ(Host.Opens, 1);
  EXPECT_TRUE(Host.PlayList.contains(Root.path() + QStringLiteral("/b.mp4")));
  // At least b.mp4 and one more file of the folder; the exact number is left open.
  EXPECT_GE(Host.PlayList.size(), 2) << Host.PlayList.join(u',').toStdString();
}

// Walks from the root list to an album and back on one form. Quitting and shutting down are just
// recorded by the fake host, so the browser can be used further after them.
TEST_F(FolderExplorer, TheRootListSwitchesModesQuitsAndShutsDown) {
  TFolderSearchForm* f = open(2);
  ASSERT_EQ(f->Items().size(), 17);
  EXPECT_EQ(f->Items()[15].FileName, QStringLiteral("Zuv 종료"));
  f->SetSelected(15);
  f->OpenSelected();
  EXPECT_EQ(Host.Commands, QList<int>{5});
  f->SetSelected(16);
  f->OpenSelected();
  EXPECT_EQ(Host.ShutDowns, 1);
  f->SetSelected(3);  // the album explorer
  f->OpenSelected();
  EXPECT_EQ(f->FMenuType, 14);
  // mid(2) skips the root menu entry and the separator at the head of the list.
  EXPECT_EQ(names(*f).mid(2), (QStringList{QStringLiteral("Mix"), QStringLiteral("Road")}));
  f->SetSelected(3);
  f->OpenSelected();
  EXPECT_EQ(Host.Shown, QStringLiteral("Road"));
  EXPECT_EQ(names(*f).mid(2), (QStringList{QStringLiteral(".."), QStringLiteral("/a/one.mp3")}));
  // Inside the album row 2 is "..", so row 3 is its first item and the host is asked for playlist
  // row 0.
  f->SetSelected(3);
  f->OpenSelected();
  EXPECT_EQ(Host.Rows, QList<int>{0});
  f->SetSelected(0);  // the root menu entry
  f->OpenSelected();
  EXPECT_EQ(f->FMenuType, 2);
}

// Opens the menu list at its top level: row 2 is "&Open", 3 the separator and 4 "Pan". Inside
// "Pan" the rows are "..", "Wider" and "Reset", so 3 and 4 then mean the two items.
TEST_F(FolderExplorer, MenuModeRunsLeavesAndKeepsRepeatableOnesOpen) {
  TFolderSearchForm* f = open(3);
  EXPECT_GE(Host.Rebuilds, 1);
  // The second separator in a row and the hidden item are left out.
  EXPECT_EQ(names(*f).mid(2), (QStringList{QStringLiteral("&Open"), QStringLiteral("-"), QStringLiteral("Pan")}));
  f->SetSelected(4);
  f->OpenSelected();
  EXPECT_EQ(f->FSettedMenu, Host.PanMenu);
  EXPECT_EQ(names(*f).mid(2), (QStringList{QStringLiteral(".."), QStringLiteral("Wider"), QStringLiteral("Reset")}));
  // Shown here because the checks below tell by its visibility whether a click closed the browser.
  f->show();
  f->SetSelected(3);  // pan-scan tag 3: repeatable
  f->OpenSelected();
  EXPECT_EQ(Host.Clicked, QStringList{QStringLiteral("Wider")});
  EXPECT_TRUE(f->isVisible());
  f->SetSelected(4);  // tag 0 of the pan-scan menu closes
  f->OpenSelected();
  EXPECT_EQ(Host.Clicked.size(), 2);
  EXPECT_FALSE(f->isVisible());
}

// The lists and the picture show the language's texts, as the other windows do; the separators
// of the root list stay separators, and the footer counts the files listed, not every entry.
TEST_F(FolderExplorer, TheListsShowTheLanguagesTextsAndTheFooterCountsTheFiles) {
  QTemporaryDir dir;
  TMemIniFile language(dir.filePath(QStringLiteral("English.ini")));
  // The first element names the pair type, which the braces after it are converted to. RootMenu0
  // is the entry at the head of the other lists; RootMenu1 and up are the root list's own rows, so
  // number 5 is row 4.
  for (const auto& [key, text] : {std::pair{"FolderSearchRootMenu0", "Root menu"}, {"FolderSearchRootMenu1", "File explorer"},
                                  {"FolderSearchRootMenu3", "Menu explorer"}, {"FolderSearchRootMenu4", "Album explorer"},
                                  {"FolderSearchRootMenu5", "~~"}, {"FolderSearchPlayAllMsg", "Play them all"}})
    language.WriteString(QStringLiteral("InternalMessage"), QLatin1String(key), QLatin1String(text));
  // Loaded before the browser opens, so its first list is already built with these texts.
  LoadInternalMessages(language);
  TFolderSearchForm* f = open();
  ASSERT_GE(f->Items().size(), 4);
  EXPECT_EQ(f->Items()[0].FileName, QStringLiteral("Root menu"));
  EXPECT_EQ(TFolderSearchForm::RowText(f->Items()[3]), QStringLiteral("<Play them all>"));
  // Counted from the list, because the number of drives differs between machines.
  const int drives = int(std::count_if(f->Items().begin(), f->Items().end(), [](const TFileSearchItem& e) { return e.filetype == 5; }));
  // "..", "alpha", "Beta" and the shortcut to alpha; A.avi, b.mp4 and c.MP3.
  EXPECT_EQ(f->SummaryText(), QStringLiteral(" Folders: 4, Files: 3, Drives: %1").arg(drives));
  f->SetSelected(0);
  f->OpenSelected();
  ASSERT_EQ(f->FMenuType, 2);
  EXPECT_EQ(f->Items()[0].FileName, QStringLiteral("File explorer"));
  EXPECT_EQ(f->Items()[4].FileName, QStringLiteral("-"));
  // The file's text for this row is "~~", yet the row keeps its separator name and type.
  EXPECT_EQ(f->Items()[4].filetype, 4);
  EXPECT_EQ(f->Items()[5].FileName, QStringLiteral("음성 스트림 선택")) << "a text the file lacks stays";
  f->SetSelected(3);
  f->OpenSelected();
  EXPECT_EQ(f->TitleText(), QStringLiteral("Album explorer"));
  EXPECT_EQ(f->Items()[0].FileName, QStringLiteral("Root menu"));
}

// Bytes, KB and MB show whole units with the rest cut off: 1536000 is about 1.46 MB and gives
// "1MB", and 1048575, one byte short of a megabyte, gives "1,023KB". GB shows three decimals,
// rounded: 3000000000 / 1073741824 is 2.79397 and gives "2.794GB".
TEST(FolderExplorerSizes, ThousandsAndUnits) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0B"},          {1023, "1,023B"},          {1024, "1KB"},           {1536000, "1MB"},
      {5368709120, "5.000GB"}, {3000000000, "2.794GB"}, {1099511627776 * 2, "2TB"}, {1048575, "1,023KB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(TFolderSearchForm::SizeText(bytes), QLatin1String(text)) << bytes;
}

// Paints into a bitmap by calling the panel's OnPaint directly, so the pixels can be read without
// a visible window.
TEST_F(FolderExplorer, ThePictureShowsTheSelectionAndCountsTheEntries) {
  TFolderSearchForm* f = open();
  TFastDIB dib;
  // The same size as given to Process in open(), so the pixel positions below fall in the intended
  // parts.
  dib.SetSize(640, 480);
  f->Panel()->OnPaint(f->Panel(), dib);
  EXPECT_GE(f->ItemHeight(), 16);
  // The header band, the list's background and the footer band in their colours.
  EXPECT_EQ(dib.GetPixel(5, 20) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(dib.GetPixel(600, 470) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(dib.GetPixel(620, 300) & 0xFFFFFF, 0xD4D0C8u) << "the scroll track";
  // The wheel moves the selection two rows at a time.
  f->SetSelected(2);
  f->Wheel(true);
  EXPECT_EQ(f->Selected(), 4);
}

}  // namespace
