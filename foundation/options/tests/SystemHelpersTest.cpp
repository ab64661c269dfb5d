#include "foundation/options/OptionHelpers.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/options/tests/OptionTestSupport.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/Registry.h"

namespace {

const QString kPolicies = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");

class TFakeHost : public TUacWatchHost {
 public:
  bool MediaStillRunning() override { return running; }
  void ReLoadMovie(bool FastMode) override { calls << QStringLiteral("reload %1").arg(FastMode); }
  void Wait(int milliseconds) override {
    EXPECT_TRUE(UacConsentWatchActive);
    calls << QStringLiteral("wait %1").arg(milliseconds);
  }
  bool running = true;
  QStringList calls;
};

class UacWatchTest : public OptionTest {
 protected:
  void Policies(int lua, int consent) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kPolicies, true));
    if (lua >= 0) reg.WriteInteger(QStringLiteral("EnableLUA"), lua);
    if (consent >= 0) reg.WriteInteger(QStringLiteral("ConsentPromptBehaviorAdmin"), consent);
    reg.CloseKey();
  }
  TFakeHost host;
};

TEST_F(UacWatchTest, NoPolicyKeyMeansNoWatch) {
  WatchUacConsentAndReload(host);
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_FALSE(UacConsentWatchActive);
}

TEST_F(UacWatchTest, ReloadsOnceThePromptIsGone) {
  Policies(1, 5);
  WatchUacConsentAndReload(host);
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("wait 1000"), QStringLiteral("wait 1000"), QStringLiteral("reload 0")}));
  EXPECT_FALSE(UacConsentWatchActive);
}

TEST_F(UacWatchTest, StoppedMediaOrPromptsOffEndTheWatch) {
  Policies(1, 0);
  WatchUacConsentAndReload(host);
  EXPECT_TRUE(host.calls.isEmpty());
  Policies(1, 2);
  host.running = false;
  WatchUacConsentAndReload(host);
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("wait 1000")});
}

TEST_F(UacWatchTest, MissingValueRaisesToTheCaller) {
  Policies(1, -1);
  EXPECT_THROW(WatchUacConsentAndReload(host), ERegistryException);
  EXPECT_TRUE(host.calls.isEmpty());
}

}  // namespace

namespace {

TEST(SystemHelpersTest, ProcessAllMessagesHandlesWhatWaits) {
  static int handled = 0;
  handled = 0;
  HWND window = CreateMessageWindow([](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_USER + 5) ++handled;
    return DefWindowProc(hwnd, msg, w, l);
  });
  PostMessage(window, WM_USER + 5, 0, 0);
  PostMessage(window, WM_USER + 5, 0, 0);
  ProcessAllMessages();
  EXPECT_EQ(handled, 2);
  DestroyWindow(window);
}

TEST(SystemHelpersTest, WindowsMediaRepairAsksFirstThenConfirms) {
  QStringList boxes;
  int answer = IDNO;
  auto previous = SetMessageBoxHandler([&](HWND, const QString& text, const QString&, UINT type) {
    boxes << QStringLiteral("%1 %2").arg(text).arg(type);
    return answer;
  });
  ReRegisterWindowsMediaDlls();
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].endsWith(QString::number(MB_YESNO | MB_ICONWARNING)));
  answer = IDYES;
  boxes.clear();
  SetInternalMessageProc([](const QString& key) { return key; });
  ReRegisterWindowsMediaDlls();  // modules that are not there are skipped
  SetInternalMessageProc(nullptr);
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("QueryFixWMMediaDLL %1").arg(MB_YESNO | MB_ICONWARNING),
                                QStringLiteral("FixedWMMediaDLL %1").arg(MB_OK)}));
  SetMessageBoxHandler(previous);
}

}  // namespace
