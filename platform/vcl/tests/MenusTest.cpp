/*
 * Checks how shortcut values and their text convert into each other, and how popup menus run,
 * click, clone and search their items. The popup test installs a recording presenter in place of a
 * real menu loop and removes it at the end.
 */
#include <gtest/gtest.h>
#include "platform/vcl/Menus.h"
#include "platform/win32/VirtualKeys.h"

TEST(ShortCutText, DelphiTextsBothWays) {
  const struct {
    TShortCut key;
    const char* text;
  } cases[] = {
      {scCtrl | 'O', "Ctrl+O"},          {scShift | VK_DELETE, "Shift+Del"},
      {scCtrl | scAlt | VK_RETURN, "Ctrl+Alt+Enter"}, {VK_ADD, "Num +"},
      {scAlt | VK_NEXT, "Alt+PgDn"},     {VK_OEM_3, "`"},
      {scCtrl | VK_OEM_4, "Ctrl+["},     {VK_OEM_COMMA, ","},
      {VK_OEM_PERIOD, "."},              {VK_OEM_2, "/"},
      {VK_NUMPAD0 + 5, "Num 5"},         {scShift | VK_DIVIDE, "Shift+Num /"},
      {VK_F1 + 11, "F12"},               {VK_SPACE, "Space"},
      {VK_BACK, "BkSp"},                 {scShift | scCtrl | 'G', "Shift+Ctrl+G"},
  };
  // Each row runs both ways, so its text must be the one spelling ShortCutToText produces, with
  // Shift before Ctrl before Alt.
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.key), QString::fromLatin1(c.text));
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.key) << c.text;
  }
}

TEST(ShortCutText, ReadsOtherOrdersAndSpellings) {
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Shift+Enter")), scCtrl | scShift | VK_RETURN);
  EXPECT_EQ(TextToShortCut(QStringLiteral("^Q")), scCtrl | 'Q');
  EXPECT_EQ(TextToShortCut(QStringLiteral("ctrl+devide")), scCtrl | VK_DIVIDE);
  EXPECT_EQ(TextToShortCut(QStringLiteral("Num Del")), VK_DECIMAL);
  // A modifier without a key, or an unknown modifier, gives 0 and not a partial value.
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+")), 0);
  EXPECT_EQ(TextToShortCut(QStringLiteral("Hyper+X")), 0);
  EXPECT_EQ(ShortCutToText(0x07), QString());
}

TEST(ShortCutText, EveryNamedKeyRoundTrips) {
  for (unsigned key = 0x08; key <= 0xFF; ++key)
    for (TShortCut shift : {TShortCut(0), scShift, scCtrl, TShortCut(scCtrl | scAlt), TShortCut(scShift | scCtrl | scAlt)}) {
      const QString text = ShortCutToText(TShortCut(key | shift));
      // Codes without a name give empty text and are passed over. Two codes sharing one text would
      // fail here, because the text can be read back as only one of them.
      if (!text.isEmpty()) EXPECT_EQ(TextToShortCut(text), TShortCut(key | shift)) << text.toStdString();
    }
}

namespace {
class TRecorder : public IMenuPresenter {
 public:
  TMenuItem* Run(TPopupMenu& menu, QPoint at) override {
    loopActive = MenuLoopActive;
    shown = menu.Items.Count();
    where = at;
    return choose ? menu.Items.Items(0) : nullptr;
  }
  bool choose = true, loopActive = false;
  int shown = -1;
  QPoint where;
};
}  // namespace

TEST(Menus, PopupClicksTheChosenItemAfterTheLoop) {
  TRecorder rec;
  SetMenuPresenter(&rec);
  TPopupMenu menu;
  int clicks = 0, popups = 0;
  bool activeAtClick = true;
  menu.OnPopup = [&] { ++popups; };
  TMenuItem* item = menu.Items.Add(std::make_unique<TMenuItem>(QStringLiteral("A"), QStringLiteral("a"), 7));
  item->AutoCheck = true;
  item->OnClick = [&](TMenuItem* sender) {
    ++clicks;
    activeAtClick = MenuLoopActive;
    EXPECT_EQ(sender->Tag, 7);
  };
  menu.Popup(QPoint(3, 4));
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(rec.loopActive);
  EXPECT_EQ(rec.where, QPoint(3, 4));
  EXPECT_EQ(clicks, 1);
  // The click comes after Run has returned, when the loop flag is down again.
  EXPECT_FALSE(activeAtClick);
  EXPECT_TRUE(item->Checked) << "auto-check items flip when clicked";
  item->Enabled = false;
  // The recorder still returns the disabled item, so refusing it is up to Popup.
  menu.Popup(QPoint());
  EXPECT_EQ(clicks, 1) << "a disabled item is not run";
  // The presenter is a pointer to a local, so it must be cleared before rec goes away.
  SetMenuPresenter(nullptr);
}

TEST(Menus, CloneCopiesTheTreeAndFindIgnoresCase) {
  TMenuItem source;
  TMenuItem* sub = source.Add(std::make_unique<TMenuItem>(QStringLiteral("Sub"), QStringLiteral("s"), 3, 'S'));
  sub->Visible = false;
  sub->RadioItem = true;
  sub->GroupIndex = 2;
  // The second argument "-" makes this item a line. The first is what Find matches below, one
  // level down and in another case.
  sub->Add(std::make_unique<TMenuItem>(QStringLiteral("Deep"), QStringLiteral("-")));
  TMenuItem target;
  CloneMenuItems(source, target);
  ASSERT_EQ(target.Count(), 1);
  const TMenuItem* copy = target.Items(0);
  EXPECT_EQ(copy->Tag, 3);
  EXPECT_FALSE(copy->Visible);
  EXPECT_TRUE(copy->RadioItem);
  EXPECT_EQ(copy->GroupIndex, 2);
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_TRUE(copy->Items(0)->IsLine());
  EXPECT_EQ(source.Find(QStringLiteral("deep")), sub->Items(0));
}
