#pragma once
// Page 20, "명암/밝기 설정": the renderer's hardware colour controls and the video transform's own
// picture properties.
#include "options/RowsPage.h"

class QCheckBox;
class QSlider;

class TConfigOverlayForm : public TRowsConfigForm {
 public:
  TConfigOverlayForm(QWidget* owner, TConfigHost* host);
  // The six hardware bars reach the renderer while "설정" is checked.
  void OverlayChange();

  QCheckBox* CheckBox100;
  QSlider *TrackBar17, *TrackBar18, *TrackBar19, *TrackBar20, *TrackBar21, *TrackBar22;
};

void RegisterConfigOverlayForm();
