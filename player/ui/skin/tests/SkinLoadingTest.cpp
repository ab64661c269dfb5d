// Skins loaded into a real main window: the built-in skin, packages made by the test, folder
// skins, and damaged ones.
#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QImage>
#include "controls/OutlineText.h"
#include "controls/SkinAudioVisual.h"
#include "controls/SkinButton.h"
#include "controls/SkinExtent.h"
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/SkinSlider.h"
#include "controls/SkinTabControl.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"
#include <QComboBox>
#include <QTabBar>
#include "controls/WebBrowser.h"
#include <QTextBrowser>
#include "platform/vcl/VideoPanel.h"
#include "foundation/commands/ZuvConst.h"
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/win32/Program.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/skin/SkinNames.h"
#include "player/ui/skin/tests/SkinFilesTest.h"
#include "tests/support/CurFile.h"
#include "tests/support/DeflatedZipEntry.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SolidBmp.h"
#include "playlist/window/ControlBoxForm.h"
#include "tools/common/StoredZip.h"
#include <QSet>
#include "player/ui/playback/LoadingPanels.h"
#include "player/ui/menus/MainMenuTree.h"
#include "sources/engines/flash/ShockWaveControl.h"
#include "tests/support/FakeFlashPlayer.h"
#include "tests/support/ThreadProcessorClock.h"

[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

namespace {

class SkinLoadingTest : public PlaybackTest {};

}  // namespace

TEST_F(SkinLoadingTest, TheBuiltInSkinBuildsItsControls) {
  MainForm->resize(640, 400);
  PumpFor(100);
  ASSERT_EQ(MainForm->FPublicSkinName, DefaultSkin);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 2u);
  const TSkinPanel* top = MainForm->FSkinPanelList[0];
  const TSkinPanel* bottom = MainForm->FSkinPanelList[1];
  EXPECT_TRUE(top->Visible());
  EXPECT_EQ(top->Align(), alTop);
  EXPECT_EQ(top->Top(), 0);
  EXPECT_EQ(top->Width(), 640);
  EXPECT_EQ(bottom->Top() + bottom->Height(), 400);
  EXPECT_EQ(MainForm->FVideoHost->Top(), top->Height());
  EXPECT_EQ(MainForm->FVideoHost->Height(), 400 - top->Height() - bottom->Height());
  EXPECT_GE(MainForm->FSkinButtonList.size(), 9u);
  EXPECT_EQ(MainForm->FSkinSliderList.size(), 2u);
}

// Nothing the built-in skin shows on its bottom bar covers another thing shown there, the time's
// text included, from the narrowest window up; the time is shown wherever it fits.
TEST_F(SkinLoadingTest, TheBuiltInSkinsBottomBarKeepsItsControlsApart) {
  for (const int width : {320, 400, 480, 560, 800}) {
    SCOPED_TRACE(width);
    MainForm->resize(width, 400);
    PumpFor(50);
    TSkinPanel* bottom = MainForm->FSkinPanelList[1];
    bottom->UpdateBitmap(true);
    std::vector<std::pair<QString, QRect>> shown;
    bool timeShown = false;
    for (int i = 0; i < bottom->ControlCount(); ++i) {
      auto* c = dynamic_cast<TBaseSkinControl*>(bottom->Controls(i));
      if (!c || !c->Visible() || !c->NeedPaint()) continue;
      QRect box(c->Left(), c->Top(), c->Width(), c->Height());
      if (auto* label = dynamic_cast<TSkinLabel*>(c)) {
        label->SetCaption(QStringLiteral("01:23:45/02:00:00(69.79%)"));
        const int text = QFontMetrics(label->Font).horizontalAdvance(label->Caption());
        EXPECT_LE(text, box.width()) << "the time's text is wider than its place";
        box.setLeft(box.right() + 1 - text);
        timeShown = true;
      }
      shown.emplace_back(c->Name, box);
    }
    for (std::size_t a = 0; a < shown.size(); ++a)
      for (std::size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_FALSE(shown[a].second.intersects(shown[b].second))
            << shown[a].first.toStdString() << " covers " << shown[b].first.toStdString();
    EXPECT_EQ(timeShown, width >= 480);
  }
}

// A button that switches a panel names the panel in its message by its place and the skin, never
// by address: its click shows the panel; a click still queued when a new skin replaces the
// panels, and the same commands sent by another program with any number, do nothing.
TEST_F(SkinLoadingTest, PanelButtonsNameTheirPanelSafely) {
  PumpFor(50);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 2u);
  TSkinPanel* panel = MainForm->FSkinPanelList[1];
  TSkinButton button(nullptr);
  button.Tag = 579;
  button.FPanel = panel;
  panel->SetVisible(false);
  MainForm->SkinButtonClick(&button);
  PumpFor(50);
  EXPECT_TRUE(panel->Visible());

  panel->SetVisible(false);
  MainForm->SkinButtonClick(&button);
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(DefaultSkin);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 2u);
  TSkinPanel* fresh = MainForm->FSkinPanelList[1];
  // Hidden by the user, so that only a stray click could show it again.
  fresh->ToggleMode = 1;
  fresh->SetVisible(false);
  PumpFor(50);
  EXPECT_FALSE(fresh->Visible());

  for (WPARAM id : {569, 576, 577, 578, 579})
    for (LPARAM param : {LPARAM(0), LPARAM(1), LPARAM(0x41414141), LPARAM(-1)})
      MainForm->CommandMessage(id, param, true);
  PumpFor(20);
  EXPECT_FALSE(fresh->Visible());
}

namespace {

const QByteArray TestIni =
    "[Info]\r\nType=INFO\r\nTitle=Test skin\r\n"
    "[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=30\r\nImage=red.bmp\r\n"
    "[Down]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=40\r\nImage=blue.bmp\r\n"
    "[A]\r\nType=BUTTON\r\nParent=Down\r\nCommand=PlayPlayCmd\r\nLeft=10\r\nTop=5\r\nWidth=20\r\nHeight=20\r\nImage=green.bmp\r\nCursor=hand.cur\r\n"
    "[B]\r\nType=BUTTON\r\nParent=Down\r\nCommand=PlayStopCmd\r\nLeft=-50\r\nTop=5\r\nWidth=40\r\nHeight=20\r\nImage=yellow.bmp\r\n"
    "[Seek]\r\nType=SLIDER\r\nParent=Up\r\nCommand=SliderTrack\r\nLeft=0\r\nTop=10\r\nWidth=-10\r\nHeight=10\r\nSlider1=white.bmp\r\n"
    "[Time]\r\nType=LABEL\r\nParent=Down\r\nCommand=LabelTime\r\nLeft=40\r\nTop=25\r\nWidth=150\r\nHeight=14\r\n";

std::vector<std::pair<QByteArray, QByteArray>> TestSkinFiles() {
  return {{"Skin.ini", TestIni},
          {"red.bmp", SolidBmp(16, 30, QColor(255, 0, 0))},
          {"blue.bmp", SolidBmp(16, 40, QColor(0, 0, 255))},
          {"green.bmp", SolidBmp(80, 20, QColor(0, 255, 0))},
          {"yellow.bmp", SolidBmp(160, 20, QColor(255, 255, 0))},
          {"white.bmp", SolidBmp(12, 10, QColor(255, 255, 255))},
          {"hand.cur", CurFile()}};
}

}  // namespace

