// The audio decoder's speaker settings per codec family, and output-mode switching.
#include <cmath>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/settings/OptionAreaKey.h"

namespace {
QString speakerPrefix(std::uint32_t codecId) {
  const std::uint32_t c = codecId & ~0x800000u;
  if (c == kAudioIdAC3 || c == kAudioIdMLP || c == kAudioIdEAC3 || c == kAudioIdTrueHD) return QStringLiteral("CodecAC3");
  if (c == kAudioIdDTS) return QStringLiteral("CodecDTS");
  return QStringLiteral("CodecMPEG");
}
}  // namespace

void TFFAudioCodec::LoadSpeaker() {
  TOptionAreaKey s;
  if (!s.Open()) return;
  const QString p = speakerPrefix(FcodecId);
  TMixer& m = FPcmMixer;
  FOutMode = s.Integer(p + QStringLiteral("OutMode"), 2);
  m.Fauto_gain = s.Bool(p + QStringLiteral("AutoGainCtl"), true);
  m.Fmatrix_normal = s.Bool(p + QStringLiteral("MatrixNorm"), false);
  m.SetBoost(s.Bool(p + QStringLiteral("Boost"), false));
  m.Fexpand_stereo = s.Bool(p + QStringLiteral("ExpStereo"), true);
  m.Fvoice_control = s.Bool(p + QStringLiteral("VoiceCtrl"), true);
  m.Fclev = float(s.Integer(p + QStringLiteral("clev"), 100)) / 100;
  m.Fslev = float(s.Integer(p + QStringLiteral("slev"), 100)) / 100;
  m.Flfelev = float(s.Integer(p + QStringLiteral("lfelev"), 100)) / 100;
  FOldOutMode = FSetOutMode = FOutMode;
  FLoaded = true;
}

void TFFAudioCodec::SaveSpeaker() {
  if (!FLoaded || FTempConfig) return;
  TOptionAreaKey s;
  if (!s.Open(true)) return;
  const QString p = speakerPrefix(FcodecId);
  const TMixer& m = FPcmMixer;
  s.WriteInteger(p + QStringLiteral("OutMode"), FSetOutMode);
  s.WriteBool(p + QStringLiteral("AutoGainCtl"), m.Fauto_gain);
  s.WriteBool(p + QStringLiteral("MatrixNorm"), m.Fmatrix_normal);
  s.WriteBool(p + QStringLiteral("Boost"), m.FBoost);
  s.WriteBool(p + QStringLiteral("ExpStereo"), m.Fexpand_stereo);
  s.WriteBool(p + QStringLiteral("VoiceCtrl"), m.Fvoice_control);
  s.WriteInteger(p + QStringLiteral("clev"), std::int32_t(std::lrint(m.Fclev * 100)));
  s.WriteInteger(p + QStringLiteral("slev"), std::int32_t(std::lrint(m.Fslev * 100)));
  s.WriteInteger(p + QStringLiteral("lfelev"), std::int32_t(std::lrint(m.Flfelev * 100)));
  s.WriteInteger(QStringLiteral("ACResampleRate"), FACAudioResample);
  s.WriteInteger(QStringLiteral("ACResampleMode"), FACResampleMode);
  s.WriteBool(QStringLiteral("ACResampleUseLimit"), FACResampleUseLimit);
  s.WriteInteger(QStringLiteral("ACResampleLimit"), FACResampleLimit);
  s.WriteInteger(QStringLiteral("AudioOutputBits"), FOutputBits);
}

// Mode 17 (S/PDIF pass-through) needs the bitstream output, which this program does not have
// yet: it is taken as stereo.
void TFFAudioCodec::SetOutMode(int mode) {
  if (mode == 17) mode = 2;
  if (IsStopped()) {
    if (!GetFilterGraph()) FOutMode = FSetOutMode = mode;
    return;
  }
  TBCAutoLock l(&FDecLock);
  FOutMode = FSetOutMode = mode;
  FOldOutMode = -1;
  FRemainLen = 0;
  FMemStream.clear();
}
