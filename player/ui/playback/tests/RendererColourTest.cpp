// The hardware colour menu reaches the renderer's processing amplifier, in the renderer's range.
#include "platform/dshow/ProcAmpInterfaces.h"
#include "platform/vcl/Menus.h"
#include "player/ui/playback/tests/PlaybackTestSupport.h"

namespace {

constexpr std::int64_t kSecond = 10000000;

VMR9ProcAmpControl procAmp() {
  VMR9ProcAmpControl c{};
  c.dwSize = sizeof c;
  if (MainForm->FSession.FVMRMixerControl9) MainForm->FSession.FVMRMixerControl9->GetProcAmpControl(0, &c);
  return c;
}

TEST_F(PlaybackTest, HardwareColourStepsReachTheRenderersProcessingAmplifier) {
  ASSERT_TRUE(OpenAndWait(Fixture("gop25.mp4"), 0, false, false));
  ASSERT_TRUE(WaitFor([] { return MainForm->FSession.GetMediaCurrentTime() > kSecond / 2; }, 5000));
  ASSERT_TRUE(MainForm->FSession.FVMRMixerControl9) << "the default renderer is the VMR-9";
  EXPECT_FLOAT_EQ(procAmp().Brightness, 0);
  for (int i = 0; i < 3; ++i) MainForm->MenuItem(QStringLiteral("N602"))->Click();  // darker, 30 a step
  // 660 of the record's 0..1500 is 44 % of the renderer's -100..100.
  EXPECT_NEAR(procAmp().Brightness, -100 + 200 * 660 / 1500.0, 1e-3);
  // More saturation, 200 a step: the first four stay in the neutral band, the fifth leaves it.
  for (int i = 0; i < 4; ++i) MainForm->MenuItem(QStringLiteral("N603"))->Click();
  EXPECT_FLOAT_EQ(procAmp().Saturation, 1);
  MainForm->MenuItem(QStringLiteral("N603"))->Click();
  EXPECT_NEAR(procAmp().Saturation, 10.0 / 3 * (11000 / 20000.0 - 0.2), 1e-3);
  EXPECT_FLOAT_EQ(procAmp().Contrast, 1);  // still in its neutral band: the renderer's default
  // Switching the control off gives back the renderer's own values.
  MainForm->MenuItem(QStringLiteral("N616"))->Click();
  EXPECT_FLOAT_EQ(procAmp().Brightness, 0);
  EXPECT_FLOAT_EQ(procAmp().Saturation, 1);
}

}  // namespace
