// The playlist window offscreen: its frame drawn from a skin bitmap of numbered pieces, its
// rows, dragging and keys, drops, the clipboard, removals and deleting files, the URL dialog.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include "controls/SkinPanel.h"
#include "foundation/files/DataFolder.h"
#include "foundation/graphics/FastDIB.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"
#include "playlist/PlayListForm.h"
#include "playlist/window/DeleteConfirmForm.h"
#include "playlist/window/DirectGoForm.h"
#include "playlist/window/URLInputForm.h"
#include "tools/common/StoredZip.h"

namespace {

// Each 10 × 10 block of the skin bitmap has a colour of its own, so that a pixel of the frame
// names where it was copied from.
QRgb pieceColour(int x, int y) { return qRgb(x / 10 * 12 + 5, y / 10 * 12 + 5, (x + y) % 7 * 30); }

// Answers the window's requests from plain fields. Tests change Ini, SideBar, Chosen or Main first
// and then trigger the load, key or window that reads them.
class TSkinHost : public THeadlessPlayListHost {
 public:
  // Refused names are recorded as well, which is how Other.Bmp can be checked without a picture
  // behind it. The side bar's pixels are left unset, since only its size is compared.
  bool LoadWindowSkinBitmap(const QString&, const QString& name, TFastDIB& dib) override {
    Bitmaps << name;
    if (name == QLatin1String("PlaylistBar.bmp") && SideBar) {
      dib.SetSize(20, 300);
      return true;
    }
    if (name != QLatin1String("PlayList.Bmp")) {
      dib.SetSize(0, 0);
      return false;
    }
    dib.SetSize(178, 111);
    // Red and green name the 10-pixel block, and blue, from (x + y) % 7, tells neighbouring pixels
    // inside a block apart. The largest values, 209, 137 and 180, fit a byte.
    for (int y = 0; y < 111; ++y)
      for (int x = 0; x < 178; ++x) dib.SetPixel(x, y, pieceColour(x, y));
    return true;
  }
  // The window asks for this name even when LoadSkin gets an empty layout name, so Ini applies to
  // each plain load in these tests.
  QByteArray SkinFile(const QString&, const QString& name) override {
    return name == QLatin1String("PlayList.ini") ? Ini : QByteArray();
  }
  QStringList SelectMovieFiles(const QString&) override { return Chosen; }
  void ClearInterface() override { Calls << QStringLiteral("ClearInterface"); }
  void LocalTextEffect(const QString& text) override { Calls << text; }
  QWidget* MainWindowWidget() override { return Main; }
  // Null stands for no main window, which is the state the fixture's own form opens in.
  QWidget* Main = nullptr;
  QByteArray Ini = "[INFO]\r\nPlayListLeft=13\r\n";
  bool SideBar = false;
  QStringList Chosen, Bitmaps;
};

class PlayListWindow : public SettingsTest {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "playlist_tests";
    static char* argv[] = {name, nullptr};
    // Suites in this program share one application: whichever runs first creates it, and the
    // statics above keep its arguments alive afterwards.
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    // These options are globals that tests change. They are set before the form exists, so each
    // test starts from the same values whatever ran before it.
    EmptyPlayList = true;
    AutoGetPlayListTitle = false;
    CheckPlayListDuplicate = false;
    PlayListAddLast = false;
    DisplayPlayListFile = true;
    QDir().mkpath(GetPlayListFolder());
    Form = std::make_unique<TPlayListForm>(&Host);
    Form->LoadSkin(QStringLiteral("test"), QString());
    Form->resize(360, 453);
    Form->show();
    // Pending show and resize events are handled here, so that row rectangles are real by the time
    // a test aims the mouse at them.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The form is destroyed while the settings and Host still exist. The handlers below are shared
    // by the whole process and would otherwise answer dialogs in the next test.
    Form.reset();
    SetInputQueryHandler(nullptr);
    TDeleteConfirmForm::SetModalHandler(nullptr);
    TURLInputForm::SetModalHandler(nullptr);
    SettingsTest::TearDown();
  }
  void addRows(const QStringList& names) {
    // The empty title leaves the row with its file name, and -1 as the position appends, so the
    // rows stand in the order given.
    for (const QString& n : names) Form->AddFileToList(n, QString(), 0, -1);
  }
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < Form->FPlayList->GetCount(); ++i) out << Form->GetListFileName(i);
    return out;
  }
  // The point is in the list's own coordinates. Mouse events sent to the list take it as it is; a
  // drop on the form has to map it first.
  QPoint rowPoint(int row) const {
    return Form->OldPlayList->ItemRect(row).center();
  }
  // Missing folders are created on the way. The one byte is flushed when the QFile goes out of
  // scope, before the caller uses the path.
  QString touch(const QString& name) {
    const QString path = FDir.path() + u'/' + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
  }

  TSkinHost Host;
  // Declared after Host, so even without TearDown the form would be destroyed before the host it
  // points to.
  std::unique_ptr<TPlayListForm> Form;
  QTemporaryDir FDir;
};

