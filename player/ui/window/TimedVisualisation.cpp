// The visualisation that changes by itself: every effect in turn or the user's list of effects
// and presets, picked at random, upward or downward, after a fixed or a random time.
#include <random>
#include "audio/transform/AudioTransform.h"
#include "audio/visual/VisualizerManager.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

namespace {

int NextInterval(std::mt19937& random) {
  return VisTimeMode != 0 ? VisTimeVal : std::uniform_int_distribution<int>(30, 89)(random);
}

}  // namespace

void TMainForm::TimedVisualisationStep() {
  if (!FSession.FVisMag || !FSession.FMediaAudioTrans || VisUseMode == 0) return;
  static std::mt19937 random{std::random_device{}()};
  const std::uint32_t now = Tick();
  // The effect the visualisation started with plays its first interval in full.
  if (FVisChangeTick == 0) {
    FVisChangeTick = now ? now : 1;
    FVisChangeInterval = NextInterval(random);
    return;
  }
  if (now - FVisChangeTick < std::uint32_t(FVisChangeInterval) * 1000u) return;
  if (VisUseMode == 1) {
    if (VisSelMode == 0) FSession.FVisMag->RandomEffect();
    else FSession.FVisMag->PrevNextEffect(VisSelMode == 1);
  } else if (VisUseMode == 2 && !AutoVisList.empty()) {
    const int n = int(AutoVisList.size());
    int& i = AutoVisListIndex;
    if (VisSelMode == 0) i = std::uniform_int_distribution<int>(0, n - 1)(random);
    else i += VisSelMode == 1 ? 1 : -1;
    if (i >= n) i = 0;
    if (i < 0) i = n - 1;
    const std::int32_t entry = AutoVisList[std::size_t(i)];
    FSession.FVisMag->SetCurrentIndex(entry >> 16);
    FSession.FVisMag->SetCurrentSubIndex(entry & 0xFFFF);
  }
  FVisChangeInterval = NextInterval(random);
  FVisChangeTick = now ? now : 1;
}