TEST_F(SkinFilesTest, APackageIsDrawnWhereItsIniPlacesTheElements) {
  Package(QStringLiteral("test.VOD"), TestSkinFiles());
  MainForm->FillSkinList();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("test.VOD"));
  PumpFor(100);
  const QImage shot = MainForm->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(400, 300));
  auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
  EXPECT_EQ(at(200, 2), QColor(255, 0, 0)) << "top panel";
  EXPECT_EQ(at(200, 299), QColor(0, 0, 255)) << "bottom panel";
  EXPECT_EQ(at(20, 260 + 5 + 10), QColor(0, 255, 0)) << "button at Left 10";
  EXPECT_EQ(at(400 - 50 + 20, 260 + 15), QColor(255, 255, 0)) << "button 50 from the right";
  EXPECT_EQ(at(385, 15), QColor(255, 255, 255)) << "the seek track ends 10 from the right";
  EXPECT_EQ(at(395, 15), QColor(255, 0, 0));
  // The right-anchored button follows a wider window.
  MainForm->resize(500, 300);
  PumpFor(50);
  const QImage wider = MainForm->grab().toImage();
  EXPECT_EQ(QColor(wider.pixel(500 - 50 + 20, 275)), QColor(255, 255, 0));
  // The button shows the skin's cursor, numbered 400 + its command.
  EXPECT_EQ(MainForm->FSkinButtonList[0]->Cursor(), TCursor(400 + 98));
  // The same skin and mode again keeps the controls.
  const auto buttons = MainForm->FSkinButtonList;
  MainForm->LoadStaticSkin(MainForm, false, false, QStringLiteral("test.VOD"), QString(), false);
  EXPECT_EQ(MainForm->FSkinButtonList, buttons);
}

TEST_F(SkinFilesTest, LookupOrderAndTheSkinList) {
  Package(QStringLiteral("a.qsf"), {{"only-in-package.txt", "package"}, {"both.txt", "package"}});
  Write(Skins() + QStringLiteral("/b/both.txt"), "folder");
  Write(Skins() + QStringLiteral("/c.txt"), "x");
  Package(QStringLiteral("TOUCH.VOD"), {{"Skin.ini", TestIni}});
  MainForm->FillSkinList();
  QStringList expected{DefaultSkin, QStringLiteral("*b"), QStringLiteral("a.qsf"), QStringLiteral("TOUCH.VOD")};
  expected.sort();
  EXPECT_EQ(MainForm->FSkinList, expected);
  EXPECT_EQ(MainForm->GetTouchSkinName(), QStringLiteral("TOUCH.VOD"));
  // A folder skin reads its folder first, then the current archive, then the built-in skin.
  MainForm->FSkinZip = std::make_unique<TUnZipManager>();
  ASSERT_TRUE(MainForm->FSkinZip->OpenZipFile(Skins() + QStringLiteral("/a.qsf"), true));
  EXPECT_EQ(Read(QStringLiteral("*b"), QStringLiteral("both.txt")), QStringLiteral("folder"));
  EXPECT_EQ(Read(QStringLiteral("*b"), QStringLiteral("only-in-package.txt")), QStringLiteral("package"));
  EXPECT_NE(Read(QStringLiteral("*b"), QStringLiteral("play.bmp")), QStringLiteral("<nil>")) << "built-in";
  EXPECT_EQ(Read(QStringLiteral("*b"), QStringLiteral("Skin.ini"), true), QStringLiteral("<nil>"))
      << "probed INI files never fall back";
  EXPECT_EQ(Read(QStringLiteral("*b"), QStringLiteral("cursor.cur")), QStringLiteral("<nil>"));
  // Names that leave the skin are refused.
  Write(FProgram.path() + QStringLiteral("/secret.txt"), "secret");
  for (const char* bad : {"../secret.txt", "../../secret.txt", "/etc/passwd", "C:\\secret.txt", "..\\secret.txt"})
    EXPECT_EQ(Read(QStringLiteral("*b"), QString::fromLatin1(bad)), QStringLiteral("<nil>")) << bad;
  QFile::link(FProgram.path() + QStringLiteral("/secret.txt"), Skins() + QStringLiteral("/b/link.txt"));
  EXPECT_EQ(Read(QStringLiteral("*b"), QStringLiteral("link.txt")), QStringLiteral("<nil>")) << "no links out of the folder";
  EXPECT_EQ(Read(QStringLiteral("*.."), QStringLiteral("secret.txt")), QStringLiteral("<nil>"));
}

TEST_F(SkinFilesTest, TheIniFollowsTheModeAndFastestMode) {
  Package(QStringLiteral("modes.VOD"), {{"Skin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=11\r\n"},
                                        {"VideoSkin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=22\r\n"},
                                        {"VideoSkinF.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=33\r\n"}});
  auto height = [&](bool fastest, int mode) {
    FastestMode = fastest;
    MainForm->FOldSkinName.clear();
    MainForm->FStartSkinMode = mode;
    MainForm->LoadMenuBitmapList(QStringLiteral("modes.VOD"));
    return MainForm->FSkinPanelList.empty() ? -1 : MainForm->FSkinPanelList[0]->Height();
  };
  EXPECT_EQ(height(false, -1), 11) << "no media: Skin.ini";
  EXPECT_EQ(height(false, 4), 22);
  EXPECT_EQ(height(true, 4), 33);
  FastestMode = false;
  EXPECT_TRUE(SkinIniSuitsMode(QStringLiteral("DVDSkin.ini"), 1));
  EXPECT_FALSE(SkinIniSuitsMode(QStringLiteral("VideoSkin.ini"), 1));
  EXPECT_FALSE(SkinIniSuitsMode(QStringLiteral("skin.ini"), 4));
  EXPECT_TRUE(SkinIniSuitsMode(QStringLiteral("anything.ini"), 5));
}

TEST_F(SkinFilesTest, DamagedSkinsLeaveThePlayerWithASkin) {
  Write(Skins() + QStringLiteral("/random.VOD"), QByteArray(5000, '\x5a'));
  Package(QStringLiteral("huge.VOD"), {{"Skin.ini", QByteArray(9 << 20, 'A')}});
  Package(QStringLiteral("garbage.VOD"), {{"Skin.ini", QByteArray("\x01\x02[[[=\n]]]Type=PANEL\n\xff\xfe\x00[P]\nType=BUTTON\nLeft=x\nImage=../../etc/passwd\n", 70)}});
  Package(QStringLiteral("noimages.VOD"), {{"Skin.ini", TestIni}});
  for (const char* skin : {"random.VOD", "huge.VOD", "garbage.VOD", "missing.VOD", "noimages.VOD"}) {
    SCOPED_TRACE(skin);
    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(QString::fromLatin1(skin));
    PumpFor(20);
    MainForm->grab();
  }
  // A package without its images still builds its elements.
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 2u);
  EXPECT_TRUE(MainForm->FSkinButtonList[0]->Glyph().Empty());
  // Broken packages fall back to the built-in skin.
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("random.VOD"));
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 2u);
  EXPECT_GE(MainForm->FSkinButtonList.size(), 9u) << "the built-in skin's buttons";
}