TEST_F(PlayListWindow, TheFrameTilesItsPiecesForAnySizeAndTheInactiveTitleRow) {
  // The narrow size leaves little room between corners and centre piece, and the wide one needs
  // more tiles; both odd sizes also exercise the rounding of the centre.
  for (const QSize size : {QSize(360, 453), QSize(201, 150), QSize(517, 611)}) {
    Form->resize(size);
    QApplication::processEvents();
    const TFastDIB& back = Form->SkinImage->BackBmp();
    const int w = size.width(), h = size.height();
    ASSERT_EQ(back.Width(), w);
    ASSERT_EQ(back.Height(), h);
    auto at = [&](int x, int y) { return back.GetPixel(x, y) & 0xFFFFFF; };
    auto src = [&](int x, int y) { return pieceColour(x, y) & 0xFFFFFF; };
    // The left and right edges repeat every 29 rows from (0, 42) and (153, 42).
    for (int y = 25; y < h - 40; y += 13) {
      // The tile's phase counts from the top of the window, not from the first edge row. At y = 38
      // the source row is 42 + 38 % 29 = 51.
      EXPECT_EQ(at(2, y), src(2, 42 + y % 29)) << w << "x" << h << " y " << y;
      EXPECT_EQ(at(w - 25 + 20, y), src(153 + 20, 42 + y % 29)) << y;
    }
    // The title row: corners, the centre piece and the 25-pixel tiles; the bottom row alike.
    EXPECT_EQ(at(3, 4), src(3, 4));
    // The right pieces are 25 pixels wide, so x = w - 2 is their column 23, source column 153 + 23
    // = 176.
    EXPECT_EQ(at(w - 2, 4), src(153 + 23, 4));
    EXPECT_EQ(at((w - 100) / 2 + 50, 10), src(26 + 50, 10));
    // The first tile starts right after the 25-pixel corner. Even at width 201 the centre piece
    // begins at (201 - 100) / 2 = 50, so x = 32 is still tile.
    EXPECT_EQ(at(25 + 7, 12), src(127 + 7, 12));
    // The bottom row starts at h - 37 and copies from source row 73: h - 2 is its row 35 and h -
    // 30 its row 7.
    EXPECT_EQ(at(1, h - 2), src(1, 73 + 35));
    EXPECT_EQ(at((w - 100) / 2 + 9, h - 30), src(26 + 9, 73 + 7));
  }
  // The list colours are sampled from the bitmap.
  EXPECT_EQ(Form->FNBackColor.rgb() & 0xFFFFFF, pieceColour(30, 47) & 0xFFFFFF);
  EXPECT_EQ(Form->FSBackColor.rgb() & 0xFFFFFF, pieceColour(30, 68) & 0xFFFFFF);
  EXPECT_EQ(Form->FNFontColor.rgb() & 0xFFFFFF, pieceColour(130, 47) & 0xFFFFFF);
  EXPECT_EQ(Form->FSFontColor.rgb() & 0xFFFFFF, pieceColour(130, 68) & 0xFFFFFF);
  // An inactive window draws its title row from y = 21.
  Form->FActive = 0;
  Form->SkinImageResize(false);
  EXPECT_EQ(Form->SkinImage->BackBmp().GetPixel(3, 4) & 0xFFFFFF, pieceColour(3, 21 + 4) & 0xFFFFFF);
  // The list panel takes the layout's margins.
  EXPECT_EQ(Form->PlayListPanel->geometry().topLeft(), QPoint(13, 20));
  // The list menu's side bar only with the skin's picture.
  EXPECT_TRUE(Form->RightPopupMenu->SideBar.isNull());
  Host.SideBar = true;
  Form->LoadSkin(QStringLiteral("test"), QString());
  EXPECT_EQ(Form->RightPopupMenu->SideBar.size(), QSize(20, 300));
  // The layout may name another frame picture.
  Host.Ini = "[INFO]\r\nBackground=Other.Bmp\r\n";
  // The host refuses Other.Bmp, so only the first request of this load is checked, not what gets
  // drawn.
  Host.Bitmaps.clear();
  Form->LoadSkin(QStringLiteral("test"), QString());
  ASSERT_FALSE(Host.Bitmaps.isEmpty());
  EXPECT_EQ(Host.Bitmaps.front(), QStringLiteral("Other.Bmp"));
}

