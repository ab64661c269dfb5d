// A video transform rebuilt inside its running graph, for a setting that takes effect only with
// fresh connections: the fast form of a reload, the medium going on where it was.
#include "foundation/utils/CaughtErrors.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/dshow/graph/PinUtil.h"
#include "player/session/PlaybackSession.h"
#include "player/session/PlaybackView.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"

namespace {

// What the transform drew through before its rebuild.
struct TOutputDevice {
  bool allColorSpaces = false, openGL = false, direct3D = false, useOverlay = false, syncFix = true, textureType = false;
};

}  // namespace

// Runs on a stopped graph; both branches of ReloadVideoTransform stop theirs first, since pins
// commonly refuse to disconnect while running. The output device is noted before CloseValue and
// InitValue, so the same one can be set up again afterwards.
void TPlaybackSession::RebuildVideoTransform(TVideoTransform* trans, IGraphBuilder* graph, std::unique_ptr<TBaseAllocator>& presenter) {
  TOutputDevice device;
  device.allColorSpaces = trans->FIsAllColorspace;
  device.openGL = trans->FOpenGLHan != nullptr;
  // True only when the presenter is the transform's own Direct3D one; a presenter that serves a
  // renderless renderer does not count.
  device.direct3D = presenter && trans->FDirect3D == presenter.get();
  if (device.direct3D) {
    device.syncFix = presenter->FVMRSyncFix;
    device.textureType = presenter->FTextureType;
  }
  device.useOverlay = trans->FDirect3DUseOverlay;
  IPin* in = trans->PictureSinkPin();
  IPin* out = static_cast<IPin*>(trans->OutputPin());
  ComPtr<IPin> up = ConnectedPeer(in), down = ConnectedPeer(out);
  // IPin::Disconnect ends just its own side of a connection, so both pins of each link are told.
  for (IPin* pin : {up.Get(), in, down.Get(), out})
    if (pin) pin->Disconnect();
  trans->CloseValue();
  trans->InitValue();
  if (device.allColorSpaces) trans->AllInputCllorSpace();
  try {
    if (up) SafeConnectDirect(graph, up.Get(), in);
    if (down) SafeConnectDirect(graph, out, down.Get());
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
  trans->FTimeTotal = GetMediaTotalTime();
  const HWND panel = FView ? FView->VideoPanelHandle() : HWND(0);
  if (device.openGL) {
    trans->InitOpenGL(panel);
  } else if (device.direct3D) {
    // The old presenter is destroyed before a new one is made for the same panel; TakeDirect3D
    // then passes the new one to the session's slot.
    presenter.reset();
    trans->InitDirect3D(panel, device.useOverlay, 1, device.syncFix, device.textureType);
    presenter.reset(trans->TakeDirect3D());
  }
  FColorKey = 0x1FFFFFFF;  // no overlay mixer keys a colour here
}

bool TPlaybackSession::ReloadVideoTransform() {
  if (FMediaVideoTrans && FMediaControl && FMediaGraphBuilder) {
    // Read before the stop so SeekTo can return to it; the graph is paused for the seek and runs
    // only after it.
    const std::int64_t pos = GetMediaCurrentTime();
    SetMediaControl(mcStop);
    RebuildVideoTransform(FMediaVideoTrans, FMediaGraphBuilder.Get(), FMediaAllocator);
    if (FView) FView->PictureRebuilt(FMediaVideoTrans);
    SetMediaControl(mcPause);
    SeekTo(pos, true, -1);
    if (FMediaSeeking) FMediaSeeking->SetRate(1.0);
    SetMediaControl(mcRun);
    RefreshCaption(true);
    return true;
  }
  // The idle graph has no position to restore. With no idle transform either, the result is false
  // and nothing is touched.
  ComPtr<IMediaControl> idle = FIdleVideoTrans ? QueryAs<IMediaControl>(FIdleGraphBuilder.Get()) : ComPtr<IMediaControl>();
  if (!idle) return false;
  idle->Stop();
  RebuildVideoTransform(FIdleVideoTrans, FIdleGraphBuilder.Get(), FIdleAllocator);
  if (FView) FView->PictureRebuilt(FIdleVideoTrans);
  idle->Run();
  return true;
}
