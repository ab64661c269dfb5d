// Volume and the play-state tests, the media extension masks and the close command.
#include <algorithm>
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionVariables.h"
#include "platform/audio/AudioMixer.h"
#include "player/MainForm.h"
#include "sources/engines/quicktime/QTMediaSource.h"

namespace {
// Hundredths of a decibel, the renderer's scale: silent at 0, full from 0.99.
LONG volumeOf(double aPos) {
  if (aPos <= 0) return -10000;
  if (aPos >= 0.99) return 0;
  return LONG(std::nearbyint(std::log10(aPos) * 3000));
}
}  // namespace

void TMainForm::SetVolumeLevel(int level) {
  VolumeLevel = std::clamp(level, 0, 100);
  SetVolume(VolumeLevel / 100.0);
}

void TMainForm::SetVolume(double aPos) {
  // Analogue TV sound comes in through a line of the sound card.
  if (!FSession.FTuningSpace && FSession.FTuner && FSession.FWDMAudioIndex > 0)
    AudioMixer().SetConnectionVolume(FSession.FWDMAudioIndex - 1, int(std::nearbyint(std::clamp(aPos, 0.0, 1.0) * 65535)), FSession.FWDMEnableAudioProcess);
  // While the decoder encodes AC-3 the volume becomes the amplification.
  if (TFFAudioCodec* codec = FSession.GetZuvAudioCodec(); codec && codec->EncodesAC3()) {
    AudioAmp = int(std::trunc(aPos * 1000));
    return UpdateSkinControlStates();
  }
  // QuickTime plays the sound itself, past the graph.
  if (FSession.CurrentQuickTimeSource) {
    FSession.CurrentQuickTimeSource->SetVolume(volumeOf(aPos));
    return UpdateSkinControlStates();
  }
  if (!FSession.MainBasicAudio) return UpdateSkinControlStates();
  if (UseSysVolume) {
    // The renderer plays at full level and the speakers take the volume.
    FSession.MainBasicAudio->put_Volume(0);
    AudioMixer().SetLineVolume(TMixerLine::Master, int(std::nearbyint(std::clamp(aPos, 0.0, 1.0) * 65535)));
  } else {
    FSession.MainBasicAudio->put_Volume(volumeOf(aPos));
  }
  UpdateSkinControlStates();
}

QString TMainForm::GetAllExt() const { return MediaExtensionMasks(); }

void TMainForm::CloseMenuClick() {
  StartIdleVideo(true, RestoreNormal, false);
  ReTryTimerTag = 1;
  MenuClickLog(QStringLiteral("CloseMenuClick"));
}