// With no place stored the window first opens next to the main window without covering it,
// under it when its sides have no room; a stored place is where it opens.
TEST_F(PlayListWindow, WithoutAStoredPlaceTheWindowOpensNextToTheMainWindow) {
  // The fixture's form opened before there was a main window, so it is dropped and the test builds
  // its own.
  Form.reset();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget main;
  // The main window takes the middle half of the area. With an area 800 wide that leaves 200 at
  // each side, while the list is 800 / 4 + 40 = 240 wide and fits neither, so under it is the
  // place left.
  main.setGeometry(area.left() + area.width() / 4, area.top() + 20, area.width() / 2, 140);
  main.show();
  Host.Main = &main;
  // Each call builds a new window, reads where it opened and destroys it on return. The size is
  // set before show, so it is known when the place is chosen.
  auto opened = [&] {
    auto list = std::make_unique<TPlayListForm>(&Host);
    list->LoadSkin(QStringLiteral("test"), QString());
    list->resize(area.width() / 4 + 40, area.height() / 2);  // wider than the room at either side
    list->show();
    QApplication::processEvents();
    return list->frameGeometry();
  };
  const QRect beside = opened();
  EXPECT_FALSE(beside.intersects(main.frameGeometry())) << beside.x() << "," << beside.y();
  EXPECT_TRUE(area.contains(beside)) << beside.x() << "," << beside.y();
  {
    // Written after the first window is gone, so these are the figures the next one finds.
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteInteger(QStringLiteral("PLLeftPos"), area.left() + 30);
    key.WriteInteger(QStringLiteral("PLTopPos"), area.top() + 40);
  }
  // The stored place is used even though it overlaps the main window here: the list reaches past
  // the quarter line where the main window begins.
  EXPECT_EQ(opened().topLeft(), area.topLeft() + QPoint(30, 40));
  // The host outlives this function's local widget, so the pointer must not stay behind.
  Host.Main = nullptr;
}

