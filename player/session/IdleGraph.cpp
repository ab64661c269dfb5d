// The idle picture's own graph and its source's way to the renderer.
#include "audio/idlevideo/IdleVideoSource.h"
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "foundation/language/MessageTexts.h"
#include "player/session/OpenFileThread.h"
#include "player/session/PlaybackSession.h"
#include "video/presenters/BaseAllocator.h"
#include "video/presenters/EVRControl.h"

bool TPlaybackSession::CreateIdleGraph() {
  return SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                    reinterpret_cast<void**>(FIdleGraphBuilder.ReleaseAndGetAddressOf())));
}

// The idle-video source joins the idle graph with the transform and the chosen renderer behind
// it; the window is the presenter's, else the graph's.
bool TPlaybackSession::RenderIdleSource(TVideoSource* source, LPCWSTR name) {
  // The source must be in the graph before InsertVideoRenderer works from its stream: a graph
  // connects only the pins of filters it holds.
  if (FAILED(FIdleGraphBuilder->AddFilter(static_cast<IBaseFilter*>(source), name))) return false;
  FIdleVideoTrans = InsertVideoRenderer(FIdleGraphBuilder.Get(), true, source->Stream(), false);
  // With a presenter at hand the window reference points into the FIdleAllocator object itself, so
  // it must be dropped before that object is, as ReleaseIdleGraph does.
  if (FIdleAllocator && FIdleAllocator->FBaseFilter) FIdleVideoWindow = static_cast<IVideoWindow*>(FIdleAllocator.get());
  else FIdleVideoWindow = QueryAs<IVideoWindow>(FIdleGraphBuilder.Get());
  return true;
}

// RendererFailed means that everything was built and only Run failed, so FVideoSource and the
// graph stay set. After NoPicture a graph may be left as well, and the caller does the clearing
// up.
TPlaybackSession::TIdleStart TPlaybackSession::StartIdleGraph(bool IsClear, bool SetSize) {
  try {
    HRESULT hr = S_OK;
    auto* source = new TVideoSource(QStringLiteral("Video Source"), SetSize, !SetSize, FVisMag != nullptr, nullptr, &hr);
    // Holds the source for this scope: on an early return it goes with this reference, unless the
    // graph has taken its own. FVideoSource is a plain pointer and keeps nothing alive.
    const ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
    if (FAILED(hr)) return TIdleStart::NoPicture;
    FVideoSource = source;
    if (!IsClear) {
      TVideoSourceStream* stream = source->Stream();
      stream->FBackDIB.FillRect(0, 0, stream->FBackDIB.Width(), stream->FBackDIB.Height(), 0xFF000000u);
    }
    // A graph that is still there is used again; only a missing one is created.
    if (!FIdleGraphBuilder && !CreateIdleGraph()) {
      FVideoSource = nullptr;
      return TIdleStart::NoGraph;
    }
    if (!RenderIdleSource(source, u"Simple Video Source")) {
      FVideoSource = nullptr;
      return TIdleStart::NoPicture;
    }
    if (FView) FView->IdlePictureLayout();
    SetupRendererControls(FIdleGraphBuilder.Get());
    // The window stays hidden while the graph starts. It is shown afterwards even when Run failed;
    // -1 is the true value of COM Automation.
    if (FIdleVideoWindow) FIdleVideoWindow->put_Visible(0);
    // Stays true when the graph offers no media control: only a Run that fails or throws counts as
    // a renderer failure.
    bool ran = true;
    if (auto control = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) {
      try {
        ran = SUCCEEDED(control->Run());
      } catch (...) {
        LogCaughtException(Q_FUNC_INFO);
        ran = false;
      }
    }
    if (FIdleVideoWindow) FIdleVideoWindow->put_Visible(-1);
    FOverlayColorSet = true;
    return ran ? TIdleStart::Running : TIdleStart::RendererFailed;
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
    FVideoSource = nullptr;
    return TIdleStart::NoPicture;
  }
}

void TPlaybackSession::StopIdleGraph() {
  ReleaseIdleSourceWait();
  // Cleared before the graph is released, since the filter it points at may go with the graph.
  FVideoSource = nullptr;
  ReleaseIdleGraph();
}

// The order matters: the graph stops before its filters are removed, and the window is hidden and
// parted from its owner while its interface is still held. The window reference then goes before
// the allocator it may point into.
void TPlaybackSession::ReleaseIdleGraph() {
  if (auto idle = QueryAs<IMediaControl>(FIdleGraphBuilder.Get())) idle->Stop();
  if (FIdleVideoWindow) {
    FIdleVideoWindow->put_Visible(0);
    FIdleVideoWindow->put_Owner(0);
  }
  FIdleVideoWindow.Reset();
  FIdleVideoTrans = nullptr;
  RemoveAllFilters(FIdleGraphBuilder.Get());
  FIdleGraphBuilder.Reset();
  FIdleAllocator.reset();
  FIdleEVRControl.reset();
}

void TPlaybackSession::StartIdleVideo(bool IsClear, bool IsRestore, bool SetSize) {
  if (IsClear) {
    // The mark is taken and cleared in one step, so it covers this teardown only and a later one
    // is not mistaken for the open's own.
    const bool own = std::exchange(FGate.OwnTeardown, false);
    if (FGate.IsBusy() && !own) {
      // While another open or teardown is under way, a confirmed request is handed on with the
      // same arguments to run once that is over; a declined one is dropped.
      if (ConfirmAbortOpen()) WhenOpenIsOver([=, this] { StartIdleVideo(IsClear, IsRestore, SetSize); });
      return;
    }
    if (FView) FView->IdleBegins();
    if (own) OwnClearInterface();
    else ClearInterface();
    // If an open thread is still registered after the teardown, the idle picture is not started.
    if (ActiveOpenFileThread.load()) return;
    MediaOpening = false;
    // The view gets the file name here because the next lines clear it.
    if (FView) FView->IdleTitles(FCurrentMediaFile);
    FCurrentMediaFile.clear();
    FCurrentMediaTitle.clear();
    // The skin's background may be the idle state: then no graph is made.
    if (FView && !FView->IdleWindow(IsRestore)) {
      FView->IdleFinished(false);
      return;
    }
  }
  if (FView) FView->IdleGraphStarting();
  // The picture cannot be shown: the user hears of it and the medium goes.
  auto noPicture = [this] {
    FVideoSource = nullptr;
    if (FView) FView->ShowErrorBox(DontConnectVideo);
    ClearInterface();
    if (FView) FView->IdleFinished(false);
  };
  const TIdleStart started = StartIdleGraph(IsClear, SetSize);
  if (started == TIdleStart::NoGraph) {
    if (FView) {
      FView->ShowErrorBox(DontMakeGraphBuilder);
      FView->IdleFinished(false);
    }
    return;
  }
  if (started == TIdleStart::NoPicture) return noPicture();
  try {
    if (FView) FView->IdleGraphRunning(IsClear && IsRestore);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
    return noPicture();
  }
  // Passes true only when the graph was built but did not run.
  if (FView) FView->IdleFinished(started == TIdleStart::RendererFailed);
}

// Marks the teardown inside StartIdleVideo as the open's own, so the busy gate lets it through.
// The mark is reset afterwards because a start without IsClear never consumes it.
void TPlaybackSession::OwnStartIdleVideo(bool IsClear, bool IsRestore, bool SetSize) {
  FGate.OwnTeardown = true;
  StartIdleVideo(IsClear, IsRestore, SetSize);
  FGate.OwnTeardown = false;
}
