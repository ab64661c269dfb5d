#pragma once
// Page 20, "명암/밝기 설정": the renderer's hardware colour controls and the video transform's own
// picture properties.
#include "options/OptionPage.h"
#include "options/OptionRows.h"

class QCheckBox;
class QSlider;

class TConfigOverlayForm : public TBaseConfigForm {
 public:
  TConfigOverlayForm(QWidget* owner, TConfigHost* host);
  void LoadOption() override;
  void SaveOption() override;
  // The six hardware bars reach the renderer while "설정" is checked.
  void OverlayChange();

  QCheckBox* CheckBox100;
  QSlider *TrackBar17, *TrackBar18, *TrackBar19, *TrackBar20, *TrackBar21, *TrackBar22;

 private:
  TOptionRows FRows;
};

void RegisterConfigOverlayForm();
