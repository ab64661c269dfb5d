// The engines a source goes to when the graph's own filters do not take it: Winamp input
// plug-ins, the RealMedia and QuickTime engines, and the MPlayer library. Each joins the graph
// as a source filter, or leaves it as it was.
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