TEST_F(PlayListWindow, RowsShowNumbersTimesAndTheNumberColumnFitsTheCount) {
  // The column is measured with one zero per digit of the row count: 9 rows need one, 10 need two,
  // 1000 need four.
  const struct {
    int count;
    const char* column;
  } cases[] = {{1, " 0. "}, {9, " 0. "}, {10, " 00. "}, {999, " 000. "}, {1000, " 0000. "}};
  for (const auto& c : cases) {
    Form->FPlayList->Clear();
    for (int i = 0; i < c.count; ++i) Form->FPlayList->Add(QStringLiteral("/m/%1.mp4").arg(i));
    EXPECT_EQ(Form->NumberColumnText(), QString::fromLatin1(c.column)) << c.count;
  }
  // Row numbers count from 1 and are not padded, although the list still holds 1000 rows from the
  // last case and its column is four digits wide.
  EXPECT_EQ(Form->RowNumberText(41), QStringLiteral(" 42. "));
  EXPECT_EQ(Form->RowText(0), QStringLiteral("0.mp4"));
  // The playing row's back is the blend of the two backs; a played row's text the blend of the
  // two text colours.
  Form->FNowPlayingFile = QStringLiteral("/M/1.MP4");
  const auto [back, text] = Form->RowColors(1, false);
  EXPECT_EQ(back.red(), (Form->FSBackColor.red() + Form->FNBackColor.red()) / 2);
  // The value 1 in a row's object marks it as played. With this skin the text greens are 77 and
  // 53, so the blend is (77 + 53) / 2 = 65.
  Form->FPlayList->PutObj(2, reinterpret_cast<TObjectRef>(1));
  EXPECT_EQ(Form->RowColors(2, false).second.green(), (Form->FSFontColor.green() + Form->FNFontColor.green()) / 2);
  EXPECT_EQ(Form->RowColors(3, true).first, Form->FSBackColor);
  // The selected row is painted in the selected back.
  Form->OldPlayList->SetSelected(0, true);
  QImage image(Form->OldPlayList->size(), QImage::Format_RGB32);
  Form->OldPlayList->render(&image);
  // Column 1 lies left of the number text, which starts with a space, so the pixel shows the row's
  // back. Row 5 is neither playing, played nor selected and gives the normal back for comparison.
  EXPECT_EQ(image.pixel(1, Form->OldPlayList->ItemRect(0).center().y()) & 0xFFFFFF, Form->FSBackColor.rgb() & 0xFFFFFF);
  EXPECT_EQ(image.pixel(1, Form->OldPlayList->ItemRect(5).center().y()) & 0xFFFFFF, Form->FNBackColor.rgb() & 0xFFFFFF);
}

