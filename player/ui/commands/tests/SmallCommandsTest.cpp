// One-setting commands and the line-21 captions handed to the subtitle model.
#include "codecs/captions/CCDecoder.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/menus/MainMenuTree.h"
#include "subtitles/SmiAnalysis.h"

namespace {
// Drives the main window through menu clicks and posted messages, then checks what each command
// left in its global, in the settings store and in the last message shown. The fixture adds a
// helper that posts a caption as a window message and one that counts the entries over the class
// lists of the base model. The switches for messages and for captions are globals that outlive a
// test, so TearDown puts them back before the base class cleans up.
class SmallCommandsTest : public PlaybackTest {
 protected:
  void TearDown() override {
    VisibleMessage = true;
    CaptionCCToSub = 0;
    PlaybackTest::TearDown();
  }
  static void PostCaption(const char16_t* text, LPARAM time) {
    auto block = std::make_unique<TCaptionText>();
    block->text = text;
    // The address is taken before the block moves into the payload. Moving the unique_ptr leaves
    // the block where it is, so the pointer stays good for as long as the payload lives.
    const WPARAM w = reinterpret_cast<WPARAM>(block->text.c_str());
    PostMessageWithPayload(MainForm->Handle(), MsgCaptionText, w, time, MakeMessagePayload(std::move(block)));
    // The message is posted, not sent, so its handler runs only while the loop is pumped. Without
    // this the callers would count entries too early.
    PumpFor(100);
  }
  static int Entries() {
    TSmiAnalysis* m = MainForm->GetSmiAnalysis(-1, false);
    int n = 0;
    for (const TCaptionClassList& c : m->FClassList) n += c.SmiList->GetCount();
    return n;
  }
};
}  // namespace

// Turning the messages off still shows that they go off; turning them on shows it too.
TEST_F(SmallCommandsTest, TheMessageSwitchShowsBothStates) {
  VisibleMessage = true;
  MainForm->ReceivedCalls.clear();
  MainForm->MenuItem(QStringLiteral("MsgShowMenu"))->Click();
  EXPECT_FALSE(VisibleMessage);
  EXPECT_EQ(LastMessage(), QStringLiteral("상태 메시지 보기 Off"));
  MainForm->MenuItem(QStringLiteral("MsgShowMenu"))->Click();
  EXPECT_TRUE(VisibleMessage);
  EXPECT_EQ(LastMessage(), QStringLiteral("상태 메시지 보기 On"));
}

TEST_F(SmallCommandsTest, ClosedCaptionsReachTheModelOnlyWhenAsked) {
  CaptionCCToSub = 0;
  PostCaption(u"ignored", 1000);
  EXPECT_EQ(Entries(), 0);
  CaptionCCToSub = 1;
  PostCaption(u"HELLO\rWORLD", 1000);
  PostCaption(u"AGAIN", 4000);
  ASSERT_GE(Entries(), 1);
  TSmiAnalysis* m = MainForm->GetSmiAnalysis(-1, false);
  QStringList texts;
  for (const TCaptionClassList& c : m->FClassList)
    for (int k = 0; k < c.SmiList->GetCount(); ++k) texts << c.SmiList->Get(k);
  EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("HELLO"))) << texts.join(u'|').toStdString();
}

TEST_F(SmallCommandsTest, TheWirelessScreenTypeIsStoredAndMarked) {
  MainForm->MenuItem(QStringLiteral("WidiClone"))->Click();
  EXPECT_EQ(WidiScreenType, 1);
  EXPECT_EQ(Stored("WidiScreenType"), 1);
  EXPECT_TRUE(MainForm->MenuItem(QStringLiteral("WidiClone"))->Checked);
  EXPECT_FALSE(MainForm->MenuItem(QStringLiteral("WidiExtended"))->Checked);
}

TEST_F(SmallCommandsTest, RoleItemsSwitchTheirValueStoreItAndSaySo) {
  // The starting value is read rather than assumed, and the second click brings it back.
  const bool advanced = MainForm->FAdvancedMenu;
  TMenuItem* item = MainForm->MenuItem(QStringLiteral("AdvancedMenu"));
  item->Click();
  EXPECT_EQ(MainForm->FAdvancedMenu, !advanced);
  EXPECT_EQ(StoredBool("AdvancedMenu"), !advanced);
  EXPECT_EQ(LastMessage(), item->Caption);
  item->Click();
  EXPECT_EQ(MainForm->FAdvancedMenu, advanced);
  MainForm->MenuItem(QStringLiteral("Caption2TTSMenu"))->Click();
  EXPECT_TRUE(TTSUsingSubtitle);
  EXPECT_EQ(LastMessage(), QStringLiteral("자막 읽어 주기 켬"));
  MainForm->MenuItem(QStringLiteral("Caption2TTSMenu"))->Click();
  EXPECT_FALSE(TTSUsingSubtitle);
  EXPECT_EQ(LastMessage(), QStringLiteral("자막 읽어 주기 끔"));
}
