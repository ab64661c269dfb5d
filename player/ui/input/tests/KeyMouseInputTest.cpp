// Keys, key maps, the remote-control simulator, mouse actions, the wheel, the border hit test and
// gestures on a real main window, with the menu items' handlers replaced by recorders.
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include "platform/vcl/VideoPanel.h"
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include "foundation/misc/ZuvMisc.h"
#include "platform/input/InputInjector.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/VirtualKeys.h"
#include "foundation/options/OptionKeys.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"

extern int SkinSizeFixed;

namespace {

class TInputRecorder : public IInputInjector {
 public:
  void MoveBy(int dx, int dy) override { log << QStringLiteral("move %1 %2").arg(dx).arg(dy); }
  void Button(TInjectedButton b, bool down) override {
    log << QStringLiteral("%1 %2").arg(int(b)).arg(down ? QStringLiteral("down") : QStringLiteral("up"));
  }
  void Key(std::uint8_t vk, bool down) override {
    log << QStringLiteral("key %1 %2").arg(vk).arg(down ? QStringLiteral("down") : QStringLiteral("up"));
  }
  QStringList log;
};

class TPopupRecorder : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu& menu, QPoint) override {
    log << QStringLiteral("pop:") + (menu.Items.Count() ? menu.Items.Items(0)->Name : QString());
    return nullptr;
  }
  QStringList log;
};

void Walk(TMenuItem& menu, const std::function<void(TMenuItem&)>& visit) {
  for (int i = 0; i < menu.Count(); ++i) {
    visit(*menu.Items(i));
    Walk(*menu.Items(i), visit);
  }
}

class KeyMouseInputTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (IsSkipped()) return;
    SetInputInjector(&Input);
    SetMenuPresenter(&Presenter);
  }
  void TearDown() override {
    SetInputInjector(nullptr);
    SetMenuPresenter(nullptr);
    for (auto& v : UserDefineMouseKey) v = 0;
    for (auto& v : InverseWheel) v = false;
    SkinSizeFixed = 0;
    CurrentKeyName = QStringLiteral("ZuvKey");
    PlaybackTest::TearDown();
  }
  // Every command item only says that it was clicked.
  void RecordClicks() {
    Walk(MainForm->FMenus->MainMenu.Items, [this](TMenuItem& item) {
      if (item.OnClick) item.OnClick = [this](TMenuItem* sender) { Presenter.log << sender->Name; };
    });
  }
  QString Clicked(const std::function<void()>& run) {
    Presenter.log.clear();
    run();
    return Presenter.log.join(u',');
  }
  TMenuItem* Item(const char* name) { return MainForm->MenuItem(QString::fromLatin1(name)); }
  // A key map of the data folder with the given section text, in UTF-16 as the key page writes it.
  void LoadKeyMap(const QString& text) {
    const QString path = FDir.filePath(QStringLiteral("ZuvKey.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xFF\xFE", 2));
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    MainForm->FKeyIni = std::make_unique<TZuvMemIniFile>(path, TEncoding::Unicode());
  }

  TInputRecorder Input;
  TPopupRecorder Presenter;
  QTemporaryDir FDir;
};

}  // namespace

[[maybe_unused]] static auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlaybackEnvironment);