TEST_F(PlayListWindow, DraggingTheFirstRowOntoTheThirdReordersAndDeleteRemoves) {
  addRows({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.mp4"), QStringLiteral("/m/c.mp4")});
  QWidget* list = Form->OldPlayList;
  // The drag is played step by step over the middle row, as a real pointer would move.
  QTest::mousePress(list, Qt::LeftButton, {}, rowPoint(0));
  QTest::mouseMove(list, rowPoint(1));
  QTest::mouseMove(list, rowPoint(2));
  QTest::mouseRelease(list, Qt::LeftButton, {}, rowPoint(2));
  EXPECT_EQ(rows(), (QStringList{"/m/b.mp4", "/m/c.mp4", "/m/a.mp4"}));
  // The selection travels with the dragged row, so the Delete key below removes a.mp4 at its new
  // place and not whatever now stands first.
  EXPECT_TRUE(Form->OldPlayList->Selected(2));
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(rows(), (QStringList{"/m/b.mp4", "/m/c.mp4"}));
  // Ctrl+Up moves the selection; two selected rows move together and stop at the top.
  QTest::mouseClick(list, Qt::LeftButton, {}, rowPoint(1));
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(rows(), (QStringList{"/m/c.mp4", "/m/b.mp4"}));
  addRows({QStringLiteral("/m/d.mp4")});
  Form->OldPlayList->ClearSelection();
  Form->OldPlayList->SetSelected(1, true);
  Form->OldPlayList->SetSelected(2, true);
  // From c, b, d with the last two selected, b and d both rise one place.
  Form->MoveSelection(0, -1);
  EXPECT_EQ(rows(), (QStringList{"/m/b.mp4", "/m/d.mp4", "/m/c.mp4"}));
  // The selected block now touches the top. Since b cannot rise, d must not climb over it either,
  // so nothing changes.
  Form->MoveSelection(0, -1);
  EXPECT_EQ(rows(), (QStringList{"/m/b.mp4", "/m/d.mp4", "/m/c.mp4"}));
  // Insert adds the files the open dialog gives, sorted by path.
  Host.Chosen = {QStringLiteral("/z/2.mp4"), QStringLiteral("/z/1.mp4")};
  QTest::keyClick(list, Qt::Key_Insert);
  EXPECT_EQ(rows().mid(3), (QStringList{"/z/1.mp4", "/z/2.mp4"}));
}

TEST_F(PlayListWindow, DropsLandUnderThePointerOrAtTheEndAndSkipBluRayFolders) {
  addRows({QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.mp4")});
  const QString one = touch(QStringLiteral("drop/one.mp4"));
  const QString folderFile = touch(QStringLiteral("drop/folder/two.mkv"));
  touch(QStringLiteral("drop/folder/notes.txt"));
  // The file has a playable extension, so only the rule about BDMV folders can keep it out of the
  // list.
  touch(QStringLiteral("drop/disc/BDMV/index.mp4"));
  auto drop = [&](const QStringList& paths, int row) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // DropMimeData takes a point in the form, while rowPoint gives one in the list.
    const QPoint at = Form->OldPlayList->mapTo(Form.get(), rowPoint(row));
    Form->DropMimeData(data, at);
  };
  // The file goes in before the row under the pointer: dropped on row 1, it becomes row 1 and
  // b.mp4 moves down.
  drop({one}, 1);
  EXPECT_EQ(rows(), (QStringList{"/m/a.mp4", one, "/m/b.mp4"}));
  // The plain folder contributes its video but not the text file, and the disc folder contributes
  // nothing.
  drop({QFileInfo(folderFile).absolutePath(), FDir.path() + QStringLiteral("/drop/disc")}, 0);
  EXPECT_EQ(rows(), (QStringList{folderFile, "/m/a.mp4", one, "/m/b.mp4"}));
  PlayListAddLast = true;
  // The earlier copy is removed first, so finding the file last proves the new drop went to the
  // end although the pointer was on row 0.
  Form->FPlayList->Delete(2);
  drop({one}, 0);
  EXPECT_EQ(rows().last(), one);
}

TEST_F(PlayListWindow, TheClipboardCarriesNamesAndTitlesUnderItsHeader) {
  Form->AddFileToList(QStringLiteral("/m/a.mp4"), QStringLiteral("Title A"), 0, -1);
  Form->AddFileToList(QStringLiteral("http://h/s?x=1&y=2"), QStringLiteral("Radio"), 0, -1);
  Form->OldPlayList->SetSelected(0, true);
  Form->OldPlayList->SetSelected(1, true);
  Form->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString::fromUtf16(u"_ZUV_LIST\r\n/m/a.mp4\u0001Title A\r\nhttp://h/s?x=1&y=2\u0001Radio\r\n"));
  Form->FPlayList->Clear();
  Form->PasteFromClipboard();
  EXPECT_EQ(rows(), (QStringList{"/m/a.mp4", "http://h/s?x=1&y=2"}));
  EXPECT_EQ(Form->FPlayList->Get2(1), QStringLiteral("Radio"));
  // The same row format without the header line must be ignored, so the list keeps its two rows.
  QApplication::clipboard()->setText(QStringLiteral("/m/x.mp4\u0001X\r\n/m/y.mp4\u0001Y\r\n"));
  Form->PasteFromClipboard();
  EXPECT_EQ(rows().size(), 2);
}

TEST_F(PlayListWindow, RemovingMissingFilesKeepsAddressesAndNetworkNames) {
  const QString real = touch(QStringLiteral("real.mp4"));
  // Only the first name is a local path without a file. The address and the \\server name are not
  // looked for on disk and must survive.
  addRows({QStringLiteral("/gone/x.mp4"), real, QStringLiteral("http://h/a.mp3"), QStringLiteral("\\\\server\\share\\b.mp4")});
  Form->OldPlayList->SetItemIndex(1);
  Form->RemoveMissingFiles();
  EXPECT_EQ(rows(), (QStringList{real, "http://h/a.mp3", "\\\\server\\share\\b.mp4"}));
  // The current row stays on the same file: real.mp4 was row 1 and becomes row 0 once the row
  // above it is removed.
  EXPECT_EQ(Form->OldPlayList->ItemIndex(), 0);
  EXPECT_TRUE(Host.Calls.contains(CheckLastFileMsg[1]));
  // Played rows, and the rows not selected.
  Form->FPlayList->PutObj(1, reinterpret_cast<TObjectRef>(1));
  Form->RemoveRows(2);
  EXPECT_EQ(rows(), (QStringList{real, "\\\\server\\share\\b.mp4"}));
  Form->OldPlayList->ClearSelection();
  Form->OldPlayList->SetSelected(1, true);
  Form->RemoveRows(1);
  EXPECT_EQ(rows(), (QStringList{"\\\\server\\share\\b.mp4"}));
}

TEST_F(PlayListWindow, DeletingThePlayingFileOpensTheRowThatTakesItsPlace) {
  const QString a = touch(QStringLiteral("del/a.mp4")), b = touch(QStringLiteral("del/b.mp4"));
  // Shares the base name of a.mp4, which ties it to that film when the film is deleted.
  const QString sub = touch(QStringLiteral("del/a.smi"));
  addRows({a, b});
  Host.FCurrentMediaFile = a;
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteBool(QStringLiteral("AutoPlayDeleteFile"), true);
    key.WriteBool(QStringLiteral("DeleteWithSubtitle"), true);
  }
  // The variable is set as well as the stored value, because writing the key does not change the
  // variable.
  AutoPlayDeleteFile = true;
  BuildSubtitleExtList();
  Form->OldPlayList->SetSelected(0, true);
  // The asking form: Cancel keeps everything.
  TDeleteConfirmForm::SetModalHandler([](TDeleteConfirmForm&) { return 2; });
  Form->DeleteFileMenuClick(0);
  EXPECT_TRUE(QFile::exists(a));
  // The handler would still cancel, yet the file goes: tag 1 deletes without the form's consent,
  // unlike tag 0 above.
  Form->DeleteFileMenuClick(1);
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(b));
  EXPECT_TRUE(Host.Calls.contains(QStringLiteral("ClearInterface")));
  EXPECT_EQ(rows(), QStringList{b});
  // With a.mp4 gone, b.mp4 moves up to row 0 and is opened. value(0) gives an empty string if
  // nothing was opened, so the check fails instead of reading out of range.
  EXPECT_EQ(Host.Opened.value(0), b);
  // The subtitle went with it.
  EXPECT_FALSE(QFile::exists(sub));
  // To the recycle bin: the file lands in the trash of the user's data folder.
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  // On Linux desktops the trash lies under this folder. Pointing it into the temporary directory
  // keeps the test out of the user's own trash and lets the file be found there.
  qputenv("XDG_DATA_HOME", (FDir.path() + QStringLiteral("/data")).toLocal8Bit());
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    key.WriteBool(QStringLiteral("DeleteRecycleBin"), true);
  }
  Host.FCurrentMediaFile = b;
  Form->DeleteFileMenuClick(11);
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_TRUE(QFile::exists(FDir.path() + QStringLiteral("/data/Trash/files/b.mp4")));
  EXPECT_TRUE(rows().isEmpty());
  // The environment belongs to the whole process, so the old value is put back, or the variable
  // removed if there was none.
  if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", oldData);
}