// A skin holding a picture larger than a screen needs is refused, whether its package would
// unpack it to hundreds of megabytes, its header asks for too many pixels, or a folder skin's
// file is that large: the built-in skin takes its place, now and at the next start, and the
// message says why. The refusal comes before the picture is unpacked or read.
TEST_F(SkinFilesTest, ASkinWithAPictureLargerThanAScreenNeedsGivesWayToTheBuiltInSkin) {
  std::vector<std::pair<QByteArray, QByteArray>> rest = TestSkinFiles();
  rest.erase(rest.begin() + 1);  // red.bmp comes apart
  // A 32-bit BMP header of 8192 x 9600 pixels: 300 MiB, unpacked from about 1.4 MB.
  QByteArray header = SolidBmp(1, 1, Qt::red).left(54);
  const auto put32 = [&header](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  put32(18, 8192), put32(22, 9600), header[28] = 32, header[29] = 0;
  Write(Skins() + QStringLiteral("/bomb.VOD"), DeflatedZipEntry("red.bmp", header, 54 + qint64(8192) * 9600 * 4) + Zip(rest));
  std::vector<std::pair<QByteArray, QByteArray>> wide = TestSkinFiles();
  wide[1].second = SolidBmp(MaxPictureSide + 1, 2, Qt::red);
  Package(QStringLiteral("wide.VOD"), wide);
  for (const auto& [name, bytes] : TestSkinFiles()) Write(Skins() + QStringLiteral("/folder/") + QString::fromLatin1(name), bytes);
  {
    QFile big(Skins() + QStringLiteral("/folder/red.bmp"));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(MaxSkinFileSize + 1));  // sparse: nothing is written
  }
  for (const char* skin : {"bomb.VOD", "wide.VOD", "*folder"}) {
    SCOPED_TRACE(skin);
    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(DefaultSkin);
    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(QString::fromLatin1(skin));
    EXPECT_EQ(MainForm->FPublicSkinName, DefaultSkin);
    EXPECT_GE(MainForm->FSkinButtonList.size(), 9u) << "the built-in skin's buttons";
    TOptionAreaKey key;
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(key.String(QStringLiteral("SkinFolder"), QString()), DefaultSkin);
    ASSERT_TRUE(MainForm->OutlineTextMsg);
    EXPECT_EQ(MainForm->OutlineTextMsg->Caption(), CannotLoadSkin);
  }
}

// Sizes the INI claims are held to what a screen can show: the window's least size is stored and
// every control's bitmap is as large as the control.
TEST_F(SkinFilesTest, SkinSizesAreHeldToTheScreen) {
  Package(QStringLiteral("vast.VOD"), {{"Skin.ini", "[Info]\r\nType=INFO\r\nMinWidth=2147483647\r\nMinHeight=2147483647\r\n"
                                                    "SkinWidth=99999999\r\n[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=1000000\r\n"
                                                    "[Wide]\r\nType=PANEL\r\nLeft=-2147483647\r\nTop=5\r\nWidth=2147483647\r\nHeight=9\r\n"
                                                    "BackColor=16777215\r\n"}});
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("vast.VOD"));
  PumpFor(20);
  const int limit = SkinExtentLimit();
  // The window takes the skin's least size around a small picture.
  MainForm->SetWindowSize(320, 240, true);
  PumpFor(20);
  EXPECT_LE(MainForm->width(), 2 * limit);
  EXPECT_LE(MainForm->height(), 2 * limit);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 2u);
  for (TSkinPanel* p : MainForm->FSkinPanelList) {
    EXPECT_LE(p->Width(), limit);
    EXPECT_LE(p->Height(), limit);
  }
  MainForm->grab();
}

// A skin of thousands of panels, in chains each inside the one before, and of thousands of
// buttons loads in time linear in its sections; panels nested past any real skin are left out.
TEST_F(SkinFilesTest, ManyPanelsAndButtonsLoadInLinearTime) {
  auto skinOf = [](int panels, int chain, int buttons) {
    QByteArray ini = "[Info]\r\nType=INFO\r\n";
    for (int i = 0; i < panels; ++i) {
      ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\n";
      ini += i % chain == 0 ? QByteArray("Align=TOP\r\nHeight=1\r\n") : "Parent=P" + QByteArray::number(i - 1) + "\r\nAlign=CLIENT\r\n";
    }
    for (int i = 0; i < buttons; ++i)
      ini += "[B" + QByteArray::number(i) + "]\r\nType=BUTTON\r\nParent=P0\r\nCommand=PlayPlayCmd\r\nLeft=" + QByteArray::number(i % 300) +
             "\r\nTop=1\r\nWidth=4\r\nHeight=4\r\n";
    return ini;
  };
  auto load = [&](const QString& name, const QByteArray& ini) {
    Package(name, {{"Skin.ini", ini}});
    MainForm->FOldSkinName.clear();
    const TThreadProcessorClock clock;
    MainForm->LoadMenuBitmapList(name);
    return clock.Seconds();
  };
  // Eight times the sections may take eight times the processor time, with room to spare; not
  // the sixty-four times a walk over the earlier sections at each one would take.
  const double small = std::max(load(QStringLiteral("small.VOD"), skinOf(500, 20, 2000)), 0.02);
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 500u);
  EXPECT_EQ(MainForm->FSkinButtonList.size(), 2000u);
  const double large = load(QStringLiteral("large.VOD"), skinOf(4000, 20, 16000));
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 4000u);
  EXPECT_EQ(MainForm->FSkinButtonList.size(), 16000u);
  EXPECT_LT(large / small, 16.0) << small << " s, then " << large << " s";
  // Eight thousand panels each inside the one before: the first 32 levels are built, and a button
  // in a panel left out is left out with it.
  QByteArray deep = skinOf(8000, 8000, 0);
  deep += "[Deep]\r\nType=BUTTON\r\nParent=P7999\r\nCommand=PlayPlayCmd\r\nWidth=4\r\nHeight=4\r\n";
  load(QStringLiteral("deep.VOD"), deep);
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 32u);
  EXPECT_TRUE(MainForm->FSkinButtonList.empty());
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(DefaultSkin);
}

TEST(SkinNames, PackagesAndTheTouchSkin) {
  EXPECT_TRUE(IsSkinPackageName(QStringLiteral("a.vod")));
  EXPECT_TRUE(IsSkinPackageName(QStringLiteral("b.QSF")));
  EXPECT_FALSE(IsSkinPackageName(QStringLiteral("c.zip")));
  EXPECT_TRUE(IsTouchSkinName(QStringLiteral("Touch.qsf")));
  EXPECT_FALSE(IsTouchSkinName(QStringLiteral("touchy.VOD")));
  EXPECT_FALSE(IsSafeSkinFileName(QStringLiteral("a/../../b")));
  EXPECT_TRUE(IsSafeSkinFileName(QStringLiteral("sub/pic.bmp")));
}

TEST_F(SkinFilesTest, TheMenuListsTheSkinsAndThePlaylist) {
  Package(QStringLiteral("a.VOD"), TestSkinFiles());
  MainForm->FillSkinList();
  for (const char* name : {"/m/one.mp4", "/m/two.mp4", "/m/three.mp4"})
    PlayListForm->AddFileToList(QString::fromLatin1(name), QString(), 0, 0);
  MenuStateDirty = true;
  MainForm->MainMenuPopup(nullptr);
  TMenuItem* skins = MainForm->MenuItem(QStringLiteral("SkinSelectMenu"));
  ASSERT_GT(skins->Count(), 10);
  EXPECT_EQ(skins->Items(9)->Caption, MainForm->FSkinList[0]);
  EXPECT_EQ(skins->Items(10)->Caption, MainForm->FSkinList[1]);
  const int current = int(MainForm->FSkinList.indexOf(MainForm->FPublicSkinName));
  EXPECT_TRUE(skins->Items(9 + current)->Checked);
  TMenuItem* list = MainForm->MenuItem(QStringLiteral("PlaylistPopupMenu"));
  ASSERT_EQ(list->Count(), 12 + 1 + 3);
  EXPECT_TRUE(list->Items(12)->IsLine());
  EXPECT_EQ(list->Items(15)->Tag, 2);
  // A rebuild replaces the lists instead of adding to them; choosing a skin switches to it.
  MenuStateDirty = true;
  MainForm->MainMenuPopup(nullptr);
  EXPECT_EQ(list->Count(), 16);
  EXPECT_EQ(skins->Count(), 12 + MainForm->FSkinList.size());
  skins->Items(9 + int(MainForm->FSkinList.indexOf(QStringLiteral("a.VOD"))))->Click();
  EXPECT_EQ(MainForm->FPublicSkinName, QStringLiteral("a.VOD"));
}

