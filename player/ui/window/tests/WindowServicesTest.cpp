// The balance curve, the web-address history and the pan-and-scan steps on a playing video.
#include "foundation/options/OptionKeys.h"
#include "player/playback/tests/PlaybackTestSupport.h"

TEST(Balance, PositionsToHundredthsOfADecibel) {
  const std::pair<double, LONG> cases[] = {{0.5, 0}, {1.0, 10000}, {0.0, -10000}, {0.75, 477}, {0.25, -477}};
  for (auto [p, b] : cases) EXPECT_EQ(BalanceFromPosition(p), b) << p;
}

namespace {

class WindowServicesTest : public PlaybackTest {
 protected:
  static QStringList History() {
    QStringList names;
    TStoreKeyBlock key(IdentityKeyPath() + QStringLiteral("\\URLHistroy"), false);
    if (key.Open()) SettingsStore->GetValueNames(names);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
      return SettingsStore->ReadString(a).toInt() < SettingsStore->ReadString(b).toInt();
    });
    return names;
  }
};

}  // namespace

// At most 21 addresses stay, the newest first; a known one moves to the front; only web
// addresses count, and never with their password.
TEST_F(WindowServicesTest, TheWebAddressHistory) {
  for (int i = 0; i < 25; ++i) MainForm->AddURLHistroy(QStringLiteral("http://example.com/%1").arg(i));
  MainForm->AddURLHistroy(QStringLiteral("https://example.com/new"));
  QStringList names = History();
  ASSERT_EQ(names.size(), 21);
  EXPECT_EQ(names.front(), QStringLiteral("https://example.com/new"));
  EXPECT_EQ(names[1], QStringLiteral("http://example.com/24"));
  EXPECT_EQ(names.back(), QStringLiteral("http://example.com/5"));
  MainForm->AddURLHistroy(QStringLiteral("http://example.com/10"));
  names = History();
  EXPECT_EQ(names.size(), 20);  // the first 20 kept, the known one moved out of them
  EXPECT_EQ(names.front(), QStringLiteral("http://example.com/10"));
  EXPECT_EQ(names.count(QStringLiteral("http://example.com/10")), 1);
  MainForm->AddURLHistroy(QStringLiteral("ftp://example.com/a"));
  MainForm->AddURLHistroy(QStringLiteral("/home/me/a.mp4"));
  MainForm->AddURLHistroy(QStringLiteral("http://me:secret@example.com/b"));
  names = History();
  EXPECT_EQ(names.front(), QStringLiteral("http://example.com/b"));
  EXPECT_FALSE(names.join(u' ').contains(QStringLiteral("ftp")));
}

// Ten shrink steps leave the video 80 % wide and high, centred; the restore item takes the
// offsets back.
TEST_F(WindowServicesTest, PanAndScanStepsShrinkAndRestore) {
  Play({Fixture("h264-aac.mp4")});
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  for (int i = 0; i < 10; ++i) MainForm->CommandMessage(87, 0, false);
  EXPECT_EQ(MainForm->FPanDw, -20);
  EXPECT_EQ(MainForm->FPanDh, -20);
  EXPECT_EQ(MainForm->FPanDx, 10);
  EXPECT_EQ(MainForm->FPanDy, 10);
  MainForm->CommandMessage(86, 0, false);
  EXPECT_EQ(MainForm->FPanDw, 0);
  EXPECT_EQ(MainForm->FPanDx, 0);
}