TEST_F(KeyMouseInputTest, AKeySetRebindsItemsAndTheDefaultSetRestoresThem) {
  const TShortCut altEnter = TextToShortCut(QStringLiteral("Alt+Enter"));
  const TShortCut ctrlShiftF = TextToShortCut(QStringLiteral("Ctrl+Shift+F"));
  LoadKeyMap(QStringLiteral("[*Bar]\r\nN74=Ctrl+Shift+F\r\nN337=Ctrl+Shift+M\r\nN71=%1\r\nNoSuchItem=Ctrl+Q\r\n"
                            "N72=not a key\r\n")
                 .arg(ShortCutToText(17)));
  CurrentKeyName = QStringLiteral("*Bar");
  MainForm->ResetCustomKey();
  EXPECT_EQ(MainForm->FMenus->FindByShortCut(ctrlShiftF), Item("N74"));
  EXPECT_EQ(MainForm->FMenus->FindByShortCut(altEnter), nullptr);
  EXPECT_EQ(Item("N71")->ShortCut, 25);  // a bare Ctrl code would fire on every Ctrl press
  EXPECT_EQ(Item("N72")->ShortCut, 0);
  // The default set's item (Tag -1) puts the table's shortcuts back.
  TMenuItem def(QStringLiteral("_KeyListMenu0"), QStringLiteral("기본 단축키"), -1);
  MainForm->KeySetSelectClick(&def);
  EXPECT_EQ(CurrentKeyName, QStringLiteral("ZuvKey"));
  EXPECT_EQ(CurrentRemoteKeyName, QStringLiteral("ZuvRemoteKey"));
  EXPECT_EQ(MainForm->FMenus->FindByShortCut(altEnter), Item("N74"));
  EXPECT_EQ(Item("N71")->ShortCut, TextToShortCut(QStringLiteral("Alt+1")));
  // A preset's item selects "*" + its caption.
  TMenuItem preset(QStringLiteral("_KeyListMenu1"), QStringLiteral("Bar"), 0);
  MainForm->KeySetSelectClick(&preset);
  EXPECT_EQ(CurrentKeyName, QStringLiteral("*Bar"));
  EXPECT_EQ(CurrentRemoteKeyName, QStringLiteral("BarZuvRemoteKey"));
  EXPECT_EQ(MainForm->FMenus->FindByShortCut(ctrlShiftF), Item("N74"));
}

TEST_F(KeyMouseInputTest, EnterAndEscRunTheirActionsAndModifiedKeysFindShortcuts) {
  RecordClicks();
  // Alt+Enter is a shortcut, not the Enter action.
  EXPECT_EQ(Clicked([&] { MainForm->FormShortCut(TextToShortCut(QStringLiteral("Alt+Enter")), Qt::AltModifier); }),
            QStringLiteral("N74"));
  UserDefineMouseKey[0] = 5;  // Enter: the playlist window
  UserDefineMouseKey[1] = 9;  // Esc: the next aspect
  EXPECT_EQ(Clicked([&] { MainForm->FormShortCut(VK_RETURN, Qt::NoModifier); }), QStringLiteral("PlayListMenu"));
  EXPECT_EQ(Clicked([&] { MainForm->FormShortCut(VK_ESCAPE | scShift, Qt::ShiftModifier); }), QStringLiteral("N65"));
  // A disabled item with the shortcut is passed over.
  Item("N74")->Enabled = false;
  EXPECT_FALSE(MainForm->FormShortCut(TextToShortCut(QStringLiteral("Alt+Enter")), Qt::AltModifier));
  Item("N74")->Enabled = true;
  // A shortcut of a hidden simulator item still clicks it.
  Item("N337")->ShortCut = TextToShortCut(QStringLiteral("Ctrl+Shift+M"));
  MainForm->FMenus->ShortCutsChanged();
  EXPECT_EQ(Clicked([&] { MainForm->FormShortCut(Item("N337")->ShortCut, Qt::ControlModifier | Qt::ShiftModifier); }),
            QStringLiteral("N337"));
}

TEST_F(KeyMouseInputTest, TwoShortcutKeysWithinHalfASecondRefreshTheMenuOnce) {
  std::uint32_t now = 100000;
  MainForm->FTickClock = [&] { return now; };
  const TShortCut key = TextToShortCut(QStringLiteral("Ctrl+T"));
  MainForm->FormShortCut(key, Qt::ControlModifier);
  EXPECT_EQ(MainForm->FLastMenuTick, 100000u);
  now += 300;
  MainForm->FormShortCut(key, Qt::ControlModifier);
  EXPECT_EQ(MainForm->FLastMenuTick, 100000u);
  now += 300;
  MainForm->FormShortCut(key, Qt::ControlModifier);
  EXPECT_EQ(MainForm->FLastMenuTick, 100600u);
  MainForm->FTickClock = nullptr;
}