TEST_F(SkinFilesTest, PlayingVideoTakesTheSkinsVideoIni) {
  // The codec library is found beside the program.
  QFile::link(QStringLiteral(ZUV_BINARY_DIR "/bin/libcodec.so"), FProgram.path() + QStringLiteral("/libcodec.so"));
  Package(QStringLiteral("modes.VOD"), {{"Skin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=11\r\n"},
                                        {"VideoSkin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=22\r\n"}});
  MainForm->LoadMenuBitmapList(QStringLiteral("modes.VOD"));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 11);
  QString error;
  const QString file = FixturePath(QStringLiteral("play-a.mp4"), &error);
  ASSERT_FALSE(file.isEmpty()) << error.toStdString();
  ASSERT_TRUE(OpenAndWait(file, 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.FMediaGraphBuilder != nullptr; }, 10000));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 22);
}

TEST_F(SkinFilesTest, AKindOfMediaGetsBackItsSkinIniAndWindow) {
  Package(QStringLiteral("modes.VOD"), {{"Skin.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=11\r\n"},
                                        {"VideoSkinBig.ini", "[P]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=44\r\n"}});
  MainForm->LoadMenuBitmapList(QStringLiteral("modes.VOD"));
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    SettingsStore->WriteString(QStringLiteral("VideoSkinName"), QStringLiteral("VideoSkinBig.ini"));
    SettingsStore->WriteInteger(QStringLiteral("VideoLeft"), 40);
    SettingsStore->WriteInteger(QStringLiteral("VideoTop"), 30);
    SettingsStore->WriteInteger(QStringLiteral("VideoWidth"), 520);
    SettingsStore->WriteInteger(QStringLiteral("VideoHeight"), 310);
  }
  // Leaving the audio skin for the video one (a user's INI for the idle state asks for it).
  MainForm->FOldSkinMode = 3;
  MainForm->FUserDefSkinName = QStringLiteral("Mine.ini");
  MainForm->LoadStaticSkin(MainForm, false, false, QStringLiteral("modes.VOD"), QString(), false);
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
  EXPECT_EQ(MainForm->FSkinPanelList[0]->Height(), 44) << "the stored INI of video playback";
  EXPECT_EQ(MainForm->geometry(), QRect(40, 30, 520, 310));
  TStoreKeyBlock identity(IdentityKeyPath());
  ASSERT_TRUE(identity.Open());
  EXPECT_EQ(ReadOptionString(QStringLiteral("VideoSkinName"), QStringLiteral("x")), QString()) << "taken once";
  EXPECT_NE(ReadOptionInteger(QStringLiteral("AudioWidth"), -1), -1) << "the audio window was stored on the way";
  MainForm->FUserDefSkinName.clear();
}

namespace {

const QByteArray ThemeIni =
    "[Info]\r\nType=INFO\r\nTitle=Themes\r\n"
    "[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=30\r\nImage=grey.bmp\r\n"
    "[ColorTheme]\r\nWarm=40,0,-20\r\nCool=-20,0,40\r\n";

}  // namespace

// The skin's themes are listed in the theme menu; choosing one recolours the skin's pictures
// from the originals (themes never add up), the cycle command steps and wraps through the list,
// the random theme tints within its range, and a theme survives a reload of the skin.
TEST_F(SkinFilesTest, ColourThemesRecolourTheSkin) {
  Package(QStringLiteral("theme.VOD"), {{"Skin.ini", ThemeIni}, {"grey.bmp", SolidBmp(16, 30, QColor(100, 100, 100))}});
  MainForm->FillSkinList();
  MainForm->resize(400, 300);
  ColorThemeName = QStringLiteral("Warm");
  MainForm->LoadMenuBitmapList(QStringLiteral("theme.VOD"));
  PumpFor(50);
  auto top = [&] { return QColor(MainForm->grab().toImage().pixel(200, 10)); };
  EXPECT_EQ(top(), QColor(140, 100, 80));
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("ColorThemeMenu"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->Items(3)->Caption, QStringLiteral("Warm"));
  EXPECT_EQ(menu->Items(4)->Caption, QStringLiteral("Cool"));

  MainForm->CommandMessage(567, 0, false);
  PumpFor(30);
  EXPECT_EQ(ColorThemeName, QStringLiteral("Cool"));
  EXPECT_EQ(top(), QColor(80, 100, 140));
  MainForm->CommandMessage(567, 0, false);
  EXPECT_EQ(ColorThemeName, QStringLiteral("Warm"));

  MainForm->CommandMessage(566, 0, false);
  PumpFor(30);
  EXPECT_EQ(ColorThemeName, QStringLiteral("__RandomColorTheme__"));
  const QColor tint = top();
  for (int c : {tint.red(), tint.green(), tint.blue()}) EXPECT_LE(std::abs(c - 100), 32);

  menu->Items(4)->Click();
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("theme.VOD"));
  PumpFor(30);
  EXPECT_EQ(top(), QColor(80, 100, 140));
  MainForm->MenuItem(QStringLiteral("N328"))->Click();
  PumpFor(30);
  EXPECT_EQ(top(), QColor(100, 100, 100));
  EXPECT_TRUE(ColorThemeName.isEmpty());
  ColorThemeMode = true;
}

namespace {

const QByteArray BarsIni =
    "[Info]\r\nType=INFO\r\nTitle=Bars\r\n"
    "[Up]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=30\r\nImage=red.bmp\r\n"
    "[Down]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=40\r\nImage=blue.bmp\r\n"
    "[Thin]\r\nType=PANEL\r\nAlign=LEFT\r\nWidth=8\r\nImage=red.bmp\r\n"
    "[Extra]\r\nType=PANEL\r\nAlign=TOP\r\nHeight=20\r\nGroupID=1\r\nImage=red.bmp\r\n";

// Which of the skin's panels show, in their order.
QString shownPanels() {
  QString s;
  for (TSkinPanel* p : MainForm->FSkinPanelList) s += p->Visible() ? u'1' : u'0';
  return s;
}

}  // namespace

void SkinFilesTest::LoadBarsSkin() {
  Package(QStringLiteral("bars.VOD"), {{"Skin.ini", BarsIni},
                                       {"red.bmp", SolidBmp(16, 30, QColor(255, 0, 0))},
                                       {"blue.bmp", SolidBmp(16, 40, QColor(0, 0, 255))}});
  MainForm->FillSkinList();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("bars.VOD"));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 4u);
}

