// The keys page over a small menu: key assignment with its conflict question, defaults, key
// sets and remote bindings in the key map, the receivers and the global hot-key list.
#include "options/tests/ConfigTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/settings/tests/SettingsTestSupport.h"
#include "options/HotKeyEdit.h"
#include "options/pages/ConfigKeyForm.h"
#include "options/pages/GlbHotkeyAddForm.h"
#include "platform/vcl/IniFiles.h"
#include "controls/dialogs/StrInput.h"
#include "platform/vcl/MessageBox.h"

namespace {

// A main window with a menu of its own: Play (Ctrl+P), Stop (S, a key the program gives), and
// a sub-menu Screen holding Full (F).
class TKeyHost : public TTestConfigHost {
 public:
  // Item keys carry Ctrl as 0x4000 above the key code, so 0x4050 is Ctrl plus P (0x50). The order
  // of the calls fixes the order of the items: Screen is the third one at the top level.
  TKeyHost() : Root(QStringLiteral("root"), QString()), Keys(QString()) {
    Play = Add(&Root, "Play", 0x4050);
    Stop = Add(&Root, "Stop", 'S');
    // Only Stop carries this tag, and it is the item whose key the page shows but does not let the
    // user edit.
    Stop->Tag = -20000;
    Screen = Add(&Root, "Screen", 0);
    Full = Add(Screen, "Full", 'F');
  }
  // The parent takes ownership of the item and the returned pointer is only borrowed. The key is
  // also noted in Defaults, because the item's own ShortCut changes as the page assigns keys.
  TMenuItem* Add(TMenuItem* parent, const char* name, TShortCut key) {
    TMenuItem* item = parent->Add(std::make_unique<TMenuItem>(QString::fromLatin1(name), QString::fromLatin1(name), 0, key));
    Defaults[item] = key;
    return item;
  }
  TMenuItem* MainMenuRoot() override { return &Root; }
  // Gives null for a name that is no item. The hot-key list relies on this to skip the entry named
  // Gone.
  TMenuItem* ComponentItem(const QString& name) override {
    for (TMenuItem* i : {Play, Stop, Screen, Full})
      if (i->Name == name) return i;
    return nullptr;
  }
  TShortCut DefaultShortCutOf(const TMenuItem* item) const override { return Defaults.value(item, 0); }
  TCustomIniFile* KeyMap() override { return &Keys; }
  void ResetKeyData() override { calls << QStringLiteral("reset keys"); }
  // Keeps the page's function so that a test can play a remote button by calling it. An empty
  // function ends the capture.
  void SetRemoteCapture(std::function<bool(const QString&)> c) override { Capture = std::move(c); }
  void SwitchRemote(bool winLirc, bool on, const QString& address) override {
    // The bool is formatted as 0 or 1, so switching off reads as "WinLIRC 0" followed by the
    // address.
    calls << QStringLiteral("%1 %2 %3").arg(winLirc ? "WinLIRC" : "uICE").arg(on).arg(address);
  }
  QList<QPair<QString, TShortCut>> GlobalHotkeys() const override { return Hotkeys; }
  void ApplyGlobalHotkeys() override { calls << QStringLiteral("apply hot keys"); }
  // Exactly one key counts as held elsewhere. Taken starts at 0, so a real key is free until a
  // test sets it.
  bool GlobalHotkeyFree(TShortCut key) override { return key != Taken; }

  // Owns the whole menu; the item pointers below are valid only as long as it is.
  TMenuItem Root;
  TMenuItem *Play, *Stop, *Screen, *Full;
  QHash<const TMenuItem*, TShortCut> Defaults;
  TMemIniFile Keys;
  std::function<bool(const QString&)> Capture;
  QList<QPair<QString, TShortCut>> Hotkeys;
  TShortCut Taken = 0;
};

// Replaces the message box, the input box and the item chooser by handlers, so that no modal
// window stops a test. Key presses are sent straight to the key editors.
class ConfigKeyFormTest : public SettingsTest {
 protected:
  static void SetUpTestSuite() { EnsureWidgetApplication(); }
  void SetUp() override {
    SettingsTest::SetUp();
    CreateSettingsStore();
    InitializeOptionVariables();
    // The names of the current key sets are globals, and the key set test changes them, so each
    // test starts again from the same two.
    CurrentKeyName = QStringLiteral("ZuvKey");
    CurrentRemoteKeyName = QStringLiteral("ZuvRemoteKey");
    // The answer is read when the box is asked for, so a test can change FAnswer between two key
    // presses. The earlier handler is kept for TearDown.
    FPrevious = SetMessageBoxHandler([this](HWND, const QString& text, const QString&, UINT) {
      FAsked << text;
      return FAnswer;
    });
  }
  // The message box handler captures this fixture, so it must be replaced before the fixture goes
  // away.
  void TearDown() override {
    SetMessageBoxHandler(FPrevious);
    SetInputQueryHandler({});
    TGlbHotkeyAddForm::SetHandler({});
    SettingsTest::TearDown();
  }
  // sendEvent delivers the key before it returns, so the result can be checked on the next line.
  static void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &e);
  }
  static QString Area() { return SettingsRegistryKey + SettingsIdentityKey + QStringLiteral("\\OptionArea"); }
  TMessageBoxHandler FPrevious;
  QStringList FAsked;
  int FAnswer = IDYES;
};

}  // namespace

