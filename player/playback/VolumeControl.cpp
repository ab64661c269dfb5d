// Volume and the play-state tests, the media extension masks and the close command.
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/options/OptionVariables.h"
#include "player/MainForm.h"

namespace {
// Hundredths of a decibel, the renderer's scale: silent at 0, full from 0.99.
LONG volumeOf(double aPos) {
  if (aPos <= 0) return -10000;
  if (aPos >= 0.99) return 0;
  return LONG(std::nearbyint(std::log10(aPos) * 3000));
}
}  // namespace

void TMainForm::SetVolume(double aPos) {
  // While the decoder encodes AC-3 the volume becomes the amplification.
  if (TFFAudioCodec* codec = GetZuvAudioCodec(); codec && codec->EncodesAC3()) {
    AudioAmp = int(std::trunc(aPos * 1000));
    return;
  }
  // No system mixer exists here: "UseSysVolume" acts on the renderer too.
  if (MainBasicAudio) MainBasicAudio->put_Volume(volumeOf(aPos));
}

bool TMainForm::IsPlayPauseMedia() const {
  if (MediaOpening || !FMediaControl) return false;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s == State_Paused || s == State_Running;
}

bool TMainForm::IsPausedMedia() const {
  if (MediaOpening || !FMediaControl) return false;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s == State_Paused;
}

bool TMainForm::IsPausedStop() const {
  if (MediaOpening || !FMediaControl) return true;
  OAFilterState s = State_Stopped;
  FMediaControl->GetState(0, &s);
  return s != State_Running;
}

QString TMainForm::GetAllExt() const { return MediaExtensionMasks(); }

void TMainForm::CloseMenuClick() {
  StartIdleVideo(true, RestoreNormal, false);
  ReTryTimerTag = 1;
  MenuClickLog(QStringLiteral("CloseMenuClick"));
}