TEST_F(PlayListWindow, FindWrapsAndSortFollowsTheTag) {
  addRows({QStringLiteral("/m/b.mp4"), QStringLiteral("/m/a.mp4"), QStringLiteral("/m/ab.mp4")});
  // Stands in for the user typing a capital A. It must match a.mp4 and ab.mp4, so the search
  // ignores case.
  SetInputQueryHandler([](const QString&, const QString&, QString& value) {
    value = QStringLiteral("A");
    return true;
  });
  Form->FindInList(0);
  EXPECT_EQ(Form->OldPlayList->ItemIndex(), 1);
  Form->FindInList(1);
  EXPECT_EQ(Form->OldPlayList->ItemIndex(), 2);
  // From row 2 the search runs past the end, skips b.mp4 at the top and comes back to row 1.
  Form->FindInList(1);
  EXPECT_EQ(Form->OldPlayList->ItemIndex(), 1);
  QStringList boxes;
  // The lambda holds a reference to the local list, so the previous handler must be back before
  // the test ends.
  const auto old = SetMessageBoxHandler([&](HWND, const QString& text, const QString&, UINT) {
    boxes << text;
    return IDOK;
  });
  // Tag 1 searches with the string kept in the form and does not ask again; otherwise the query
  // handler would put the letter A back.
  Form->FFindString = QStringLiteral("zzz");
  Form->FindInList(1);
  EXPECT_EQ(boxes, QStringList{NotFoundMsg});
  SetMessageBoxHandler(old);
  Form->OnPlayListSort(1);
  // Tag 1 sorts by name from the end of the alphabet to its start.
  EXPECT_EQ(rows(), (QStringList{"/m/b.mp4", "/m/ab.mp4", "/m/a.mp4"}));
}

