// The quick menu copies the main menu at each opening; the window menu follows the window state.
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include <QCursor>
#include <optional>
#include "controls/SkinButton.h"
#include "controls/SkinPanel.h"
#include "player/ui/menus/MainMenuTree.h"

namespace {

class TPresenterRecorder : public IMenuPresenter {
 public:
  // Returns at once with no item chosen, so opening a menu in these tests neither waits for input
  // nor runs a command. It keeps no record.
  TMenuItem* Run(TPopupMenu&, QPoint) override { return nullptr; }
};

class QuickMenuTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    SetMenuPresenter(&FPresenter);
  }
  void TearDown() override {
    // The presenter is registered by address and is a member of this fixture, so it is taken out
    // before the fixture goes away.
    SetMenuPresenter(nullptr);
    PlaybackTest::TearDown();
  }
  // Opens the quick menu through the main form's command path and returns its root. Since every
  // opening fills the menu again, fetch items after the last call.
  TMenuItem& Quick() {
    MainForm->CommandMessage(7340033, 0, false);
    return MainForm->FMenus->QuickMenu.Items;
  }
  TPresenterRecorder FPresenter;
};

}  // namespace

TEST_F(QuickMenuTest, CopiesTheMainMenuOnceAtEachOpening) {
  // 204 / 255 is exactly 0.8, so the 80% item is the one that must be ticked below.
  MainForm->setWindowOpacity(204 / 255.0);
  // A shortcut the key map changed shows in the copy.
  MainForm->MenuItem(QStringLiteral("N79"))->ShortCut = TextToShortCut(QStringLiteral("Ctrl+F9"));
  Quick();
  TMenuItem& menu = Quick();  // twice: the same items, not doubled
  QStringList tops;
  for (int i = 0; i < menu.Count(); ++i) tops << menu.Items(i)->Name;
  // Each copy has its source's name with an underscore and a number added, so PlayControlMenu
  // becomes PlayControlMenu_44 and the original can still be found by its own name.
  EXPECT_EQ(tops, (QStringList{QStringLiteral("RotateImageMenu_44"), QStringLiteral("AlphaBlendMenu_44"), QStringLiteral("RepeatPlayMenu_44"),
                               QStringLiteral("PlayControlMenu_44"), QStringLiteral("CaptureSetMenu_44"),
                               QStringLiteral("CaptionControlMenu_44"), QStringLiteral("ConfigMenu_44")}));
  TMenuItem* alpha = menu.Items(1);
  ASSERT_EQ(alpha->Count(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(alpha->Items(i)->Checked, alpha->Items(i)->Caption == QStringLiteral("80%")) << i;
  EXPECT_EQ(alpha->Items(2)->Name, QStringLiteral("_Alpha1Menu_28"));
  TMenuItem* subtitle = menu.Items(5);
  ASSERT_EQ(subtitle->Count(), 8);
  EXPECT_EQ(subtitle->Items(1)->Name, QStringLiteral("N79_144"));
  EXPECT_EQ(ShortCutToText(subtitle->Items(1)->ShortCut), QStringLiteral("Ctrl+F9"));
  // ConfigMenu arrives as a plain command without children but keeps its shortcut.
  EXPECT_EQ(menu.Items(6)->Count(), 0);
  EXPECT_EQ(menu.Items(6)->ShortCut, MainForm->MenuItem(QStringLiteral("ConfigMenu"))->ShortCut);
  // A copy does what its source does: 30 % makes the window that transparent.
  alpha->Items(7)->Click();
  // 30 % of 255 is 76.5, taken as 76; the tolerance absorbs the rounding.
  EXPECT_NEAR(MainForm->windowOpacity(), 76 / 255.0, 0.01);
}

TEST_F(QuickMenuTest, TheWindowMenuOffersRestoreOnlyWhenZoomed) {
  auto enabled = [](const char* name) { return MainForm->MenuItem(QString::fromLatin1(name))->Enabled; };
  // The enabled states are brought up to date by opening the menu, so each check below needs a
  // fresh Popup after the window state changed.
  MainForm->FMenus->SystemMenu.Popup(QPoint());
  EXPECT_FALSE(enabled("MenuItem1"));
  EXPECT_TRUE(enabled("MenuItem3"));
  EXPECT_TRUE(enabled("N8"));
  MainForm->MenuItem(QStringLiteral("N8"))->Click();
  // The window manager may apply the new state later, so the test waits. Maximized and full screen
  // both count as zoomed.
  ASSERT_TRUE(WaitFor([] { return MainForm->isMaximized() || MainForm->IsFullScreen(); }, 3000));
  MainForm->FMenus->SystemMenu.Popup(QPoint());
  EXPECT_TRUE(enabled("MenuItem1"));
  EXPECT_FALSE(enabled("MenuItem3"));
  EXPECT_FALSE(enabled("N8"));
  MainForm->MenuItem(QStringLiteral("MenuItem1"))->Click();
  EXPECT_TRUE(WaitFor([] { return !MainForm->isMaximized() && !MainForm->IsFullScreen(); }, 3000));
}

namespace {

// Records which menu opened; while the first is open the pointer slides onto another button.
class TSlidingPresenter : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu& menu, QPoint) override {
    opened << menu.Name;
    if (slideTo) {
      QCursor::setPos(*slideTo);
      // Cleared before the idle call, so that the menu opened by the slide does not move the
      // pointer a second time.
      slideTo.reset();
      closedByIdle = PopupList().EnterIdle();
    }
    return nullptr;
  }
  QStringList opened;
  std::optional<QPoint> slideTo;
  // Holds the answer of the last idle call, true when it closed the open menu. A Run without a
  // slide leaves it as it was.
  bool closedByIdle = false;
};

}  // namespace

