// The audio chain's host: the medium's transform and stream kind are the session's; every
// consumer of the sound is the view's, and a session without a view feeds none.
#include "foundation/options/OptionVariables.h"
#include "player/session/PlaybackSession.h"

TAudioChainHost& TPlaybackSession::Consumers() {
  // The do-nothing host's answers stand in for a view without consumers.
  static TAudioChainHost none;
  TAudioChainHost* consumers = FView ? FView->AudioConsumers() : nullptr;
  return consumers ? *consumers : none;
}

int TPlaybackSession::UseAudioCodecKind() { return ::UseAudioCodecKind; }
int TPlaybackSession::VisualCount() { return Consumers().VisualCount(); }
bool TPlaybackSession::IsAudioDSPUsing() { return Consumers().IsAudioDSPUsing(); }
int TPlaybackSession::ModifyAudio(void* buffer, int frames, int bps, int nch, int srate) {
  return Consumers().ModifyAudio(buffer, frames, bps, nch, srate);
}
void TPlaybackSession::VisualAudio(const void* p, int len, int bps, int nch, int srate, bool isFloat) {
  Consumers().VisualAudio(p, len, bps, nch, srate, isFloat);
}
void TPlaybackSession::VisualPluginsInit(const TDSStream& stream) { Consumers().VisualPluginsInit(stream); }
void TPlaybackSession::VisualPluginsProcess(const void* buffer, int size) { Consumers().VisualPluginsProcess(buffer, size); }
bool TPlaybackSession::CaptureOpen(bool* afterEffects) { return Consumers().CaptureOpen(afterEffects); }
void TPlaybackSession::CompressAudio(const void* buffer, int len, int bps, int nch, int srate, bool isFloat) {
  Consumers().CompressAudio(buffer, len, bps, nch, srate, isFloat);
}
void TPlaybackSession::LoadLanguage(QObject* form) { Consumers().LoadLanguage(form); }
