// The engines a start tries for a source: the graph's own filters, Winamp input plug-ins, the
// RealMedia and QuickTime engines, and the MPlayer library, in the order the source's kind and
// the engines' word lists give. Each outside engine joins the graph as a source filter, or
// leaves it as it was.
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "player/session/DirectShowOpen.h"
#include "player/session/PlaybackSession.h"
#include "sources/engines/mplayer/MPlayerSplitter.h"
#include "sources/engines/quicktime/QTMediaSource.h"
#include "sources/engines/realmedia/RealMediaSource.h"
#include "sources/winamp/WinampInSource.h"
#include "sources/winamp/WinampPlugins.h"
#include "foundation/utils/CaughtErrors.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/settings/OptionAreaKey.h"

namespace {

// An engine's words: its option list split and upper-cased; none when the option area is shut.
QStringList engineWords(const char16_t* option, const char16_t* fallback, bool nsv = false) {
  TOptionAreaKey key;
  if (!key.Open()) return {};
  QString words = key.String(QString::fromUtf16(option), QString::fromUtf16(fallback));
  if (nsv && key.Bool(QStringLiteral("UseNSVSource"), true)) words += QStringLiteral(" .NSV");
  return SplitOptionWords(words.toUpper());
}

QStringList directShowWords() {
  return engineWords(u"DirectShowBaseString_", u".AVI .MPG MMS:// MMST:// .RMVB .RM .RAM .MP3 .AAC .MOV .MP4", true);
}
QStringList winampWords() { return engineWords(u"WinampBaseString", u"CDA:// LINEIN:// .NSV .NSA .AAC"); }
QStringList quickTimeWords() { return engineWords(u"QuickTimeString", u".MOV .QT .MQV"); }
QStringList mplayerWords() { return engineWords(u"MPlayerString", u".NRG DVD://"); }
QStringList realMediaWords() { return engineWords(u"RealMediaBaseString", u".RA .RM .RMJ .RMS .RAM .RMM .RMVB RTP:// RTSP://"); }

bool anyWordIn(const QStringList& words, const QString& upperSource) {
  for (const QString& w : words)
    if (upperSource.contains(w)) return true;
  return false;
}

}  // namespace

bool TPlaybackSession::OpenWithWinampInput(const QString& Source) {
  TWinampInSource* source = CreateWinampInSource(Source);
  if (!source) return false;
  CurrentWinampSource = source;
  // The graph's reference keeps the filter; ours lasts while it is added and rendered.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  bool ok = false;
  try {
    const QString name = FilterNamePrefix + QStringLiteral(" Winamp Audio Source(") + source->FDecodeName + u')';
    if (SUCCEEDED(FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str())))
      ok = RenderPinWithPolicy(FMediaGraphBuilder.Get(), GetOutputPin(filter.Get(), 0).Get());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  if (!ok) {
    source->CloseMedia();
    CurrentWinampSource = nullptr;
    FMediaGraphBuilder->RemoveFilter(filter.Get());
  }
  return ok;
}

bool TPlaybackSession::OpenWithRealMediaEngine(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" RealMedia Source Filter");
  auto* source = new TRealMediaSource(name);
  // Ours is the only reference until the graph and the window take theirs.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  CurrentRealMediaSource = source;
  // A refusal undoes whatever was done (closing an engine never opened does nothing).
  auto refuse = [&] {
    if (FMediaGraphBuilder) FMediaGraphBuilder->RemoveFilter(filter.Get());
    source->CloseEngine();
    FRealMediaFilter.Reset();
    CurrentRealMediaSource = nullptr;
    return false;
  };
  if (!source->IsRealInit()) return refuse();
  try {
    if (source->OpenRealMedia(Source) != 0 || FAILED(FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str())))
      return refuse();
    FRealMediaFilter = filter;
    if (!AddAudioRenderer(FMediaGraphBuilder.Get(), filter.Get(), source->FAudioPin, false, true)) return refuse();
  } catch (...) {
    return refuse();
  }
  return true;
}

bool TPlaybackSession::OpenWithQuickTime(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" QuickTime Source Filter");
  auto* source = new TQTMediaSource(name);
  // Ours is the only reference until the graph takes one: a refused movie frees the filter.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(source));
  try {
    if (source->OpenQTMedia(Source) != S_OK) return false;
    if (FAILED(FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str()))) return false;
  } catch (...) {
    return false;
  }
  CurrentQuickTimeSource = source;
  return true;
}