TEST_F(ConfigKeyFormTest, AKeyAnotherItemHoldsIsMovedOnlyWhenTheUserSaysYes) {
  TKeyHost host;
  TConfigKeyForm page(nullptr, &host);
  page.show();
  // HotKey1 shows and edits the key of the selected tree item, so the selection has to come before
  // the key press.
  page.TreeView5->setCurrentItem(page.NodeOf(host.Stop));
  EXPECT_FALSE(page.HotKey1->isEnabled());  // the program gives this one its key
  EXPECT_EQ(page.HotKey1->HotKey(), TShortCut('S'));
  page.TreeView5->setCurrentItem(page.NodeOf(host.Full));
  ASSERT_TRUE(page.HotKey1->isEnabled());

  // Answering No must leave both sides alone: the editor falls back to F and Play keeps Ctrl+P.
  FAnswer = IDNO;
  Press(page.HotKey1, Qt::Key_P, Qt::ControlModifier);
  ASSERT_EQ(FAsked.size(), 1);
  EXPECT_TRUE(FAsked[0].startsWith(QStringLiteral("\"Play\"\r\r")));
  EXPECT_EQ(page.HotKey1->HotKey(), TShortCut('F'));
  EXPECT_EQ(host.Play->ShortCut, 0x4050);

  FAnswer = IDYES;
  Press(page.HotKey1, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(FAsked.size(), 2);
  EXPECT_EQ(host.Full->ShortCut, 0x4050);
  EXPECT_EQ(host.Play->ShortCut, 0);
  // The default "?" tells an empty entry from a missing one. Play lost its key, and that is
  // recorded as an empty string rather than by removing the entry.
  EXPECT_EQ(host.Keys.ReadString(QStringLiteral("ZuvKey"), QStringLiteral("Play"), QStringLiteral("?")), QString());
  EXPECT_EQ(host.Keys.ReadString(QStringLiteral("ZuvKey"), QStringLiteral("Full"), QString()), QStringLiteral("Ctrl+P"));
  EXPECT_EQ(page.NodeOf(host.Full)->text(0), QStringLiteral("Full - Ctrl+P"));
  EXPECT_EQ(page.NodeOf(host.Play)->text(0), QStringLiteral("Play"));

  // Backspace clears the key; the default button takes the entry away again.
  Press(page.HotKey1, Qt::Key_Backspace);
  EXPECT_EQ(host.Full->ShortCut, 0);
  EXPECT_EQ(host.Keys.ReadString(QStringLiteral("ZuvKey"), QStringLiteral("Full"), QStringLiteral("?")), QString());
  page.Button69->click();
  EXPECT_EQ(host.Full->ShortCut, TShortCut('F'));
  // An absent entry means the default key applies, while an empty one means no key. Going back to
  // the default therefore removes the entry instead of writing F.
  EXPECT_FALSE(host.Keys.ValueExists(QStringLiteral("ZuvKey"), QStringLiteral("Full")));
}

TEST_F(ConfigKeyFormTest, ANewKeySetAndItsRemoteBindings) {
  TKeyHost host;
  TConfigKeyForm page(nullptr, &host);
  page.show();
  SetInputQueryHandler([](const QString& caption, const QString&, QString& value) {
    EXPECT_EQ(caption, KeyInputNameMsg);
    value = QStringLiteral("Movie");
    return true;
  });
  page.Button6->click();
  // A user's set carries a leading star in its section name, which the list below leaves out.
  EXPECT_EQ(CurrentKeyName, QStringLiteral("*Movie"));
  // The entry named _ puts the section into the key map before any key is assigned in the new set.
  EXPECT_TRUE(host.Keys.ValueExists(QStringLiteral("*Movie"), QStringLiteral("_")));
  EXPECT_EQ(page.ComboBox4->currentText(), QStringLiteral("Movie"));
  EXPECT_EQ(page.ComboBox4->itemText(0), KeyDefaultName);
  // A remote button pressed while the page shows binds to the selected item.
  page.TreeView5->setCurrentItem(page.NodeOf(host.Play));
  ASSERT_TRUE(host.Capture);
  EXPECT_TRUE(host.Capture(QStringLiteral("PLAY")));
  // The remote bindings of a set live in their own section, made of the set's name without the
  // star followed by the remote key name.
  EXPECT_EQ(host.Keys.ReadString(QStringLiteral("MovieZuvRemoteKey"), QStringLiteral("Play"), QString()), QStringLiteral("PLAY"));
  // Deleting the set has to take both its sections along and return to the standard set, or the
  // current name would point at a section that is gone.
  page.Button7->click();
  EXPECT_EQ(CurrentKeyName, QStringLiteral("ZuvKey"));
  QStringList sections;
  host.Keys.ReadSections(sections);
  EXPECT_FALSE(sections.contains(QStringLiteral("*Movie")));
  EXPECT_FALSE(sections.contains(QStringLiteral("MovieZuvRemoteKey")));
  page.hide();
  // A hidden page gives up the capture, so remote buttons no longer bind to its selected item.
  EXPECT_FALSE(host.Capture);
}

TEST_F(ConfigKeyFormTest, TheReceiversFollowTheirBoxesAtOnce) {
  {
    TStoreKeyBlock key(Area(), true);
    ASSERT_TRUE(key.Open());
    // Stored before the page is built, so the receiver's box opens ticked and the first click
    // switches it off.
    SettingsStore->WriteBool(QStringLiteral("UseWinLIRC"), true);
  }
  TKeyHost host;
  TConfigKeyForm page(nullptr, &host);
  page.show();
  EXPECT_TRUE(host.calls.isEmpty());  // filling the page starts nothing
  EXPECT_EQ(page.Edit9->text(), QStringLiteral("127.0.0.1:8765"));
  page.CheckBox199->click();
  // Typing an address does not reach the host by itself: the list below holds just the two clicks,
  // the second with the new address.
  page.Edit9->setText(QStringLiteral("10.0.0.2:9000"));
  page.CheckBox199->click();
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("WinLIRC 0 127.0.0.1:8765"), QStringLiteral("WinLIRC 1 10.0.0.2:9000")}));
}