// The auto-hide layout while a video plays: the pointer over the video hides the bars and the
// video lies over the whole window; on the bottom row every bar shows, a bar too thin to find
// stays hidden. Full screen does the same in the normal layout, which shows all bars again.
TEST_F(SkinFilesTest, BarsHideAndRevealWithThePointer) {
  LoadBarsSkin();
  // The group panel waits for its button.
  const auto shown = shownPanels;
  EXPECT_EQ(shown(), QStringLiteral("1110"));
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("1110"));
  QPoint pointer(200, 150);
  MainForm->FCursorPos = [&] { return MainForm->mapToGlobal(pointer); };

  PlayInTheAutoHideLayout();
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("0000"));
  EXPECT_EQ(MainForm->FVideoHost->Height(), MainForm->FSkinRoot->Height());
  pointer = QPoint(200, MainForm->FSkinRoot->Height() - 1);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("1100"));
  // The window's border rows, the last and the first row of the window, reveal them too.
  MainForm->FBorderWidth = 3;
  MainForm->CheckupSkinPanel();
  PumpFor(30);
  ASSERT_EQ(MainForm->height(), MainForm->FSkinRoot->Height() + 6);
  // The border runs round the skin, the same on every side.
  const QRect inside(3, 3, MainForm->width() - 6, MainForm->height() - 6);
  EXPECT_EQ(MainForm->FSkinRoot->Handle()->geometry(), inside);
  EXPECT_EQ(QRect(MainForm->FSkinRoot->Left(), MainForm->FSkinRoot->Top(), MainForm->FSkinRoot->Width(), MainForm->FSkinRoot->Height()), inside);
  for (const int row : {MainForm->height() - 1, 0}) {
    pointer = QPoint(200, 100);
    MainForm->CheckupSkinPanel();
    EXPECT_EQ(shown(), QStringLiteral("0000"));
    pointer = QPoint(200, row);
    MainForm->CheckupSkinPanel();
    EXPECT_EQ(shown(), QStringLiteral("1100")) << "row " << row;
  }
  pointer = QPoint(200, 100);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("0000"));
  pointer = QPoint(-5, -5);  // outside the window
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("0000"));

  ControlMenuType = 0;
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("1110"));
  MainForm->MaxWindow(false);
  PumpFor(50);
  pointer = QPoint(300, 200);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("0000"));
  pointer = QPoint(300, 5);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("1100"));
  MainForm->RestoreWindow(false);
  PumpFor(50);
  EXPECT_EQ(shown(), QStringLiteral("1110"));
  // A group panel its button showed hides and comes back with the bars.
  MainForm->ControlBox_PanelChangeCmd(MainForm->FSkinPanelList[3]);
  EXPECT_EQ(shown(), QStringLiteral("1111"));
  MainForm->MaxWindow(false);
  PumpFor(50);
  pointer = QPoint(300, 200);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("0000"));
  pointer = QPoint(300, 5);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shown(), QStringLiteral("1101"));
  MainForm->RestoreWindow(false);
  PumpFor(50);
  EXPECT_EQ(shown(), QStringLiteral("1111"));
  MainForm->FCursorPos = nullptr;
}

// The side web panel at the right edge lies in the bars' strips: over it only the window's first
// and last rows reveal the bars, beside it the whole strip does.
TEST_F(SkinFilesTest, OverTheSideWebPanelOnlyTheWindowsEdgeRowsRevealTheBars) {
  LoadBarsSkin();
  QPoint pointer(150, 150);
  MainForm->FCursorPos = [&] { return MainForm->mapToGlobal(pointer); };
  PlayInTheAutoHideLayout();
  TWinControl* wings = MainForm->WingsPanelControl();
  wings->SetWidth(100);
  wings->SetAlign(alRight);
  wings->SetVisible(true);
  MainForm->CheckupSkinPanel();
  ASSERT_EQ(shownPanels(), QStringLiteral("0000"));
  ASSERT_EQ(wings->Left(), 300);
  const int last = MainForm->height() - 1;
  const struct {
    QPoint at;
    const char* shown;
  } cases[] = {
      {{350, 10}, "0000"},         // over the panel, in the top bar's strip
      {{350, last - 10}, "0000"},  // the same at the bottom
      {{350, 0}, "1100"},          // the window's first row
      {{350, last}, "1100"},       // and its last
      {{150, 10}, "1100"},         // beside the panel
      {{299, last - 10}, "1100"},
  };
  for (const auto& c : cases) {
    pointer = QPoint(150, 150);
    MainForm->CheckupSkinPanel();
    ASSERT_EQ(shownPanels(), QStringLiteral("0000"));
    pointer = c.at;
    MainForm->CheckupSkinPanel();
    EXPECT_EQ(shownPanels(), QString::fromLatin1(c.shown)) << c.at.x() << "," << c.at.y();
  }
  // A hidden panel is no obstacle.
  wings->SetVisible(false);
  pointer = QPoint(150, 150);
  MainForm->CheckupSkinPanel();
  pointer = QPoint(350, 10);
  MainForm->CheckupSkinPanel();
  EXPECT_EQ(shownPanels(), QStringLiteral("1100"));
  MainForm->FCursorPos = nullptr;
}

// The close stores a video area; the next start loads the skin again and sizes the window round
// that area, with no video yet. That gives the window of before in every control-bar layout,
// also when a group panel was shown by its button.
TEST_F(SkinFilesTest, TheStoredVideoAreaGivesTheNextStartTheSameWindow) {
  LoadBarsSkin();
  QPoint pointer(150, 150);
  MainForm->FCursorPos = [&] { return MainForm->mapToGlobal(pointer); };
  PlayInTheAutoHideLayout();
  for (const int layout : {0, 1, 2, 3}) {
    if (!MainForm->FSession.FMediaGraphBuilder) {
      Play({Fixture("h264-aac.mp4")});
      ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
    }
    ControlMenuType = layout;
    MainForm->resize(400, 300);
    PumpFor(30);
    MainForm->CheckupSkinPanel();
    if (layout == 0) MainForm->ControlBox_PanelChangeCmd(MainForm->FSkinPanelList[3]);
    PumpFor(30);
    const QSize window = MainForm->size(), area = MainForm->AreaToSave();
    MainForm->ClearInterface();
    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(QStringLiteral("bars.VOD"));
    MainForm->SetWindowSize(area.width(), area.height(), false);
    PumpFor(30);
    EXPECT_EQ(MainForm->size(), window) << "layout " << layout << ", stored " << area.width() << "x" << area.height();
  }
  MainForm->FCursorPos = nullptr;
}

// A picture of the background folder is offered in the background menu and, chosen, is what the
// idle panel shows; a name that is no file of the folder goes back to the skin's own.
TEST_F(SkinFilesTest, ABackgroundPictureOfTheFolderIsTheIdleScreen) {
  const QString folder = GetAlbumArtMoviePath();
  QDir().mkpath(folder);
  QImage logo(32, 24, QImage::Format_RGB32);
  logo.fill(QColor(10, 200, 30));
  ASSERT_TRUE(logo.save(folder + QStringLiteral("green.png")));
  Write(folder + QStringLiteral("notes.txt"), "not a picture");
  MainForm->ResetBkgndImg();
  TMenuItem* menu = MainForm->MenuItem(QStringLiteral("UserBkgndLogoMenu"));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->Count(), 6);
  EXPECT_EQ(menu->Items(5)->Caption, QStringLiteral("green.png"));
  EXPECT_EQ(menu->Items(5)->Tag, 5);
  menu->Items(5)->Click();
  PumpFor(30);
  EXPECT_TRUE(menu->Items(5)->Checked);
  const QImage panel = MainForm->MainPanel->grab().toImage();
  EXPECT_EQ(QColor(panel.pixel(panel.width() / 2, panel.height() / 2)), QColor(10, 200, 30));
  MainForm->LoadCustomBkgnd(QStringLiteral("/no/such/file.png"));
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("N179"))->Checked);
  EXPECT_TRUE(MainForm->FSkinDIBUser.Empty());
  QFile::remove(folder + QStringLiteral("green.png"));
  QFile::remove(folder + QStringLiteral("notes.txt"));
}

