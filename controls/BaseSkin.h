#pragma once
// The base of every windowless skin element: placed from the skin's coordinates relative to
// its panel, hidden (and transparent to the mouse) outside its size limits, drawn by the panel
// into the panel's work bitmap rather than onto the screen.
#include "foundation/graphics/FastDIB.h"
#include "platform/vcl/Controls.h"

class TSkinPanel;

class TBaseSkinControl : public TControl {
 public:
  // A skin panel as owner is also the parent.
  explicit TBaseSkinControl(TWinControl* aOwner);

  void CalulatePosition();
  void SimulMouseMove(int x, int y) { MouseMove(0, x, y); }
  void Invalidate() override;
  void Repaint() override;
  bool HitTest(int x, int y) const override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // Draws into the panel's work bitmap at Left/Top; the base only decides NeedPaint (and
  // blacks the rectangle out in a designer). Subclasses draw nothing when NeedPaint is off.
  virtual void DrawTo(TFastDIB& Dib);
  virtual bool CanRepaint() { return false; }

  int Transparent() const { return FTransparent; }
  void SetTransparent(int value);
  bool IsMouseDown() const { return FIsMouseDown; }
  bool NeedPaint() const { return FNeedPaint; }

  // The skin's position and limits; a limit of 0 takes no part.
  int LimitParentHeight = 0, LimitHeight = 0, LimitParentWidth = 0, LimitWidth = 0, LimitLeft = 0, LimitTop = 0;
  int MaximumParentHeight = 0, MaximumWidth = 0, MaximumParentWidth = 0, MaximumTop = 0, MaximumLeft = 0, MaximumHeight = 0;
  bool HoriCenter = false, VertCenter = false;
  int HoriOffset = 0, VertOffset = 0;
  int AbsLeft = 0, AbsTop = 0, AbsWidth = 0, AbsHeight = 0;

 protected:
  // The visibility test against the limits, as DrawTo runs it.
  bool visibleBySize() const;
  bool FIsMouseDown = false;
  bool FNeedPaint = true;
  int FTransparent = 1;
};
