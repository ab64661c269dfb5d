// The tuner of a TV medium: its channel, and the signal statistics of a digital tuner's
// receiver components.
#include <QLocale>
#include "platform/dshow/CaptureInterfaces.h"
#include "player/session/PlaybackSession.h"
#include "sources/tv/BdaGraphServices.h"

// A tuner passed in takes precedence over FTuner; with neither, E_FAIL.
HRESULT TPlaybackSession::SetTunerChannel(int channel, IAMTuner* tuner) {
  IAMTuner* t = tuner ? tuner : FTuner.Get();
  if (!t) return E_FAIL;
  return t->put_Channel(channel, AMTUNER_SUBCHAN_DEFAULT, AMTUNER_SUBCHAN_DEFAULT);
}

int TPlaybackSession::CurrentTunerChannel() const {
  long channel = 0, video = 0, audio = 0;
  if (FTuner) FTuner->get_Channel(&channel, &video, &audio);
  return int(channel);
}

// Nodes are read in list order and a later node's value replaces an earlier one; a failed read
// leaves the value as it was. False comes only from an empty list.
bool TPlaybackSession::GetSignalStatistic(long& Strength, long& Quality, bool& SignalPresent) const {
  Strength = 20000;
  Quality = 0;
  SignalPresent = false;
  if (FSignalStatistics.empty()) return false;
  for (const ComPtr<IUnknown>& node : FSignalStatistics) {
    auto statistics = QueryAs<IBDA_SignalStatistics>(node.Get());
    if (!statistics) continue;
    LONG value = 0;
    BOOLEAN present = 0;
    if (SUCCEEDED(statistics->get_SignalQuality(&value))) Quality = value;
    if (SUCCEEDED(statistics->get_SignalStrength(&value))) Strength = value;
    if (SUCCEEDED(statistics->get_SignalPresent(&present))) SignalPresent = present != 0;
  }
  if (Strength < 0) Strength = 0;
  // Stands in for a quality no node reported, taking 20000 as full strength: 5000 gives 25. When
  // no strength was read either, the initial 20000 gives 100.
  if (Quality <= 0 && Strength > 0) Quality = Strength * 100 / 20000;
  return true;
}

// Empty text means no frequency filter, as opposed to a tuner without a signal.
QString TPlaybackSession::GetSignalQualityText() const {
  if (FFrequencyFilter.empty()) return QString();
  long strength = 0, quality = 0;
  bool present = false;
  if (GetSignalStatistic(strength, quality, present) && present && strength >= 0)
    return QStringLiteral("Quality: %1%").arg(QLocale().toString(qlonglong(quality)));
  return QStringLiteral("No signal");
}
