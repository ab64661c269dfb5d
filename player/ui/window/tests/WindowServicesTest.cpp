// The balance curve, the web-address history and the pan-and-scan steps on a playing video.
#include "foundation/options/OptionKeys.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"
#include "player/ui/window/AutoPanScan.h"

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

// The zoom takes the share of the bands the picture leaves on the screen, only beyond the ratio.
TEST(AutoPanScan, TheZoomTakesTheShareOfTheBandsBeyondTheRatio) {
  const double wide = 2.35, tv = 4.0 / 3, screen = 16.0 / 9;
  struct Case {
    double picture, screen;
    TAutoPanScan rule;
    std::array<int, 4> offsets;
  } cases[] = {
      {wide, screen, {}, {-11, -11, 23, 23}},                    // 70 % of the bands above and below
      {wide, screen, {4.0 / 3, false, 100, 0}, {-16, -16, 32, 32}},  // all of them: the screen filled
      {wide, screen, {4.0 / 3, false, 100, 100}, {-16, -32, 32, 32}},  // the bottom edge kept
      {tv, screen, {}, {0, 0, 0, 0}},                             // not wider than 4:3
      {tv, screen, {1.5, true, 100, 0}, {-17, -17, 33, 33}},      // narrower than 3:2, bands at the sides
      {wide, screen, {4.0 / 3, true, 70, 0}, {0, 0, 0, 0}},       // wider, but the rule is "narrower"
      {0, screen, {}, {0, 0, 0, 0}},
      {wide, 0, {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoPanScanOffsets(c.picture, c.screen, c.rule), c.offsets) << c.picture;
}