TEST_F(KeyMouseInputTest, TheSimulatorMovesClicksAndReleasesKeys) {
  struct TCase {
    const char* item;
    QStringList events;
  } cases[] = {
      {"N336", {QStringLiteral("move -12 0")}},
      {"N337", {QStringLiteral("move 12 0")}},
      {"N338", {QStringLiteral("move 0 -12")}},
      {"N339", {QStringLiteral("move 0 12")}},
      {"N341", {QStringLiteral("0 down"), QStringLiteral("0 up")}},
      {"N346", {QStringLiteral("0 down"), QStringLiteral("0 up"), QStringLiteral("0 down"), QStringLiteral("0 up")}},
      {"N342", {QStringLiteral("1 down"), QStringLiteral("1 up")}},
      {"N348", {QStringLiteral("2 down"), QStringLiteral("2 up"), QStringLiteral("2 down"), QStringLiteral("2 up")}},
      // Tab and Shift+Tab items send Enter and Esc; a key that went down comes up again.
      {"N1100", {QStringLiteral("key 13 down"), QStringLiteral("key 13 up")}},
      {"N2100", {QStringLiteral("key 27 down"), QStringLiteral("key 27 up")}},
  };
  for (const TCase& c : cases) {
    Input.log.clear();
    TMenuItem* item = Item(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    item->Enabled = true;
    item->Click();
    EXPECT_EQ(Input.log, c.events) << c.item;
  }
  // A user key takes its own shortcut, without the modifiers.
  Input.log.clear();
  Item("N345")->ShortCut = TextToShortCut(QStringLiteral("Ctrl+P"));
  MainForm->RemonKeyPress(Item("N345"));
  EXPECT_EQ(Input.log, (QStringList{QStringLiteral("key 80 down"), QStringLiteral("key 80 up")}));
}

TEST_F(KeyMouseInputTest, MouseAndWheelActionsRunTheirCommands) {
  RecordClicks();
  const std::pair<int, const char*> mouse[] = {
      {1, "N74"},  {2, "N75"},   {3, "N316"},   {4, "N36"},    {5, "PlayListMenu"}, {6, "ControlBoxMenu"}, {9, "N65"},
      {11, "N426"}, {12, "N511"}, {13, "N510"}, {14, "N43"},   {15, "N42"},  {16, "N45"}, {17, "N44"},
      {18, "N1011"}, {19, "N1010"}, {20, "FileOpenMenu"}, {21, "TVOutOpenMenu"}, {22, ""}};
  for (const auto& [action, item] : mouse)
    EXPECT_EQ(Clicked([&] { MainForm->RunMouseAction(action); }), QString::fromLatin1(item)) << action;
  struct TWheel {
    int action;
    const char* down;
    const char* up;
  } wheel[] = {{1, "N135", "N136"},  {3, "N121", "N120"},  {4, "N103", "N104"},   {5, "N510", "N511"},
               {6, "N42", "N43"},    {7, "N44", "N45"},    {8, "N1010", "N1011"}, {9, "N125", "N126"},
               {10, "N281", "N283"}, {14, "N051", "N052"}, {15, "N1106", "N250"}, {16, "", ""}};
  for (const TWheel& w : wheel) {
    EXPECT_EQ(Clicked([&] { MainForm->RunWheelAction(w.action, true); }), QString::fromLatin1(w.down)) << w.action;
    EXPECT_EQ(Clicked([&] { MainForm->RunWheelAction(w.action, false); }), QString::fromLatin1(w.up)) << w.action;
  }
  EXPECT_EQ(Clicked([&] { MainForm->RunWheelAction(12, false); }), QStringLiteral("pop:MonDeskARDiffMenu"));
}

TEST_F(KeyMouseInputTest, TheWheelsModifiersPickTheAction) {
  RecordClicks();
  struct TCase {
    Qt::KeyboardModifiers modifiers;
    int delta;
    const char* item;
  } cases[] = {
      {Qt::NoModifier, 120, "N136"},                          // louder
      {Qt::NoModifier, -120, "N135"},
      {Qt::ShiftModifier, 120, "N120"},                       // brighter
      {Qt::AltModifier, -120, "N103"},                        // the subtitles down
      {Qt::ControlModifier | Qt::AltModifier, 120, "N283"},   // faster
      {Qt::ShiftModifier | Qt::AltModifier, 120, ""},         // the previous file: the playlist is empty
      {Qt::ControlModifier | Qt::ShiftModifier, -120, "N65"}, // the next aspect
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Clicked([&] { MainForm->MouseWheel(c.delta, c.modifiers); }), QString::fromLatin1(c.item))
        << int(c.modifiers) << " " << c.delta;
  InverseWheel[3] = true;  // Shift inverted
  EXPECT_EQ(Clicked([&] { MainForm->MouseWheel(120, Qt::ShiftModifier); }), QStringLiteral("N121"));
  UserDefineMouseKey[6] = 9;  // no modifier: previous and next subtitle
  EXPECT_EQ(Clicked([&] { MainForm->MouseWheel(-120, Qt::NoModifier); }), QStringLiteral("N125"));
}

// Qt on X11 hands the wheel on as a horizontal one while Alt is held; a tilt without Alt is no
// wheel of the player's.
TEST_F(KeyMouseInputTest, TheWheelWithAltHeldActsFromEitherAxis) {
  RecordClicks();
  struct TCase {
    Qt::KeyboardModifiers modifiers;
    QPoint delta;
    const char* item;
  } cases[] = {
      {Qt::AltModifier, {-120, 0}, "N103"},                       // the subtitles down
      {Qt::AltModifier, {0, -120}, "N103"},
      {Qt::ControlModifier | Qt::AltModifier, {120, 0}, "N283"},  // faster
      {Qt::NoModifier, {120, 0}, ""},
  };
  for (const TCase& c : cases) {
    QWheelEvent wheel(QPointF(20, 20), MainForm->mapToGlobal(QPointF(20, 20)), QPoint(), c.delta, Qt::NoButton, c.modifiers,
                      Qt::NoScrollPhase, false);
    EXPECT_EQ(Clicked([&] { QCoreApplication::sendEvent(MainForm, &wheel); }), QString::fromLatin1(c.item))
        << int(c.modifiers) << " " << c.delta.x() << "," << c.delta.y();
  }
}

TEST_F(KeyMouseInputTest, BordersSizeTheWindowAsTheSkinAllows) {
  MainForm->showNormal();
  MainForm->resize(400, 300);
  QCoreApplication::processEvents();
  const int W = MainForm->width(), H = MainForm->height();
  constexpr int client = 1, left = 10, right = 11, top = 12, topLeft = 13, bottom = 15, bottomRight = 17;
  struct TCase {
    QPoint p;
    int fixed0, fixed2, fixed3;
  } cases[] = {
      {{5, 5}, topLeft, left, top},
      {{W / 2, 5}, top, client, top},
      {{W - 5, H / 2}, right, right, client},
      {{W - 5, H - 5}, bottomRight, right, bottom},
      {{W / 2, H / 2}, client, client, client},
  };
  for (const TCase& c : cases) {
    SkinSizeFixed = 0;
    EXPECT_EQ(MainForm->BorderHitTest(c.p), c.fixed0) << c.p.x() << "," << c.p.y();
    SkinSizeFixed = 2;
    EXPECT_EQ(MainForm->BorderHitTest(c.p), c.fixed2) << c.p.x() << "," << c.p.y();
    SkinSizeFixed = 3;
    EXPECT_EQ(MainForm->BorderHitTest(c.p), c.fixed3) << c.p.x() << "," << c.p.y();
    SkinSizeFixed = 1;
    EXPECT_EQ(MainForm->BorderHitTest(c.p), client);
  }
  // The cursor logic picks the drag's system command; the top border of a width-only skin moves.
  SkinSizeFixed = 2;
  MainForm->FBorderWidth = 0;
  MainForm->UpdateBorderCursor(nullptr, QPoint(W / 2, 2));
  EXPECT_EQ(MainForm->FMoveCode, 0xF009);
  MainForm->UpdateBorderCursor(nullptr, QPoint(2, H / 2));
  EXPECT_EQ(MainForm->FMoveCode, 0xF001);
  SkinSizeFixed = 0;
  MainForm->UpdateBorderCursor(nullptr, QPoint(W - 2, H - 2));
  EXPECT_EQ(MainForm->FMoveCode, 0xF008);
}

TEST_F(KeyMouseInputTest, APanStepsThroughTheMediumAndAPinchZooms) {
  RecordClicks();
  MainForm->MainPanelGesture(100, 100, 0);
  EXPECT_EQ(Clicked([&] { MainForm->MainPanelGesture(170, 100, 0); }), QStringLiteral("N511,N43"));
  EXPECT_EQ(Clicked([&] { MainForm->MainPanelGesture(150, 110, 0); }), QStringLiteral("N510,N135"));
  // 100 ms after the gesture a new one starts fresh.
  PumpFor(250);
  EXPECT_EQ(Clicked([&] { MainForm->MainPanelGesture(300, 100, 0); }), QString());
  MainForm->showNormal();
  MainForm->resize(400, 300);
  QCoreApplication::processEvents();
  MainForm->MainPanelGesture(0, 0, 200);
  MainForm->MainPanelGesture(0, 0, 260);
  EXPECT_EQ(MainForm->size(), QSize(413, 313));  // 260 / 20 more each way
}

// Touches on the video panel are the gestures: one finger pans, two pinch.
TEST_F(KeyMouseInputTest, FingersOnThePanelPanAndPinch) {
  RecordClicks();
  // As with a multi-touch digitiser found at the start.
  MainForm->MainPanel->setAttribute(Qt::WA_AcceptTouchEvents);
  QPointingDevice screen(QStringLiteral("touch"), 77, QInputDevice::DeviceType::TouchScreen,
                         QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
  // Each step a fresh touch: the updates of a real one reach the panel the same way, through
  // the grab the system's touch delivery keeps.
  auto touch = [&](std::initializer_list<QPointF> at) {
    QList<QEventPoint> points;
    int id = 0;
    for (const QPointF& p : at) points << QEventPoint(id++, QEventPoint::State::Pressed, p, MainForm->MainPanel->mapToGlobal(p));
    QTouchEvent e(QEvent::TouchBegin, &screen, Qt::NoModifier, points);
    QCoreApplication::sendEvent(MainForm->MainPanel, &e);
  };
  touch({QPointF(100, 100)});
  EXPECT_EQ(Clicked([&] { touch({QPointF(170, 100)}); }), QStringLiteral("N511,N43"));
  PumpFor(250);
  MainForm->showNormal();
  MainForm->resize(400, 300);
  QCoreApplication::processEvents();
  touch({QPointF(100, 100), QPointF(300, 100)});  // 200 apart
  touch({QPointF(70, 100), QPointF(330, 100)});   // 260 apart
  EXPECT_EQ(MainForm->size(), QSize(413, 313));
}

TEST_F(KeyMouseInputTest, AZoomStepGrowsTheWindowInItsShape) {
  MainForm->showNormal();
  MainForm->resize(400, 200);
  QCoreApplication::processEvents();
  MainForm->ZoomWindowStep(true, true);
  EXPECT_EQ(MainForm->size(), QSize(410, 205));
  MainForm->ZoomWindowStep(false, true);
  EXPECT_EQ(MainForm->size(), QSize(400, 200));
}

// The recent-file list: its switch says On then Off, addresses are kept without their password,
// and a key bound to the clear item empties the list.
TEST_F(KeyMouseInputTest, TheFileHistorySwitchAndAKeyThatClearsIt) {
  auto stored = [] {
    QStringList names;
    TStoreKeyBlock key(SettingsRegistryKey + QStringLiteral("LastViewFile"), false);
    if (key.Open()) SettingsStore->GetValueNames(names);
    return names;
  };
  Item("N351")->Click();
  EXPECT_EQ(LastMessage(), KeepHistoryListMsg[1]);
  PlayListForm->AddToHistroy(QStringLiteral("/media/a.mp4"));
  PlayListForm->AddToHistroy(QStringLiteral("http://user:secret@example.com/live.mp4"));
  EXPECT_EQ(stored(), QStringList({QStringLiteral("/media/a.mp4"), QStringLiteral("http://example.com/live.mp4")}));

  LoadKeyMap(QStringLiteral("[*History]\r\nN353=Ctrl+Shift+L\r\n"));
  CurrentKeyName = QStringLiteral("*History");
  MainForm->ResetCustomKey();
  MainForm->FormShortCut(TextToShortCut(QStringLiteral("Ctrl+Shift+L")), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(stored().isEmpty());
  EXPECT_EQ(LastMessage(), ClearHistoryListMsg);
  Item("N351")->Click();
  EXPECT_EQ(LastMessage(), KeepHistoryListMsg[0]);
  CurrentKeyName = QStringLiteral("ZuvKey");
}
