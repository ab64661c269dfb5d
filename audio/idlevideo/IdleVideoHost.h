#pragma once
// What the idle-video source asks of the main window: its visualisation effects, the title and
// the current medium with its tags, the panel's size and the idle pictures. Without a host the
// source draws for itself (no effects, no pictures of the window).
#include <QSize>
#include <QString>

class TFastDIB;
class TVisualizerManager;

class TIdleVideoHost {
 public:
  virtual ~TIdleVideoHost() = default;
  virtual TVisualizerManager* VisualizerManager() { return nullptr; }
  virtual QString SkinTitle() { return {}; }
  virtual QString CurrentMediaFile() { return {}; }
  // A line of the tag template ("%album%" …) filled in for the file.
  virtual QString ExpandAudioInfo(const QString& line, const QString&) { return line; }
  virtual QSize MainPanelSize() { return {}; }
  // The user's idle picture, else the skin's, else the logo; null for none.
  virtual const TFastDIB* IdlePicture() { return nullptr; }
};

TIdleVideoHost& IdleVideoHost();
void SetIdleVideoHost(TIdleVideoHost* host);
