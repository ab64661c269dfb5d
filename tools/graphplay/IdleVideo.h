#pragma once
// The idle picture beside the audio graph, as the main window runs it while sound plays: a graph
// of the idle-video source and a video renderer, the source fed by the audio transform (one is
// put in front of each audio renderer that has none) and drawing the settings' "AudioVisScreen".
#include <QString>
#include <memory>
#include "platform/dshow/GraphInterfaces.h"

class TIdleVideoRun {
 public:
  TIdleVideoRun();
  ~TIdleVideoRun();
  HRESULT SetUp(IGraphBuilder* audioGraph);
  HRESULT Run();
  void Stop();
  // The source's last picture; false without one.
  bool SaveScreenshot(const QString& path);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