TEST_F(PlayListWindow, TheTransparencyMenuSetsAndChecksTheAlpha) {
  Form->SysPopupMenu->OnPopup();
  TMenuItem* alpha = Form->SysPopupMenu->Items.Find(QStringLiteral("PLAlpha1"));
  ASSERT_EQ(alpha->Count(), 10);
  EXPECT_EQ(alpha->Items(5)->Caption, QStringLiteral("50%"));
  // Ten items step down from 100% by ten, so index 5 is 50%: 127.5 is cut to 127, as 229 is 229.5
  // cut for 90%.
  alpha->Items(5)->Click();
  EXPECT_EQ(Form->AlphaValue(), 127);
  Form->SetAlphaValue(229);
  // Marks are refreshed when the menu opens, so the new alpha shows only after this call.
  Form->SysPopupMenu->OnPopup();
  EXPECT_TRUE(alpha->Items(1)->Checked);
  EXPECT_EQ(alpha->Items(1)->Caption, QStringLiteral("90%"));
  EXPECT_FALSE(alpha->Items(0)->Checked);
}

TEST_F(PlayListWindow, TheUKeyAddsTheAddressTypedIntoTheDialog) {
  TURLInputForm::SetModalHandler([](TURLInputForm& f) {
    // The spaces around the address must be gone from the row that is added. The handler's 1
    // accepts the dialog.
    f.ComboBox1->setEditText(QStringLiteral(" /m/typed.mp4 "));
    return 1;
  });
  QTest::keyClick(Form->OldPlayList, Qt::Key_U);
  EXPECT_EQ(rows(), QStringList{"/m/typed.mp4"});
}

// The same fixture under another name, so the address and shortcut dialogs are reported as a suite
// of their own.
class URLInput : public PlayListWindow {};

