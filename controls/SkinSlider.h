#pragma once
// The skin's slider: a tiled track between fixed ends, a fill up to a second value, a two-frame
// thumb, A-B marks and bookmarks. SLIDER style reports at the release of a drag, TRACKBAR style
// (AlterSkin) at every change.
#include <functional>
#include <vector>
#include "controls/BaseSkin.h"

class TSkinSlider : public TBaseSkinControl {
 public:
  explicit TSkinSlider(TWinControl* aOwner) : TBaseSkinControl(aOwner) {}

  TFastDIB& SkinImage1() { return FS1; }
  TFastDIB& SkinImage2() { return FS2; }
  TFastDIB& Thumb() { return FThumb; }
  TFastDIB& Mark1Image() { return FMark1; }
  TFastDIB& Mark2Image() { return FMark2; }
  TFastDIB& MarkLine() { return FMarkLine; }
  TFastDIB& BookMarkImage() { return FBookMark; }
  std::vector<int>& BookMarkPos() { return FBookMarks; }

  int Position() const { return FPosition; }
  void SetPosition(int value);
  int Min = 0, Max = 100, Max2 = 0;
  int Margin1 = 0, Margin2 = 0;
  int Mark1 = 0, Mark2 = 0;
  bool VisibleMax2 = true, VisibleMark = false, MarkBottom = false, AutoMax2 = false, VertSlider = false;
  bool AlterSkin = false;
  int MyTag = 0;
  std::function<void(TSkinSlider*)> OnChange;

  // Where the thumb frame is drawn, in the slider's coordinates.
  int ThumbOffset() const;
  void DrawTo(TFastDIB& Dib) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void dragTo(int x, int y);
  void drawHorizontal(TFastDIB& Dib);
  void drawVertical(TFastDIB& Dib);
  TFastDIB FS1, FS2, FThumb, FMark1, FMark2, FMarkLine, FBookMark;
  std::vector<int> FBookMarks;
  int FPosition = 0;
};
