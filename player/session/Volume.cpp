// The volume: the one level (VolumeLevel, 0..100) and the targets it goes to (the TV sound's line
// of the sound card, the decoder's amplification while it encodes AC-3, QuickTime's own sound, the
// renderer or the speakers), and the window shows it; the levels as the settings keep them.
#include <algorithm>
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "platform/audio/AudioMixer.h"
#include "player/session/PlaybackSession.h"
#include "sources/engines/quicktime/QTMediaSource.h"

namespace {
// Hundredths of a decibel, the renderer's scale: silent at 0, full from 0.99.
LONG volumeOf(double aPos) {
  if (aPos <= 0) return -10000;
  if (aPos >= 0.99) return 0;
  return LONG(std::nearbyint(std::log10(aPos) * 3000));
}
}  // namespace

void TPlaybackSession::SetVolumeLevel(int level) {
  VolumeLevel = std::clamp(level, 0, 100);
  SetVolume(VolumeLevel / 100.0);
}

void TPlaybackSession::WriteSoundLevels(int oldVolume, int balance) const {
  SettingsStore->WriteInteger(QStringLiteral("VolumeLevel"), VolumeLevel);
  SettingsStore->WriteInteger(QStringLiteral("OldVolumeLevel"), oldVolume);
  SettingsStore->WriteInteger(QStringLiteral("AudioBalance"), balance);
}

void TPlaybackSession::SetVolume(double aPos) {
  auto volumeShown = [this] {
    if (FView) FView->VolumeChanged();
  };
  // Analogue TV sound comes in through a line of the sound card.
  if (!FTuningSpace && FTuner && FWDMAudioIndex > 0)
    AudioMixer().SetConnectionVolume(FWDMAudioIndex - 1, int(std::nearbyint(std::clamp(aPos, 0.0, 1.0) * 65535)), FWDMEnableAudioProcess);
  // While the decoder encodes AC-3 the volume becomes the amplification.
  if (TFFAudioCodec* codec = GetZuvAudioCodec(); codec && codec->EncodesAC3()) {
    AudioAmp = int(std::trunc(aPos * 1000));
    return volumeShown();
  }
  // QuickTime plays the sound itself, past the graph.
  if (CurrentQuickTimeSource) {
    CurrentQuickTimeSource->SetVolume(volumeOf(aPos));
    return volumeShown();
  }
  if (!MainBasicAudio) return volumeShown();
  if (UseSysVolume) {
    // The renderer plays at full level and the speakers take the volume.
    MainBasicAudio->put_Volume(0);
    AudioMixer().SetLineVolume(TMixerLine::Master, int(std::nearbyint(std::clamp(aPos, 0.0, 1.0) * 65535)));
  } else {
    MainBasicAudio->put_Volume(volumeOf(aPos));
  }
  volumeShown();
}