TEST_F(URLInput, SectionsBecomeTabsAndTypingClearsThePresetTitle) {
  QDir().mkpath(QFileInfo(GetUrlListFile()).absolutePath());
  const QString ini = QStringLiteral("[A]\r\nOne=http://a/1\r\nTwo=http://a/2\r\n[B]\r\nThree=http://b/3\r\n");
  QFile f(GetUrlListFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The list file is UTF-16 behind the byte order mark FF FE. utf16() yields units in the
  // machine's own order, which fits that mark on little-endian machines, and each unit takes two
  // bytes.
  f.write("\xFF\xFE", 2);
  f.write(reinterpret_cast<const char*>(ini.utf16()), ini.size() * 2);
  f.close();
  {
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open(true));
    // Stored before the form is built, since the form picks its starting tab from it.
    key.WriteInteger(QStringLiteral("URLPreset_2"), 9);
  }
  TURLInputForm form(nullptr);
  form.show();
  form.activateWindow();
  QApplication::processEvents();
  // The address box has the focus from the start.
  EXPECT_EQ(QApplication::focusWidget(), form.ComboBox1);
  // Two sections make three tabs: the first lists the entries of all sections together, and A and
  // B follow.
  ASSERT_EQ(form.XPTabControl1->count(), 3);
  EXPECT_EQ(form.XPTabControl1->tabText(1), QStringLiteral("A"));
  // A stored tab past the last selects the last.
  EXPECT_EQ(form.XPTabControl1->currentIndex(), 2);
  EXPECT_EQ(form.ListView1->topLevelItemCount(), 1);
  form.XPTabControl1->setCurrentIndex(0);
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), QStringLiteral("One"));
  EXPECT_EQ(form.ListView1->topLevelItem(2)->text(1), QStringLiteral("http://b/3"));
  // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
  // tree itself.
  QTest::mouseClick(form.ListView1->viewport(), Qt::LeftButton, {},
                    form.ListView1->visualItemRect(form.ListView1->topLevelItem(1)).center());
  EXPECT_EQ(form.FTitle, QStringLiteral("Two"));
  EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("http://a/2"));
  // Real key presses are used because the title is dropped when the user edits the address; it no
  // longer describes the chosen preset.
  QTest::keyClicks(form.ComboBox1->lineEdit(), QStringLiteral("x"));
  EXPECT_TRUE(form.FTitle.isEmpty());
  // The automatic update takes the first entry of the archive, over https only.
  const QString fresh = QStringLiteral("[New]\r\nFour=http://n/4\r\n");
  QByteArray freshBytes("\xFF\xFE", 2);
  freshBytes.append(reinterpret_cast<const char*>(fresh.utf16()), fresh.size() * 2);
  QStringList asked;
  // Replaces the network for the whole class and refers to locals of this test, so it is reset at
  // the end.
  TURLInputForm::Downloader = [&](const QString& url, QByteArray& bytes) {
    asked << url;
    bytes = Zip({{"URLList.txt", freshBytes}});
    return true;
  };
  ZuvuZipUrlListUrl = QStringLiteral("http://example.invalid/list.zip");
  form.AutoUpdate();
  // The plain http address is turned down before the downloader is even called.
  EXPECT_TRUE(asked.isEmpty());
  ZuvuZipUrlListUrl = QStringLiteral("https://example.invalid/list.zip");
  form.AutoUpdate();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(form.XPTabControl1->tabText(1), QStringLiteral("New"));
  TURLInputForm::Downloader = nullptr;
  ZuvuZipUrlListUrl.clear();
}

TEST_F(URLInput, ShortcutsKeepTheirOrderTitlesAndImages) {
  const QString folder = FDir.path() + QStringLiteral("/shortcuts");
  QDir().mkpath(folder);
  const QString file = touch(QStringLiteral("shortcuts/z.mp4"));
  {
    // The inner scope destroys the first form after saving, so the next one can only know the
    // entries from what was stored.
    TDirectGoForm form(nullptr);
    EXPECT_EQ(form.Count(), 0);
    form.AddPath(file);
    form.AddPath(folder);
    form.AddEntry(QStringLiteral("/gone/away.mp4"), QStringLiteral("Gone"), TDirectGoForm::ImageOf(QStringLiteral("/gone/away.mp4")));
    form.AddEntry(QStringLiteral("http://radio/x"), QStringLiteral("Radio"), TDirectGoForm::ImageOf(QStringLiteral("http://radio/x")));
    form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
    form.TntButton1->click();  // the first cannot go up
    // Moves the current row down, so the folder ends up before the file.
    form.TntButton2->click();
    form.SaveList();
  }
  TDirectGoForm again(nullptr);
  ASSERT_EQ(again.Count(), 4);
  EXPECT_EQ(again.PathOf(0), folder);
  EXPECT_EQ(again.PathOf(1), file);
  EXPECT_EQ(again.TitleOf(1), QStringLiteral("z.mp4"));
  EXPECT_EQ(again.TitleOf(0), QStringLiteral("shortcuts"));
  // After the swap the rows are a folder, an existing file, a missing path and an address, and
  // each kind has its own image, in that order.
  const int images[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again.ImageAt(i), images[i]) << i;
  // Row 2 is the missing path. Once it is removed, the radio address moves up from row 3 to row 2,
  // which the third form reads back from the saved list.
  again.TreeView1->setCurrentItem(again.TreeView1->topLevelItem(2));
  again.Button3->click();
  again.SaveList();
  TDirectGoForm third(nullptr);
  EXPECT_EQ(third.Count(), 3);
  EXPECT_EQ(third.PathOf(2), QStringLiteral("http://radio/x"));
}

}  // namespace
