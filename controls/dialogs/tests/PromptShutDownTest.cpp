// The shutdown countdown: ten seconds down to zero, then the computer goes off and the program
// closes; cancelled, only the media stays closed; a second request while it counts closes the
// media again and nothing more.
#include "controls/dialogs/tests/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include "controls/dialogs/PromptShutDown.h"
#include "platform/shell/PowerOff.h"

namespace {

class PromptShutDownTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureDialogApplication(); }
  void SetUp() override {
    SetPowerOffHandler([this] {
      ++PowerOffs;
      return true;
    });
  }
  void TearDown() override {
    SetPowerOffHandler(nullptr);
    TPromptShutSystemForm::SetModalHandler(nullptr);
  }
  void Run() {
    ShutDownSystemWithPrompt(nullptr, [this] { Calls << QStringLiteral("close media"); }, [this] { Calls << QStringLiteral("close program"); });
  }
  int PowerOffs = 0;
  QStringList Calls;
};

TEST_F(PromptShutDownTest, TheCountdownReachesZeroThenTheComputerGoesOff) {
  QStringList shown;
  TPromptShutSystemForm::SetModalHandler([&](TPromptShutSystemForm& form) {
    shown << form.TntLabel1->text();
    for (int i = 0; i < 11 && form.Timer1.isActive(); ++i) {
      form.Timer1Timer();
      if (form.Timer1.isActive()) shown << form.TntLabel1->text();
    }
    return form.result();
  });
  Run();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"),
                                QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                                QStringLiteral("0")}));
  EXPECT_EQ(PowerOffs, 1);
  EXPECT_EQ(Calls, (QStringList{QStringLiteral("close media"), QStringLiteral("close program")}));
}

TEST_F(PromptShutDownTest, CancelLeavesOnlyTheMediaClosedAndASecondRequestOnlyClosesItAgain) {
  TPromptShutSystemForm::SetModalHandler([&](TPromptShutSystemForm& form) {
    // A second request while the countdown shows.
    Run();
    form.TntButton1->click();
    return 2;
  });
  Run();
  EXPECT_EQ(PowerOffs, 0);
  EXPECT_EQ(Calls, (QStringList{QStringLiteral("close media"), QStringLiteral("close media")}));
  EXPECT_TRUE(PromptShutSystemForm.isNull());
}

}  // namespace
