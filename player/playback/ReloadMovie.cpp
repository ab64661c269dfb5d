// Opening what plays once more after a setting that takes effect only in a new graph. The fast
// form rebuilds only a video transform's connections and output device inside the running graph;
// the full form opens the same source again at the same position, with the subtitles it had.
#include "foundation/options/OptionVariables.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/graph/PinUtil.h"
#include "platform/vcl/VideoPanel.h"
#include "player/MainForm.h"
#include "video/presenters/BaseAllocator.h"
#include "video/transform/VideoTransform.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

// What the transform drew through before its rebuild.
struct TOutputDevice {
  bool allColorSpaces = false, openGL = false, direct3D = false, useOverlay = false, syncFix = true, textureType = false;
};

}  // namespace

void TMainForm::RebuildVideoTransform(TVideoTransform* trans, IGraphBuilder* graph, std::unique_ptr<TBaseAllocator>& presenter) {
  TOutputDevice device;
  device.allColorSpaces = trans->FIsAllColorspace;
  device.openGL = trans->FOpenGLHan != nullptr;
  device.direct3D = presenter && trans->FDirect3D == presenter.get();
  if (device.direct3D) {
    device.syncFix = presenter->FVMRSyncFix;
    device.textureType = presenter->FTextureType;
  }
  device.useOverlay = trans->FDirect3DUseOverlay;
  IPin* in = trans->PictureSinkPin();
  IPin* out = static_cast<IPin*>(trans->OutputPin());
  ComPtr<IPin> up = ConnectedPeer(in), down = ConnectedPeer(out);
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
  trans->FTimeTotal = FSession.GetMediaTotalTime();
  const HWND panel = MainPanel ? MainPanel->Handle() : HWND(0);
  if (device.openGL) {
    trans->InitOpenGL(panel);
  } else if (device.direct3D) {
    presenter.reset();
    trans->InitDirect3D(panel, device.useOverlay, 1, device.syncFix, device.textureType);
    presenter.reset(trans->TakeDirect3D());
  }
  FOverlayHandle = 0;
  GetVideoResolution(FSession.GetZuvVideoCodec(), FSession.GetBasicVideo().Get(), trans);
  FSession.FColorKey = 0x1FFFFFFF;  // no overlay mixer keys a colour here
}

void TMainForm::ReLoadMovie(bool FastMode) {
  if (MediaBusy()) {
    DeferCommand([this, FastMode] { ReLoadMovie(FastMode); });
    return;
  }
  record(QStringLiteral("ReLoadMovie %1").arg(FastMode));
  if (FastMode && FSession.FMediaVideoTrans && FSession.FMediaControl && FSession.FMediaGraphBuilder) {
    const std::int64_t pos = FSession.GetMediaCurrentTime();
    FSession.SetMediaControl(mcStop);
    RebuildVideoTransform(FSession.FMediaVideoTrans, FSession.FMediaGraphBuilder.Get(), FSession.FMediaAllocator);
    FSession.SetMediaControl(mcPause);
    SeekPos(pos, true, -1);
    if (FSession.FMediaSeeking) FSession.FMediaSeeking->SetRate(1.0);
    FSession.SetMediaControl(mcRun);
    ApplyOverlayColorControl();
  } else if (auto idle = FastMode && FSession.FIdleVideoTrans ? QueryAs<IMediaControl>(FSession.FIdleGraphBuilder.Get()) : ComPtr<IMediaControl>()) {
    idle->Stop();
    RebuildVideoTransform(FSession.FIdleVideoTrans, FSession.FIdleGraphBuilder.Get(), FSession.FIdleAllocator);
    idle->Run();
    ApplyOverlayColorControl();
  } else if (FSession.FMediaSeeking && !FSession.FCurrentMediaFile.isEmpty()) {
    // The subtitles stay through the reload: the old models come back once the open is over.
    auto old = std::make_shared<std::unique_ptr<TSmiAnalysis>>();
    {
      TBCAutoLock l(&FSession.FSubLock);
      *old = std::exchange(FSession.FBaseSmiAnalysis, std::make_unique<TSmiAnalysis>(&FSession.FSubLock));
    }
    const std::int64_t pos = FSession.GetMediaCurrentTime();
    // A clip (a CUE track) opens as the clip again: its position is relative to the clip.
    const QString name = OnlineVideoResolved ? OnlineVideoPageUrl : FSession.FClipRange + FSession.FCurrentMediaFile;
    auto restored = std::make_shared<bool>(false);
    auto restore = [this, old, restored] {
      if (std::exchange(*restored, true)) return;
      TBCAutoLock l(&FSession.FSubLock);
      FSession.FBaseSmiAnalysis = std::move(*old);
    };
    try {
      TRestore<bool> reloading(FReloadingMedium, true);
      ClearInterface();
      OpenMovie(name, pos, false, false, [restore](bool) { restore(); });
    } catch (...) {
      restore();
      throw;
    }
  } else {
    StartIdleVideo(true, RestoreNormal, false);
  }
  if (FIsFullScreen) PersistScreenMax(FInternalPersist);
}