TEST_F(ConfigKeyFormTest, TheGlobalHotKeyList) {
  TKeyHost host;
  host.Hotkeys = {{QStringLiteral("Play"), TShortCut(0x4050)}, {QStringLiteral("Gone"), TShortCut(0x4051)}};
  // 0x4052 is Ctrl+R, the key pressed further down.
  host.Taken = 0x4052;
  TConfigKeyForm page(nullptr, &host);
  page.show();
  ASSERT_EQ(page.TntListView1->topLevelItemCount(), 1);  // a name that is no item is skipped
  EXPECT_EQ(page.TntListView1->topLevelItem(0)->text(1), QStringLiteral("Ctrl+P"));
  TGlbHotkeyAddForm::SetHandler([](TGlbHotkeyAddForm& chooser) {
    chooser.TreeView5->setCurrentItem(chooser.TreeView5->topLevelItem(2)->child(0));  // Screen, Full
    return true;
  });
  page.TntButton1->click();
  ASSERT_EQ(page.TntListView1->topLevelItemCount(), 2);
  // The added row becomes the current one, so the key presses on HotKey2 below act on Full. Column
  // 1 holds the key and column 2 the item.
  EXPECT_EQ(page.TntListView1->currentItem()->text(2), QStringLiteral("Full"));
  Press(page.HotKey2, Qt::Key_R, Qt::ControlModifier);  // held by another program
  EXPECT_EQ(FAsked, QStringList{GlobalHotkeyISExist});
  EXPECT_EQ(page.TntListView1->currentItem()->text(1), QString());
  // The keypad modifier makes this a different key from the plain slash: it is saved as 0x406F,
  // which is Ctrl plus the keypad divide code 0x6F.
  Press(page.HotKey2, Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(page.TntListView1->currentItem()->text(1), QStringLiteral("Ctrl+Devide"));
  // An accepted key raises a message box too, with the key's name as its text.
  EXPECT_EQ(FAsked.last(), QStringLiteral("Ctrl+Devide"));
  page.SaveOption();
  EXPECT_TRUE(host.calls.contains(QStringLiteral("apply hot keys")));
  {
    TStoreKeyBlock key(Area() + QStringLiteral("\\GlobalHotkeyList"), false);
    ASSERT_TRUE(key.Open());
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("Full")), 0x406F);
    EXPECT_EQ(SettingsStore->ReadInteger(QStringLiteral("Play")), 0x4050);
  }
  // An empty list leaves an empty key.
  page.TntListView1->clear();
  // The second save has to remove the Full and Play values written by the first, not merely write
  // nothing.
  page.SaveOption();
  TStoreKeyBlock key(Area() + QStringLiteral("\\GlobalHotkeyList"), false);
  // Opening must still succeed: the key itself stays when its last value goes.
  ASSERT_TRUE(key.Open());
  QStringList names;
  SettingsStore->GetValueNames(names);
  EXPECT_TRUE(names.isEmpty());
}