bool TPlaybackSession::OpenWithMPlayer(const QString& Source) {
  const QString name = FilterNamePrefix + QStringLiteral(" MPlayer Source Filter");
  auto* splitter = new TMPlayerSplitter(CLSID_MPlayerSplitter, FHandle);
  // Ours is the only reference until the graph takes one: a refused file frees the filter.
  ComPtr<IBaseFilter> filter(static_cast<IBaseFilter*>(splitter));
  CurrentMPlayerSplitter = splitter;
  try {
    if (!splitter->Load(Source) || FAILED(FMediaGraphBuilder->AddFilter(filter.Get(), name.toStdU16String().c_str()))) {
      CurrentMPlayerSplitter = nullptr;
      return false;
    }
  } catch (...) {
    CurrentMPlayerSplitter = nullptr;
    return false;
  }
  // A file without sound plays; compressed sound needs the whole policy, decoded a renderer.
  bool ok = true;
  if (splitter->FAudioPin) {
    try {
      ok = splitter->FAudioRaw ? RenderPinWithPolicy(FMediaGraphBuilder.Get(), splitter->FAudioPin)
                               : AddAudioRenderer(FMediaGraphBuilder.Get(), filter.Get(), splitter->FAudioPin, false, true);
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) {
    FMediaGraphBuilder->RemoveFilter(filter.Get());
    CurrentMPlayerSplitter = nullptr;
  }
  return ok;
}

TOpenTask TPlaybackSession::OpenWithEngines(QString Source, int FileType, int DetailType, bool ForceSeamless,
                                            PCustomGraphBuilder& Builder, HRESULT& RenderResult, HRESULT& EngineResult) {
  const QString upper = Source.toUpper();
  bool DirectShowMatched = false;
  if (anyWordIn(directShowWords(), upper)) {
    DirectShowMatched = true;
    if (FView) FView->RepaintVideoPanel();
    TOpenTask build = OpenWithDirectShow(Source, FileType, DetailType, ForceSeamless, Builder, RenderResult);
    if (co_await build) EngineResult = S_OK;
  }
  // Every outside engine is guarded: a throw is a refusal and the next one is tried. An open the
  // user stopped tries nothing more.
  const auto failing = [&] { return FAILED(EngineResult) && !FOpenAborted; };
  const auto tryEngine = [&](auto&& open) {
    try {
      if (open()) EngineResult = S_OK;
    } catch (...) {
      LogCaughtException(Q_FUNC_INFO);
    }
  };
  if (failing() && !Source.toLower().contains(QStringLiteral("rar://")) && anyWordIn(realMediaWords(), upper)) {
    tryEngine([&] { return OpenWithRealMediaEngine(Source); });
    if (SUCCEEDED(EngineResult) && CurrentRealMediaSource)
      FAMNetworkStatus = QueryAs<IAMNetworkStatus>(static_cast<IBaseFilter*>(CurrentRealMediaSource));
  }
  if (failing() && !FIsOGGHaveVideo) {
    bool shoutcastToWinamp = false;
    {
      TOptionAreaKey key;
      if (key.Open()) shoutcastToWinamp = key.Bool(QStringLiteral("ShoucastToWinamp"), false);
    }
    if ((shoutcastToWinamp && FIsMediaShoucast) || FIsOggStream || FIsMediaIcecast || anyWordIn(winampWords(), upper))
      tryEngine([&] { return OpenWithWinampInput(Source); });
  }
  if (failing() && anyWordIn(quickTimeWords(), upper)) tryEngine([&] { return OpenWithQuickTime(Source); });
  if (failing() && anyWordIn(mplayerWords(), upper)) tryEngine([&] { return OpenWithMPlayer(Source); });
  if (failing() && !DirectShowMatched) {
    if (FView) FView->RepaintVideoPanel();
    TOpenTask build = OpenWithDirectShow(Source, FileType, DetailType, ForceSeamless, Builder, RenderResult);
    if (co_await build) EngineResult = S_OK;
  }
  co_return SUCCEEDED(EngineResult);
}