// A skin's Flash background plays in the registered Flash player over the whole idle panel: the
// movie the package holds is played from the program's temporary folder, told the player's
// language, and the arrow keys are the movie's. A medium takes the panel from it; the next idle
// screen brings it back.
TEST_F(SkinFilesTest, TheSkinsFlashBackgroundPlaysInARegisteredFlashPlayer) {
  fakeflash::TFakeFlashRegistration registered;
  const QByteArray movie = "FWS\x09" + QByteArray(64, 'm');
  Package(QStringLiteral("flash.VOD"),
          {{"Skin.ini", "[Info]\r\nType=INFO\r\nTitle=Flash\r\nBackBitmap=back.swf\r\n"}, {"back.swf", movie}});
  MainForm->FillSkinList();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("flash.VOD"));
  PumpFor(50);
  fakeflash::TFakeFlash* player = fakeflash::TFakeFlash::Last;
  ASSERT_TRUE(player) << "a player shows the skin's movie";
  const QString played = player->Url.section(u'?', 0, 0);
  EXPECT_EQ(player->Url.section(u'?', 1), QStringLiteral("runtype=a&lang=") + MainForm->FUILanguage);
  EXPECT_EQ(QFileInfo(played).fileName(), QStringLiteral("ZuvBkgnd.SWF"));
  QFile copy(played);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), movie);
  ASSERT_TRUE(player->FWindow);
  EXPECT_TRUE(player->FWindow->isVisible());
  EXPECT_TRUE(MainForm->MainPanel->isAncestorOf(player->FWindow));
  ASSERT_TRUE(FlashBackgroundControl);
  EXPECT_TRUE(FlashBackgroundControl->isVisible());
  EXPECT_FALSE(MainForm->FMenus->FindByShortCut(37)) << "the movie has the arrow keys";
  MainForm->resize(520, 340);
  PumpFor(50);
  EXPECT_EQ(FlashBackgroundControl->geometry(), MainForm->MainPanel->rect()) << "it fills the panel";

  ASSERT_TRUE(OpenAndWait(Fixture("h264-aac.mp4"), 0, false, false)) << Boxes.join(u'\n').toStdString();
  EXPECT_FALSE(FlashBackgroundControl) << "the medium has the panel";
  EXPECT_TRUE(MainForm->FMenus->FindByShortCut(37)) << "and the arrow keys seek again";
  MainForm->CloseMenuClick();
  ASSERT_TRUE(WaitFor([] { return FlashBackgroundControl != nullptr; }, 5000));
  EXPECT_EQ(fakeflash::TFakeFlash::Last->Url.section(u'?', 0, 0), played);
  EXPECT_TRUE(FlashBackgroundControl->isVisible());
}

// A Flash background of the user's folder wins over the skin's; a ".LSF" list plays one of its
// lines but the last, relative to the program's folder. Without a registered player the panel
// keeps its colour, and the choice stays for when one is there.
TEST_F(SkinFilesTest, AFlashBackgroundOfTheUsersFolder) {
  const QString folder = GetAlbumArtMoviePath();
  QDir().mkpath(folder);
  const QString list = folder + QStringLiteral("three.lsf");
  Write(list, "one.swf\r\n/movies/two.swf\r\nthree.swf\r\n");
  // The folder outlives the test, also a failed one.
  const std::unique_ptr<const QString, void (*)(const QString*)> gone(&list, [](const QString* f) { QFile::remove(*f); });
  MainForm->LoadCustomBkgnd(list);
  EXPECT_FALSE(FlashBackgroundControl) << "no player";
  EXPECT_EQ(MainForm->FBkgndSWFName, list);
  {
    fakeflash::TFakeFlashRegistration registered;
    QSet<QString> drawn;
    for (int i = 0; i < 40; ++i) {
      MainForm->LoadCustomBkgnd(list);
      ASSERT_TRUE(fakeflash::TFakeFlash::Last);
      drawn << fakeflash::TFakeFlash::Last->Url.section(u'?', 0, 0);
    }
    EXPECT_EQ(drawn, (QSet<QString>{GetProgramFolder() + QStringLiteral("one.swf"), QStringLiteral("/movies/two.swf")}));
    // A skin loaded meanwhile keeps the user's choice.
    Package(QStringLiteral("flash.VOD"), {{"Skin.ini", "[Info]\r\nType=INFO\r\nBackBitmap=back.swf\r\n"}, {"back.swf", "FWS"}});
    MainForm->FillSkinList();
    MainForm->LoadMenuBitmapList(QStringLiteral("flash.VOD"));
    EXPECT_EQ(MainForm->FBkgndSWFName, list);
    // A picture instead: the movie goes.
    MainForm->LoadCustomBkgnd(QStringLiteral("/no/such/file.png"));
    EXPECT_FALSE(FlashBackgroundControl);
    EXPECT_TRUE(MainForm->FBkgndSWFName.isEmpty());
  }
}

// Panels on every side resize each other as they go: a skin's teardown (a new skin, the
// window's end) must not walk panels already freed.
TEST_F(SkinFilesTest, ASkinWithPanelsOnEverySideIsReplacedCleanly) {
  QByteArray ini = "[Info]\r\nType=INFO\r\nTitle=Sides\r\n";
  const char* const aligns[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
  for (int i = 0; i < 60; ++i)
    ini += "[P" + QByteArray::number(i) + "]\r\nType=PANEL\r\nAlign=" + aligns[i % 4] + "\r\nHeight=12\r\nWidth=12\r\n";
  Package(QStringLiteral("sides.VOD"), {{"Skin.ini", ini}});
  MainForm->FillSkinList();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("sides.VOD"));
  ASSERT_EQ(MainForm->FSkinPanelList.size(), 60u);
  // The bars hide and show in full screen, then the window goes with its skin.
  MainForm->MaxWindow(false);
  QPoint pointer(200, 150);
  MainForm->FCursorPos = [&] { return MainForm->mapToGlobal(pointer); };
  MainForm->CheckupSkinPanel();
  pointer = QPoint(200, 2);
  MainForm->CheckupSkinPanel();
  MainForm->FCursorPos = nullptr;
  MainForm->RestoreWindow(false);
  delete PlayListForm;
  PlayListForm = nullptr;
  delete MainForm;
  MainForm = nullptr;
}

// A skin's web page from its own package shows, and its "zuv:" links play media; the same link
// on a page from elsewhere, or naming no media, plays nothing.
TEST_F(SkinFilesTest, WebPagesOfTheSkinPlayTheirZuvLinks) {
  const QString clip = Fixture("h264-aac.mp4");
  const QByteArray page = "<html><body bgcolor=\"#00ff00\"><a href=\"zuv:" + clip.toUtf8() + "\">play</a></body></html>";
  Package(QStringLiteral("web.VOD"),
          {{"Skin.ini", "[Info]\r\nType=INFO\r\nTitle=Web\r\n[Page]\r\nType=WEBCTRL\r\nAddress=page.html\r\nLeft=0\r\nTop=0\r\n"
                        "Width=200\r\nHeight=100\r\n[Far]\r\nType=WEBCTRL\r\nAddress=https://example.com/\r\nLeft=0\r\nTop=100\r\n"
                        "Width=200\r\nHeight=50\r\n"},
           {"page.html", page}});
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("web.VOD"));
  ASSERT_EQ(MainForm->FWebCtrlList.size(), 2u);
  TMyWebBrowser* own = MainForm->FWebCtrlList[0];
  TMyWebBrowser* far = MainForm->FWebCtrlList[1];
  EXPECT_EQ(own->Origin(), TWebPageOrigin::Package);
  EXPECT_TRUE(own->Address().isEmpty());
  EXPECT_TRUE(own->View()->toHtml().contains(QStringLiteral("#00ff00")));
  EXPECT_EQ(far->Origin(), TWebPageOrigin::Remote);

  far->FollowLink(QStringLiteral("zuv:") + clip);
  PumpFor(300);
  EXPECT_FALSE(MainForm->IsPlayPauseMedia()) << "a remote page plays nothing";
  own->FollowLink(QStringLiteral("zuv:/etc/passwd"));
  PumpFor(300);
  EXPECT_FALSE(MainForm->IsPlayPauseMedia()) << "no media, nothing plays";
  own->FollowLink(QStringLiteral("zuv:") + clip);
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, clip);
  EXPECT_EQ(own->Origin(), TWebPageOrigin::Package) << "the page stays where it was";
}

