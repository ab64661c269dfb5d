// What a main-window skin brings besides its elements: its arrow and sizing cursors, the side
// panel's buttons on its right-aligned panels, and a docked playlist window that outlives it.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "controls/StickyWindow.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/vcl/Controls.h"
#include "player/ui/skin/tests/SkinFilesTest.h"
#include "playlist/PlayListForm.h"
#include "tests/support/CurFile.h"
#include "tests/support/SolidBmp.h"

extern int SkinSizeFixed;

namespace {

const QByteArray OneBarIni = "[Info]\r\nType=INFO\r\n[Down]\r\nType=PANEL\r\nAlign=BOTTOM\r\nHeight=40\r\n";

QPoint HotSpot(TCursor c) { return CursorShapeOf(c).hotSpot(); }

}  // namespace

// Each cursor the skin has replaces the program's, at the window's edges too; one it lacks or
// that does not read gives the system's back.
TEST_F(SkinFilesTest, TheSkinsCursorsReplaceTheArrowAndTheSizingCursors) {
  Package(QStringLiteral("cursors.VOD"), {{"Skin.ini", OneBarIni},
                                          {"cursor.cur", CurFile(1, 1)},
                                          {"sizeNESW.cur", CurFile(2, 2)},
                                          {"sizeNS.cur", CurFile(4, 4)},
                                          {"sizeNWSE.cur", CurFile(6, 6)},
                                          {"sizeWE.cur", CurFile(8, 8)}});
  Package(QStringLiteral("partial.VOD"),
          {{"Skin.ini", OneBarIni}, {"sizeNS.cur", "not a cursor at all, only text"}, {"sizeWE.cur", CurFile(9, 9)}});
  MainForm->FillSkinList();
  MainForm->showNormal();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("cursors.VOD"));
  PumpFor(50);
  EXPECT_EQ(MainForm->cursor().hotSpot(), QPoint(1, 1));
  EXPECT_EQ(HotSpot(crDefault), QPoint(1, 1)) << "the arrow of every control";
  EXPECT_EQ(HotSpot(crSizeNESW), QPoint(2, 2));
  EXPECT_EQ(HotSpot(crSizeNS), QPoint(4, 4));
  EXPECT_EQ(HotSpot(crSizeNWSE), QPoint(6, 6));
  EXPECT_EQ(HotSpot(crSizeWE), QPoint(8, 8));

  // The pointer at the window's edges and corners shows them.
  SkinSizeFixed = 0;
  MainForm->FBorderWidth = 0;
  const int W = MainForm->width(), H = MainForm->height();
  const struct {
    QPoint at;
    QPoint hot;
  } edges[] = {
      // The corners NW-SE and NE-SW, the top and bottom N-S, the sides W-E.
      {{2, 2}, {6, 6}},     {{W - 2, 2}, {2, 2}},     {{W / 2, 2}, {4, 4}},
      {{2, H - 2}, {2, 2}}, {{W - 2, H - 2}, {6, 6}}, {{W / 2, H - 2}, {4, 4}},
      {{2, H / 2}, {8, 8}}, {{W - 2, H / 2}, {8, 8}},
  };
  for (const auto& e : edges) {
    MainForm->UpdateBorderCursor(nullptr, e.at);
    ASSERT_TRUE(QApplication::overrideCursor()) << e.at.x() << "," << e.at.y();
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), e.hot) << e.at.x() << "," << e.at.y();
  }
  MainForm->UpdateBorderCursor(nullptr, QPoint(W / 2, H / 2));
  EXPECT_FALSE(QApplication::overrideCursor());
  // So does the playlist window's frame.
  PlayListForm->resize(300, 300);
  PlayListForm->SkinImage->OnMouseMove(PlayListForm->SkinImage, 0, 0, 0);
  EXPECT_EQ(HotSpot(PlayListForm->SkinImage->Cursor()), QPoint(6, 6));

  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("partial.VOD"));
  EXPECT_EQ(MainForm->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(CursorShapeOf(crDefault).shape(), Qt::ArrowCursor);
  EXPECT_EQ(CursorShapeOf(crSizeNESW).shape(), Qt::SizeBDiagCursor) << "missing";
  EXPECT_EQ(CursorShapeOf(crSizeNS).shape(), Qt::SizeVerCursor) << "unreadable";
  EXPECT_EQ(CursorShapeOf(crSizeNWSE).shape(), Qt::SizeFDiagCursor) << "missing";
  EXPECT_EQ(HotSpot(crSizeWE), QPoint(9, 9));

  MainForm->LoadMenuBitmapList(DefaultSkin);
  EXPECT_EQ(CursorShapeOf(crSizeWE).shape(), Qt::SizeHorCursor) << "the built-in skin lends no cursors";
}