// With a skin button's menu open, moving onto another menu button opens that button's menu.
TEST_F(PlaybackTest, SlidingFromOneSkinMenuButtonToAnotherOpensTheOther) {
  TSlidingPresenter presenter;
  SetMenuPresenter(&presenter);
  MainForm->resize(640, 400);
  PumpFor(100);
  ASSERT_FALSE(MainForm->FSkinPanelList.empty());
  TSkinPanel* panel = MainForm->FSkinPanelList.back();
  // The tag decides what SkinButtonClick opens: 1 the main menu, 2 the window menu. The buttons
  // are 20 by 10 and start 30 apart, so a point at (5, 5) lies in one button only.
  auto button = [&](int tag, int left) {
    auto* b = new TSkinButton(panel);
    b->SetParent(panel);
    b->Tag = tag;
    b->SetBounds(left, 0, 20, 10);
    b->OnClick = [](TControl* c) { MainForm->SkinButtonClick(c); };
    return b;
  };
  TSkinButton* mainMenu = button(1, 300);
  TSkinButton* systemMenu = button(2, 330);
  presenter.slideTo = ClientToScreen(systemMenu, QPoint(5, 5));
  MainForm->SkinButtonClick(mainMenu);
  // The second menu may open after SkinButtonClick has returned, so its arrival is awaited.
  ASSERT_TRUE(WaitFor([&] { return presenter.opened.size() >= 2; }, 3000));
  EXPECT_TRUE(presenter.closedByIdle);
  EXPECT_EQ(presenter.opened, (QStringList{MainForm->FMenus->MainMenu.Name, MainForm->FMenus->SystemMenu.Name}));

  // Over a button that opens no menu, the open menu stays.
  presenter.opened.clear();
  TSkinButton* other = button(579, 360);
  presenter.slideTo = ClientToScreen(other, QPoint(5, 5));
  MainForm->SkinButtonClick(mainMenu);
  ASSERT_TRUE(WaitFor([&] { return !presenter.opened.isEmpty(); }, 3000));
  // Gives a second menu time to appear before the count below rules it out.
  PumpFor(100);
  // Still true from the first half unless this slide overwrote it, so false shows that the idle
  // call ran and left the menu open.
  EXPECT_FALSE(presenter.closedByIdle);
  EXPECT_EQ(presenter.opened.size(), 1);
  // The presenter is a local variable and must be unregistered before it goes out of scope.
  SetMenuPresenter(nullptr);
}
