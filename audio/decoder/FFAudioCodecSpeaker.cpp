// The audio decoder's speaker settings per codec family, and output-mode switching.
#include <chrono>
#include <cmath>
#include <thread>
#include "audio/decoder/FFAudioCodec.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/dshow/Interfaces.h"

namespace {
// Keeps the mixer and output settings in the option store under a key prefix per codec family, and
// switches the output mode while the graph runs. LoadSpeaker and SaveSpeaker both derive the
// prefix from FcodecId, so a setting returns to the family it was read for. SetOutMode changes the
// mode under FDecLock and leaves the new format to the next output buffer, except for mode 17,
// which may need the output pin reconnected.
QString speakerPrefix(std::uint32_t codecId) {
  // An id with bit 0x800000 set shares its settings with the plain id.
  const std::uint32_t c = codecId & ~0x800000u;
  // DecodeBitstream can change FcodecId among these four in mid-stream; the shared prefix keeps
  // the same settings in force.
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
  // Levels are stored as whole percent: 70 becomes 0.7.
  m.Fclev = float(s.Integer(p + QStringLiteral("clev"), 100)) / 100;
  m.Fslev = float(s.Integer(p + QStringLiteral("slev"), 100)) / 100;
  m.Flfelev = float(s.Integer(p + QStringLiteral("lfelev"), 100)) / 100;
  // Equal values tell OutputBuffer that no mode change is pending.
  FOldOutMode = FSetOutMode = FOutMode;
  FLoaded = true;
}

void TFFAudioCodec::SaveSpeaker() {
  // Without a successful load the members hold defaults, which would overwrite the stored
  // settings.
  if (!FLoaded || FTempConfig) return;
  TOptionAreaKey s;
  if (!s.Open(true)) return;
  const QString p = speakerPrefix(FcodecId);
  const TMixer& m = FPcmMixer;
  // FOutMode may have fallen back in OutputBuffer when downstream refused the type, so the
  // requested mode is saved instead.
  s.WriteInteger(p + QStringLiteral("OutMode"), FSetOutMode);
  s.WriteBool(p + QStringLiteral("AutoGainCtl"), m.Fauto_gain);
  s.WriteBool(p + QStringLiteral("MatrixNorm"), m.Fmatrix_normal);
  s.WriteBool(p + QStringLiteral("Boost"), m.FBoost);
  s.WriteBool(p + QStringLiteral("ExpStereo"), m.Fexpand_stereo);
  s.WriteBool(p + QStringLiteral("VoiceCtrl"), m.Fvoice_control);
  // Rounding keeps a float just under 70 from being saved as 69.
  s.WriteInteger(p + QStringLiteral("clev"), std::int32_t(std::lrint(m.Fclev * 100)));
  s.WriteInteger(p + QStringLiteral("slev"), std::int32_t(std::lrint(m.Fslev * 100)));
  s.WriteInteger(p + QStringLiteral("lfelev"), std::int32_t(std::lrint(m.Flfelev * 100)));
  // These keys have no prefix: one value serves all codec families.
  s.WriteInteger(QStringLiteral("ACResampleRate"), FACAudioResample);
  s.WriteInteger(QStringLiteral("ACResampleMode"), FACResampleMode);
  s.WriteBool(QStringLiteral("ACResampleUseLimit"), FACResampleUseLimit);
  s.WriteInteger(QStringLiteral("ACResampleLimit"), FACResampleLimit);
  s.WriteInteger(QStringLiteral("AudioOutputBits"), FOutputBits);
}

void TFFAudioCodec::SetOutMode(int mode) {
  if (IsStopped()) {
    // While stopped inside a graph, the call changes nothing.
    if (!GetFilterGraph()) FOutMode = FSetOutMode = mode;
    return;
  }
  {
    TBCAutoLock l(&FDecLock);
    FOutMode = FSetOutMode = mode;
    // No mode equals -1, so the next OutputBuffer call renegotiates even if the same mode was
    // chosen again.
    FOldOutMode = -1;
    FRemainLen = 0;
    FMemStream.clear();
  }
  if (mode != 17 || !PassesThrough()) return;
  // PCM cannot turn into a bitstream on a live connection: the output is connected anew.
  IFilterGraph* graph = GetFilterGraph();
  IPin* peer = FOutput->GetConnected();
  auto control = graph ? QueryAs<IMediaControl>(graph) : ComPtr<IMediaControl>();
  if (!control || !peer) return;
  FSwitched = true;
  OAFilterState state = State_Stopped;
  control->GetState(0, &state);
  if (state != State_Stopped) control->Stop();
  // Disconnecting drops the pin's own reference, and the peer is still needed for ConnectDirect.
  peer->AddRef();
  // Disconnect breaks one side only, so it is called for both pins.
  graph->Disconnect(peer);
  graph->Disconnect(FOutput);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (FAILED(graph->ConnectDirect(FOutput, peer, nullptr))) {
    // The renderer takes no bitstream: back to stereo on the old connection.
    FOutMode = FSetOutMode = 2;
    graph->ConnectDirect(FOutput, peer, nullptr);
  }
  peer->Release();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (state == State_Running) control->Run();
  FSwitched = false;
}
