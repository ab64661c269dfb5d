#pragma once
// The video chain as renderer insertion builds it: the system's video transform in front of
// every video renderer, and optionally a presenter showing the pictures: the transform's own
// Direct3D 9 device, or the VMR-9 in renderless mode with the Direct3D 9 presenter.
#include <QString>
#include <memory>
#include "platform/dshow/GraphInterfaces.h"

enum class TPresenterKind { None, Transform, VMR9 };

struct TVideoChainOptions {
  bool transform = false;
  TPresenterKind presenter = TPresenterKind::None;
  QString screenshot;  // the presented picture saved here after the run
};

class TVideoChain {
 public:
  TVideoChain();
  ~TVideoChain();
  HRESULT SetUp(IGraphBuilder* g, const TVideoChainOptions& o);
  // Saves the last picture the presenter showed; false without one.
  bool SaveScreenshot(const QString& path);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