// Every panel docked at the window's right edge gets the side-panel button at its own right
// edge, shown while the side panel is set up and closed; the last is the side-panel bar button.
TEST_F(SkinFilesTest, RightAlignedPanelsGetTheSidePanelButton) {
  const QByteArray ini =
      "[Info]\r\nType=INFO\r\n"
      "[Outer]\r\nType=PANEL\r\nAlign=RIGHT\r\nWidth=40\r\nImage=grey.bmp\r\n"
      "[Inner]\r\nType=PANEL\r\nAlign=RIGHT\r\nWidth=30\r\nImage=grey.bmp\r\n"
      "[Left]\r\nType=PANEL\r\nAlign=LEFT\r\nWidth=20\r\n"
      "[Nested]\r\nType=PANEL\r\nParent=Outer\r\nAlign=RIGHT\r\nWidth=10\r\n";
  // Four frames of 12 x 16: normal, disabled, hover, pressed.
  Package(QStringLiteral("wings.VOD"), {{"Skin.ini", ini},
                                        {"grey.bmp", SolidBmp(8, 8, QColor(128, 128, 128))},
                                        {"Wings_Bar_Btn_Close.bmp", SolidBmp(48, 16, QColor(0, 200, 0))}});
  {
    TStoreKeyBlock identity(IdentityKeyPath());
    ASSERT_TRUE(identity.Open());
    SettingsStore->WriteBool(QStringLiteral("WingsState"), false);
  }
  MainForm->FillSkinList();
  MainForm->showNormal();
  MainForm->resize(400, 300);
  MainForm->LoadMenuBitmapList(QStringLiteral("wings.VOD"));
  PumpFor(50);
  auto panel = [&](const char* name) { return MainForm->FSkinPanelNames.value(QString::fromLatin1(name).toUpper()); };
  ASSERT_EQ(MainForm->FWingsButtons.size(), 2u) << "the two right panels of the window, not the nested one";
  ASSERT_EQ(MainForm->FWingsBtn, MainForm->FWingsButtons.back());
  TSkinPanel* owners[] = {panel("Outer"), panel("Inner")};
  for (std::size_t i = 0; i < 2; ++i) {
    const TSkinButton* b = MainForm->FWingsButtons[i];
    ASSERT_EQ(b->Parent(), owners[i]);
    EXPECT_EQ(QRect(b->Left(), b->Top(), b->Width(), b->Height()),
              QRect(owners[i]->Width() - 12, (owners[i]->Height() - 16) / 2, 12, 16));
    EXPECT_FALSE(b->Visible()) << "no side panel yet";
  }

  // Set up and left closed, the panel is offered; open, it is not.
  MainForm->WingsInit(300);
  ASSERT_FALSE(MainForm->WingsPanelControl()->Visible());
  EXPECT_TRUE(MainForm->FWingsBtn->Visible());
  PumpFor(50);
  const QImage shot = MainForm->grab().toImage();
  const QPoint centre = owners[1]->Handle()->mapTo(MainForm, QPoint(owners[1]->Width() - 6, owners[1]->Height() / 2));
  EXPECT_EQ(QColor(shot.pixel(centre)), QColor(0, 200, 0)) << "the button shows its picture";
  MainForm->FWingsBtn->Click();
  EXPECT_TRUE(MainForm->WingsPanelControl()->Visible());
  for (const TSkinButton* b : MainForm->FWingsButtons) EXPECT_FALSE(b->Visible());
  MainForm->WingsBtnClick(nullptr);
  EXPECT_TRUE(MainForm->FWingsBtn->Visible());

  // The next skin's buttons come shown.
  MainForm->FOldSkinName.clear();
  MainForm->LoadMenuBitmapList(QStringLiteral("wings.VOD"));
  ASSERT_EQ(MainForm->FWingsButtons.size(), 2u);
  EXPECT_TRUE(MainForm->FWingsBtn->Visible());
  MainForm->LoadMenuBitmapList(DefaultSkin);
  EXPECT_TRUE(MainForm->FWingsButtons.empty());
  EXPECT_EQ(MainForm->FWingsBtn, nullptr);
}

// A playlist window docked in a panel floats again before a new skin takes the panels away:
// alive, shown as it was, where and as large as it was left floating (else centred on the
// screen), with its magnetic edges back.
TEST_F(SkinFilesTest, ADockedPlayListWindowFloatsAgainBeforeAReload) {
  Package(QStringLiteral("bar.VOD"), {{"Skin.ini", OneBarIni}});
  MainForm->FillSkinList();
  MainForm->showNormal();
  MainForm->resize(400, 300);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    bool shown, stored;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    {
      TStoreKeyBlock area(OptionAreaPath(), true);
      ASSERT_TRUE(area.Open());
      const std::pair<const char*, int> values[] = {{"PLWidthLen", 321}, {"PLHeightLen", 234}, {"PLLeftPos", 55}, {"PLTopPos", 66}};
      for (const auto& [name, value] : values) {
        if (c.stored) SettingsStore->WriteInteger(QString::fromLatin1(name), value);
        else SettingsStore->DeleteValue(QString::fromLatin1(name));
      }
    }
    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(QStringLiteral("bar.VOD"));
    ASSERT_EQ(MainForm->FSkinPanelList.size(), 1u);
    TSkinPanel* bar = MainForm->FSkinPanelList[0];
    // Docked as a panel holds it: a child of the panel's window, without magnetic edges.
    PlayListForm->setParent(bar->Handle());
    PlayListForm->setGeometry(0, 0, bar->Width(), bar->Height());
    delete PlayListForm->StickyWindow1;
    PlayListForm->StickyWindow1 = nullptr;
    PlayListForm->setVisible(c.shown);
    QPointer<TPlayListForm> list = PlayListForm;
    const QSize docked = list->size();

    MainForm->FOldSkinName.clear();
    MainForm->LoadMenuBitmapList(QStringLiteral("bar.VOD"));
    PumpFor(20);
    if (!list) PlayListForm = nullptr;
    ASSERT_TRUE(list) << "the playlist window went with the panel";
    EXPECT_TRUE(list->isWindow());
    EXPECT_EQ(list->isVisible(), c.shown);
    const QSize size = c.stored ? QSize(321, 234) : docked;
    EXPECT_EQ(list->size(), size);
    EXPECT_EQ(list->pos(), c.stored ? QPoint(55, 66) : screen.center() - QPoint(size.width() / 2, size.height() / 2));
    ASSERT_TRUE(list->StickyWindow1);
    EXPECT_EQ(list->StickyWindow1->Slack(), 10);
    EXPECT_FALSE(list->StickyWindow1->IsDocker);
  }
}