// A web page as the idle background shows while nothing plays; its link to a local medium
// opens it, and the page hides while it plays.
TEST_F(SkinFilesTest, AWebBackgroundShowsAndOpensItsLinkedMedia) {
  const QString clip = Fixture("h264-aac.mp4");
  const QString page = FProgram.filePath(QStringLiteral("idle.html"));
  Write(page, "<html><body bgcolor=\"#102030\"><a href=\"file://" + clip.toUtf8() + "\">clip</a></body></html>");
  MainForm->LoadCustomBkgnd(page);
  ASSERT_TRUE(MainForm->FBkgndHTM);
  EXPECT_EQ(MainForm->FBkgndHTM->Origin(), TWebPageOrigin::LocalFile);
  EXPECT_TRUE(MainForm->FBkgndHTM->Visible());
  EXPECT_TRUE(MainForm->FBkgndHTM->View()->toHtml().contains(QStringLiteral("#102030")));
  MainForm->FBkgndHTM->FollowLink(QUrl::fromLocalFile(clip).toString());
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  EXPECT_EQ(MainForm->FSession.FCurrentMediaFile, clip);
  EXPECT_TRUE(WaitFor([&] { return !MainForm->FBkgndHTM->Visible(); }, 2000));
  // Choosing a picture removes the page.
  MainForm->LoadCustomBkgnd(QStringLiteral("/no/such/file.png"));
  EXPECT_FALSE(MainForm->FBkgndHTM);
}

// The playlist's layout has a variant per kind of media, and the skin commands load the layout a
// button names into the playlist window and the control box.
TEST_F(SkinFilesTest, ToolWindowLayoutsFollowTheKindOfMediaAndTheSkinCommands) {
  auto layout = [](int left) { return "[INFO]\r\nPlayListLeft=" + QByteArray::number(left) + "\r\nSkinWidth=" +
                                       QByteArray::number(200 + left) + "\r\n"; };
  Package(QStringLiteral("tools.VOD"), {{"Skin.ini", TestIni},
                                        {"PlayList.ini", layout(13)},
                                        {"DVDPLAYLIST.INI", layout(30)},
                                        {"VIDEOPLAYLIST.INI", layout(21)},
                                        {"Wide.ini", layout(40)},
                                        {"Box2.ini", layout(60)}});
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("tools.VOD"));
  PlayListForm->LoadSkin(QStringLiteral("tools.VOD"), QString());
  EXPECT_EQ(PlayListForm->FPlayListLeft, 21);  // nothing plays: the video variant
  MainForm->FOldSkinMode = 1;
  PlayListForm->LoadSkin(QStringLiteral("tools.VOD"), QString());
  EXPECT_EQ(PlayListForm->FPlayListLeft, 30);
  // A layout of another name has no variants.
  MainForm->FOldURLString = QStringLiteral("Wide.ini");
  MainForm->ProcessSkinButtionMsg(8561, 0, nullptr);
  EXPECT_EQ(PlayListForm->FPlayListLeft, 40);
  EXPECT_EQ(MainForm->FOldPlayListSkin, QStringLiteral("Wide.ini"));
  // The control box takes its layout only while it exists.
  MainForm->FOldURLString = QStringLiteral("Box2.ini");
  MainForm->ProcessSkinButtionMsg(12657, 0, nullptr);
  EXPECT_TRUE(MainForm->FOldControlBoxSkin.isEmpty());
  MainForm->MenuItem(QStringLiteral("ControlBoxMenu"))->Click();
  ASSERT_NE(ControlBoxForm, nullptr);
  MainForm->ProcessSkinButtionMsg(12657, 0, nullptr);
  EXPECT_EQ(ControlBoxForm->width(), 260);
  // A reload of the main skin keeps the layouts the windows were given.
  MainForm->FOldURLString.clear();
  MainForm->ProcessSkinButtionMsg(4465, 0, nullptr);
  EXPECT_EQ(PlayListForm->FPlayListLeft, 40);
  EXPECT_EQ(ControlBoxForm->width(), 260);
}

// The playlist window's and the control box's layouts make their typed elements in those
// windows, in the main window's lists; another layout or the window going takes them away, and
// the main window's own skin reload leaves them.
TEST_F(SkinFilesTest, ToolWindowLayoutsMakeTheirTypedElements) {
  const QByteArray list =
      "[INFO]\r\nPlayListLeft=13\r\n"
      "[Bar]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=20\r\nImage=red.bmp\r\n"
      "[Go]\r\nType=BUTTON\r\nParent=Bar\r\nCommand=PlayStopCmd\r\nLeft=2\r\nTop=2\r\nWidth=16\r\nHeight=16\r\nImage=yellow.bmp\r\n"
      "[Vol]\r\nType=TRACKBAR\r\nCommand=TrackBarVolume\r\nLeft=30\r\nTop=30\r\nWidth=60\r\nHeight=10\r\n";
  auto files = TestSkinFiles();
  files.push_back({"VIDEOPLAYLIST.INI", list});
  files.push_back({"Plain.ini", "[INFO]\r\nPlayListLeft=13\r\n"});
  files.push_back({"ControlBox.ini", "[INFO]\r\nSkinWidth=422\r\n[Clock]\r\nType=LABEL\r\nCommand=LabelTime\r\n"
                                     "Left=10\r\nTop=180\r\nWidth=100\r\nHeight=14\r\n"});
  Package(QStringLiteral("tools.VOD"), files);
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("tools.VOD"));
  const std::size_t mainButtons = MainForm->FSkinButtonList.size(), mainPanels = MainForm->FSkinPanelList.size();
  PlayListForm->LoadSkin(QStringLiteral("tools.VOD"), QString());
  ASSERT_EQ(MainForm->FSkinButtonList.size(), mainButtons + 1);
  TSkinButton* go = MainForm->FSkinButtonList.back();
  EXPECT_EQ(go->Tag, GetSkinCommandId(QStringLiteral("PlayStopCmd")));
  ASSERT_TRUE(go->Parent());
  EXPECT_EQ(go->Parent()->Name, QStringLiteral("_Skin_Bar")) << "the section's parent panel, not the main window's";
  EXPECT_EQ(go->Parent()->Parent(), PlayListForm->SkinImage);
  EXPECT_EQ(MainForm->FSkinPanelList.size(), mainPanels + 1);
  // Drawn where the layout puts it: the bar along the bottom, the button on it.
  PlayListForm->show();
  PlayListForm->resize(300, 300);
  PumpFor(100);
  const QImage shot = PlayListForm->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(150, 299 - 2)), QColor(255, 0, 0)) << "the bar";
  EXPECT_EQ(QColor(shot.pixel(2 + 8, 300 - 20 + 2 + 8)), QColor(255, 255, 0)) << "the button on it";
  ASSERT_FALSE(MainForm->FSkinTrackBarList.empty());
  EXPECT_EQ(MainForm->FSkinTrackBarList.back()->Tag, 1) << "the volume bar";
  // The main skin loaded again rebuilds its own and the playlist's, each once, each in its window.
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("tools.VOD"));
  EXPECT_EQ(MainForm->FSkinButtonList.size(), mainButtons + 1);
  const auto inPlaylist = std::count_if(MainForm->FSkinButtonList.begin(), MainForm->FSkinButtonList.end(), [](TSkinButton* b) {
    return b->Name == QStringLiteral("_SkinBtn_Go") && b->Parent() && b->Parent()->Parent() == PlayListForm->SkinImage;
  });
  EXPECT_EQ(inPlaylist, 1);
  // Freeing the main window's controls leaves the playlist's.
  TSkinButton* kept = nullptr;
  for (TSkinButton* b : MainForm->FSkinButtonList)
    if (b->Name == QStringLiteral("_SkinBtn_Go")) kept = b;
  MainForm->SkinObjSync();
  EXPECT_EQ(MainForm->FSkinButtonList, std::vector<TSkinButton*>{kept});
  EXPECT_EQ(MainForm->FSkinPanelList.size(), 1u);
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("tools.VOD"));
  // A layout without them takes them away.
  MainForm->FOldURLString = QStringLiteral("Plain.ini");
  MainForm->ProcessSkinButtionMsg(8561, 0, nullptr);
  EXPECT_EQ(MainForm->FSkinButtonList.size(), mainButtons);
  EXPECT_EQ(MainForm->FSkinPanelList.size(), mainPanels);

  const std::size_t labels = MainForm->FSkinLabelList.size();
  MainForm->MenuItem(QStringLiteral("ControlBoxMenu"))->Click();
  ASSERT_NE(ControlBoxForm, nullptr);
  ControlBoxForm->LoadSkin(QStringLiteral("tools.VOD"), QString());
  ASSERT_EQ(MainForm->FSkinLabelList.size(), labels + 1);
  EXPECT_EQ(MainForm->FSkinLabelList.back()->Parent(), ControlBoxForm->CtrlBox);
  delete ControlBoxForm;
  EXPECT_EQ(MainForm->FSkinLabelList.size(), labels) << "the box's label goes with the box";
  MainForm->UpdateSkinControlStates();  // walks the lists: nothing of the box is left in them
}

