// The browser emulation value in the machine registry, by the installed browser's version, and
// the taskbar buttons' commands.
#include "foundation/options/OptionHelpers.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/Registry.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

// Writes browser versions and the feature key under HKEY_LOCAL_MACHINE; the two trees are deleted
// after a test so that its values do not reach the next one.
class ApplicationMessagesTest : public PlaybackTest {
 protected:
  void TearDown() override {
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Feature() lies below one of these two keys, depending on IsProgramFilesX86(), so both go.
    reg.DeleteKey(QStringLiteral("\\Software\\Microsoft\\Internet Explorer"));
    reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Wow6432Node"));
    PlaybackTest::TearDown();
  }
  static QString Feature() {
    return IsProgramFilesX86()
               ? QStringLiteral("\\SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION")
               : QStringLiteral("\\SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION");
  }
  // Puts exactly the given versions in place. An empty argument leaves its value absent, as both
  // are deleted first and nothing stays from an earlier call.
  static void Versions(const QString& svc, const QString& version) {
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The feature key lives below the browser's key: only the two values change.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Microsoft\\Internet Explorer"), true));
    reg.DeleteValue(QStringLiteral("svcVersion"));
    reg.DeleteValue(QStringLiteral("Version"));
    if (!svc.isEmpty()) reg.WriteString(QStringLiteral("svcVersion"), svc);
    if (!version.isEmpty()) reg.WriteString(QStringLiteral("Version"), version);
  }
  static void MakeFeatureKey() {
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(Feature(), true));
  }
};

}  // namespace

TEST_F(ApplicationMessagesTest, TheEmulationValueFollowsTheBrowserVersion) {
  // The two values disagree on purpose: 11000 further down shows that svcVersion is preferred, as
  // Version alone would give 9000.
  Versions(QStringLiteral("11.0.9600.19"), QStringLiteral("9.11"));
  EXPECT_EQ(TMainForm::SetZuvIeEmulationValue(), 1) << "no feature key: nothing is created";
  EXPECT_EQ(TMainForm::GetZuvIeEmulationValue(), 1);
  MakeFeatureKey();
  EXPECT_EQ(TMainForm::SetZuvIeEmulationValue(), 11000);
  EXPECT_EQ(TMainForm::GetZuvIeEmulationValue(), 11000);
  // With svcVersion gone the value comes from Version: 9.11.1 has the major number 9, hence 9000.
  Versions(QString(), QStringLiteral("9.11.1"));
  EXPECT_EQ(TMainForm::SetZuvIeEmulationValue(), 9000);
  // There is a point but no number before it. The call returns 2 and the 9000 stored by the step
  // before stays.
  Versions(QStringLiteral("beta.2"), QString());
  EXPECT_EQ(TMainForm::SetZuvIeEmulationValue(), 2) << "no error out of start-up";
  EXPECT_EQ(TMainForm::GetZuvIeEmulationValue(), 9000) << "nothing written";
  Versions(QStringLiteral("11"), QString());
  // The 7 is a marker: getting it back shows that the status is returned as it stood.
  IeEmulationStatus = 7;
  EXPECT_EQ(TMainForm::SetZuvIeEmulationValue(), 7) << "a version without a point writes nothing";
  // With the value deleted the reading is 0, unlike the 1 reported while the feature key did not
  // exist.
  TMainForm::DeleteZuvIeEmulationValue();
  EXPECT_EQ(TMainForm::GetZuvIeEmulationValue(), 0);
}

// The taskbar's thumbnail buttons arrive as commands with the high word 0x1800.
TEST_F(ApplicationMessagesTest, ThumbnailButtonsRunTheirItems) {
  Play({Fixture("h264-aac.mp4")});
  // Playback must have begun, or the wait for its end below would succeed at once.
  ASSERT_TRUE(WaitFor([&] { return Running(); }, 15000));
  // The low word holds the item's command number, 50002, which still fits in 16 bits.
  SendMessage(MainForm->Handle(), WM_COMMAND, WPARAM(0x1800 << 16 | 50002), 0);  // stop
  EXPECT_TRUE(WaitFor([&] { return !Running(); }, 3000));
}
