#pragma once
// The video chain as renderer insertion builds it: the system's video transform in front of
// every video renderer, and optionally what shows the pictures: one of the transform's own devices,
// a renderless VMR with its presenter, or the enhanced renderer, stock or with the system's presenter.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include "platform/dshow/GraphInterfaces.h"

enum class TPresenterKind { None, Transform, Transform8, Transform7, DirectDraw, VMR9, VMR7, EVR, EVRCustom };

struct TVideoChainOptions {
  bool transform = false;
  TPresenterKind presenter = TPresenterKind::None;
  QString screenshot;  // the presented picture saved here after the run
  // For the VMR-9 presenter: pixel shader files in chain order (after the HDR-to-SDR shader when
  // that is asked for), the stereo output (mode, swap, tool; mode -1 none) and a window size.
  QStringList shaders;
  bool hdr2sdr = false;
  int stereoMode = -1, stereoTool = 0;
  bool stereoSwap = false;
  QSize window;
  // The renderer's processing amplifier (brightness, contrast, hue, saturation) when set.
  bool procAmpSet = false;
  float procAmp[4] = {0, 1, 0, 1};
};

class TVideoChain {
 public:
  TVideoChain();
  ~TVideoChain();
  HRESULT SetUp(IGraphBuilder* g, const TVideoChainOptions& o);
  // A presenter lost its shaders with its device: they are loaded again.
  void ShadersLost();
  // Saves the last picture the presenter showed; false without one.
  bool SaveScreenshot(const QString& path);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
  // The stock enhanced renderer's last picture, through its display control.
  QImage StockRendererPicture() const;
  // The shaders into every VMR-9 presenter; again when a presenter lost them with its device.
  void LoadShaders();
};