// Album tabs: one per album, long names cut with their full name as tooltip, the shown album
// selected; choosing a tab shows its album.
TEST_F(SkinFilesTest, AlbumTabsFollowTheAlbumsAndShowTheChosenOne) {
  const QString longName = QStringLiteral("A very long album name");
  for (const QString& album : {QStringLiteral("Mix"), longName}) {
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("WideAlbum\\") + album, true);
    ASSERT_TRUE(key.Open());
  }
  PlayListForm->LoadAlbumList();
  Package(QStringLiteral("tabs.VOD"), {{"Skin.ini", "[Info]\r\nType=INFO\r\nTitle=Tabs\r\n[Albums]\r\nType=TABCONTROL\r\n"
                                                    "TabPosition=tpBottom\r\nLeft=0\r\nTop=0\r\nWidth=300\r\nHeight=30\r\n"}});
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("tabs.VOD"));
  ASSERT_EQ(MainForm->FSkinAlbumList.size(), 1u);
  TSkinTabControl* tabs = MainForm->FSkinAlbumList[0];
  QStringList albums;
  for (int i = 0; i < PlayListForm->AlbumBox->count(); ++i) albums << PlayListForm->AlbumBox->itemText(i);
  ASSERT_EQ(tabs->Tabs().size(), albums.size());
  ASSERT_TRUE(albums.contains(longName));
  EXPECT_EQ(tabs->Tabs()[albums.indexOf(longName)], QStringLiteral("A very long alb..."));
  EXPECT_EQ(tabs->Tabs()[albums.indexOf(QStringLiteral("Mix"))], QStringLiteral("Mix"));
  EXPECT_EQ(tabs->TabIndex(), PlayListForm->AlbumBox->currentIndex());
  EXPECT_EQ(tabs->Bar()->shape(), QTabBar::RoundedSouth);

  tabs->Bar()->setCurrentIndex(albums.indexOf(QStringLiteral("Mix")));  // as a click
  EXPECT_EQ(PlayListForm->FCurrAlbum, QStringLiteral("Mix"));
  // The window's own album choice moves the tab.
  PlayListForm->LoadAlbum(longName, false);
  EXPECT_EQ(tabs->TabIndex(), PlayListForm->AlbumBox->currentIndex());
  EXPECT_EQ(tabs->Tabs().value(tabs->TabIndex()), QStringLiteral("A very long alb..."));
}

// A sound display: its keys, the user's style over the skin's, the style kept for the next skin,
// and the played tone reaching its analyser through the audio chain.
TEST_F(SkinFilesTest, ASoundDisplayFollowsThePlayedToneAndKeepsTheUsersStyle) {
  // The user set the built-in skin's display to style 1.
  ASSERT_FALSE(MainForm->FVisualList.empty());
  for (TSkinAudioVisual* v : MainForm->FVisualList) v->SetVisType(1);
  Package(QStringLiteral("vis.VOD"), {{"Skin.ini", "[Info]\r\nType=INFO\r\nTitle=Vis\r\n"
                                                   "[Bars]\r\nType=AUDIOVISUAL\r\nLeft=0\r\nTop=0\r\nWidth=80\r\nHeight=40\r\n"
                                                   "BarWidth=2\r\nBarDistance=2\r\nVisType=0\r\nRefreshTime=3\r\nLineDivide=2\r\n"
                                                   "BarStartColor=$0000FF\r\nPeakColor=0x00FFFF\r\nPeakVisual=0\r\n"
                                                   "[Meter]\r\nType=AUDIOVISUAL\r\nLeft=0\r\nTop=0\r\nWidth=80\r\nHeight=40\r\nVisType=8\r\n"
                                                   "ImageCount=4\r\n"}});
  MainForm->FillSkinList();
  MainForm->LoadMenuBitmapList(QStringLiteral("vis.VOD"));
  ASSERT_EQ(MainForm->FVisualList.size(), 2u);
  TSkinAudioVisual* bars = MainForm->FVisualList[0];
  EXPECT_TRUE(bars->Visible());
  EXPECT_EQ(bars->BarWidth(), 2);
  EXPECT_EQ(bars->BarDistance(), 2);
  EXPECT_EQ(bars->VisType(), 1) << "the user's style replaces the skin's below 7";
  EXPECT_EQ(bars->TimerInterval(), 5);
  EXPECT_EQ(bars->LineDivide, 2);
  EXPECT_EQ(bars->BarStartColor(), 0x0000FF);
  EXPECT_EQ(bars->PeakColor, 0x00FFFF);
  EXPECT_FALSE(bars->PeakVisual);
  EXPECT_EQ(bars->BarBmp().GetPixel(0, 1) & ColourKeyMask, 0x010101u);
  EXPECT_EQ(MainForm->FVisualList[1]->VisType(), 8) << "picture meters keep the skin's style";
  EXPECT_EQ(MainForm->FVisualList[1]->ImageCount, 4);
  EXPECT_EQ(MainForm->VisualCount(), 2);

  // The tone plays: 440 Hz is the fifth value of the 512-point spectrum (86 Hz a value).
  // A medium may bring its own skin file back: the display is looked up each time.
  const auto first = [] { return MainForm->FVisualList.empty() ? nullptr : MainForm->FVisualList[0]; };
  Play({Fixture("tone.wav")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 20000));
  const bool heard = WaitFor([&] {
    if (!first() || !first()->Active()) return false;
    const std::int32_t* row = first()->Spectrum().Buffer()[0];
    return std::max_element(row, row + 256) - row == 5 && row[5] > 0;
  }, 10000);
  EXPECT_TRUE(heard) << "the display never showed the tone";
  MainForm->CloseMenuClick();
  EXPECT_TRUE(WaitFor([&] { return first() && !first()->Active(); }, 5000))
      << "a closed medium switches the display off";

  // The style the user clicked to survives the next skin.
  ASSERT_EQ(MainForm->FVisualList.size(), 2u);
  MainForm->FVisualList[0]->MouseDown(mbLeft, {}, 1, 1);
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("vis.VOD"));
  EXPECT_EQ(Stored("AudioVisualType"), 2);
  ASSERT_EQ(MainForm->FVisualList.size(), 2u);
  EXPECT_EQ(MainForm->FVisualList[0]->VisType(), 2);
}
