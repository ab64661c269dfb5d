// The SMPTE time code the player sends out beside a medium: from the current position to the
// end, one channel at 44.1 kHz, the frame rate nearest the video's.
#include "audio/timecode/LtcPlayer.h"
#include "player/MainForm.h"

void TMainForm::StartSmpteTimecode() {
  if (!FTimecodeGen) FTimecodeGen = std::make_unique<TLTCPlayer>();
  FTimecodeGen->TimecodePlayStop();
  LONGLONG position = 0, duration = 0;
  if (FSession.FMediaSeeking) {
    FSession.FMediaSeeking->GetCurrentPosition(&position);
    FSession.FMediaSeeking->GetDuration(&duration);
  }
  const std::int64_t at = std::max<LONGLONG>(0, position) / 10000000;
  const int remaining = int(std::max<std::int64_t>(0, (duration - position) / 10000000)) + 1;
  const QString start =
      QStringLiteral("%1:%2:%3").arg(at / 3600 % 24, 2, 10, QChar(u'0')).arg(at / 60 % 60, 2, 10, QChar(u'0')).arg(at % 60, 2, 10, QChar(u'0'));
  const double fps = FSession.FVideoCodecFPS;
  const TFlavor flavor = fps <= 24 ? fr24 : fps < 29 ? fr25 : fr30;
  FTimecodeGen->PlayTimeCodeGenerate(start, remaining, 10, 1, 16, 44100, flavor, 0.7);
}

void TMainForm::StopSmpteTimecode(bool KeepMenu) {
  if (FTimecodeGen) FTimecodeGen->TimecodePlayStop();
  if (!KeepMenu) FIsTimecodeGen = false;
}
