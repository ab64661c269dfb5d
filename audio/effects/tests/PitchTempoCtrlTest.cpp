// The newer speed engine: unity is an exact delay of the cross-fade shift, speeds change the
// length by their ratio, multichannel frames keep their channels, a speed change keeps the
// samples still waiting.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>
#include "audio/effects/PitchTempoCtrl.h"

namespace {
// Runs the signal through in calls of `call` samples; everything produced, in order.
std::vector<std::int16_t> stretch(TPitchSpeedCtrl& ctrl, const std::vector<std::int16_t>& in, double speed, int rate,
                                  int channels, int call) {
  std::vector<std::int16_t> out, buf;
  for (std::size_t at = 0; at < in.size(); at += std::size_t(call)) {
    const int n = int(std::min<std::size_t>(std::size_t(call), in.size() - at));
    buf.assign(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at) + n);
    buf.resize(std::size_t(n) * 12);
    const int got = ctrl.snd_stretch_scale(buf.data(), buf.data(), int(buf.size()), 1.0, speed, rate, channels, n);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  return out;
}
}  // namespace

TEST(PitchTempoCtrl, UnityIsAnExactDelayOfTheShift) {
  for (auto [rate, shift] : {std::pair{44100, 1235}, std::pair{22050, 882}, std::pair{11025, 706}, std::pair{8000, 529}}) {
    TPitchSpeedCtrl ctrl;
    std::vector<std::int16_t> in(40000);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::int16_t((i * 7919) % 30000 - 15000);
    const std::vector<std::int16_t> out = stretch(ctrl, in, 1.0, rate, 2, 4096);
    ASSERT_GT(out.size(), in.size() / 2);
    std::size_t compared = 0;
    // The ring is read the shift behind where it is written.
    for (std::size_t i = std::size_t(2 * shift); i < out.size(); ++i, ++compared)
      ASSERT_EQ(out[i], in[i - std::size_t(2 * shift)]) << rate << " at " << i;
    EXPECT_GT(compared, 20000u);
  }
}

TEST(PitchTempoCtrl, SpeedsChangeTheLength) {
  for (double speed : {2.0, 1.5, 0.5}) {
    TPitchSpeedCtrl ctrl;
    std::vector<std::int16_t> in(44100 * 2 * 4);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::int16_t(8000 * std::sin(double(i / 2) * 0.0627));
    const std::vector<std::int16_t> out = stretch(ctrl, in, speed, 44100, 2, 4096);
    EXPECT_NEAR(double(out.size()) / double(in.size()), 1 / speed, 0.02 / speed) << speed;
  }
}

// 5.1 at speed 1.5: each channel's constant level comes out on the same channel (all raised
// alike by the ring's mixing: 28333 / (32768 - 12055) of the input at a steady level).
TEST(PitchTempoCtrl, SurroundChannelsKeepTheirLevels) {
  TPitchSpeedCtrl ctrl;
  const std::int16_t levels[6] = {1000, -2000, 3000, -4000, 5000, -6000};
  std::vector<std::int16_t> in(48000 * 6);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = levels[i % 6];
  // Calls of an odd number of frames' worth of samples: whole frames only are taken.
  const std::vector<std::int16_t> out = stretch(ctrl, in, 1.5, 48000, 6, 6 * 1001);
  ASSERT_GT(out.size(), 6u * 20000);
  const double gain = 28333.0 / (32768 - 12055);
  for (std::size_t i = out.size() / 2; i < out.size(); ++i) ASSERT_NEAR(out[i], levels[i % 6] * gain, 8) << i;
}

TEST(PitchTempoCtrl, BadArgumentsProduceNothing) {
  TPitchSpeedCtrl ctrl;
  std::vector<std::int16_t> buf(1000, 5);
  EXPECT_EQ(ctrl.snd_pitch_speed(buf.data(), 2, 1000, 1.0, 0.0, 1235, buf.data(), 1000, 1), 0);
  EXPECT_EQ(ctrl.snd_pitch_speed(buf.data(), 2, 1000, -1.0, 1.0, 1235, buf.data(), 1000, 1), 0);
  EXPECT_EQ(ctrl.snd_pitch_speed(buf.data(), 11, 1000, 1.0, 1.0, 1235, buf.data(), 1000, 1), 0);
  // The capacity is never passed.
  std::vector<std::int16_t> big(200000, 7);
  const int got = ctrl.snd_pitch_speed(big.data(), 2, 100000, 1.0, 0.25, 1235, big.data(), 120000, 1);
  EXPECT_LE(got, 120000);
}
