#pragma once
// The audio/video sync window: the sound's delay from -20 s to +20 s in 10 ms steps, for this
// session only.
#include <functional>
#include "platform/vcl/ModalDialog.h"

class QLabel;
class QPushButton;
class TStatusTrackBar;

class TAVResyncForm : public TModalDialog<TAVResyncForm> {
 public:
  // delay reads and sets the audio delay in milliseconds.
  TAVResyncForm(QWidget* owner, std::function<int()> getDelay, std::function<void(int)> setDelay);
  TStatusTrackBar* TrackBar1;
  QLabel* ValueLabel;
  QPushButton *DefaultButton, *CloseButton;

 protected:
  void showEvent(class QShowEvent* event) override;

 private:
  std::function<int()> FGetDelay;
  std::function<void(int)> FSetDelay;
};
