#pragma once
// Skin panels: windows that show a skin image stretched by its three slices, take a window
// region from it, compose their windowless skin controls into one work bitmap and copy that to
// the screen at once. The skin splitter resizes the panels beside it.
#include <QImage>
#include <memory>
#include "foundation/graphics/FastDIB.h"
#include "foundation/graphics/Regions.h"
#include "platform/vcl/Controls.h"

class TSkinPanel;
using TSkinPanelOnPaint = std::function<void(TSkinPanel* Sender, TFastDIB& PaintDIB)>;

class TSkinPanel : public TWinControl {
 public:
  explicit TSkinPanel(TWinControl* aOwner = nullptr);
  ~TSkinPanel() override;

  TFastDIB& ActiveBitmap() { return *FActiveBmp; }
  TFastDIB& InactiveBitmap() { return *FInactiveBmp; }
  TFastDIB& BackBmp() { return *FBackBmp; }
  TFastDIB& WorkBmp() { return *FWorkBmp; }

  void UpdateBitmap(bool Force);
  void ReUpdate();
  void UpdateRgn();
  void ApplyRgn(bool isset, bool force);
  void SetFullState(bool isFull) { FIsFullState = isFull; }
  virtual void PaintSkinControls(const RECT& Rect, TFastDIB& Dib);
  // WM_PAINT: the work bitmap composed for the rectangle and copied to dc. With a DC that came
  // with the message the whole client area is painted.
  void PaintWindow(QPainter& dc, const QRect& rect, bool ownDC) override;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  int SkinMargin1() const { return FSkinMargin1; }
  int SkinMargin2() const { return FSkinMargin2; }
  void SetSkinMargin1(int value);
  void SetSkinMargin2(int value);
  const TRegion* Rgn() const { return FRgn.get(); }
  bool OldApplyVal() const { return FOldApplyVal; }
  bool OldForce() const { return FOldForce; }
  bool IsFullState() const { return FIsFullState; }

  QRgb Color = 0xFF000000;
  bool UsingTransRgn = false;
  int GroupID = 0;
  int ToggleMode = 0;
  bool HoriCenter = false, VertCenter = false;
  class TSkinSplitter* Splitter = nullptr;
  bool LockAlign = false;
  int TransY = 0, TransX = 0;
  int HoriOffset = 0, VertOffset = 0;
  // 0 opaque; 1 colour key over the parent panel; 1000 alpha over the parent panel.
  int Transparent = 0;
  TSkinPanelOnPaint OnPaint;
  int CustomWidth = 0, CustomHeight = 0;
  bool ForceVert = false;

 protected:
  void Resize() override;

 private:
  // The work bitmap composed for the rectangle; false when there is nothing to copy.
  bool compose(const RECT& r);

  std::unique_ptr<TFastDIB> FActiveBmp, FInactiveBmp, FBackBmp, FWorkBmp;
  int FSkinMargin1 = 0, FSkinMargin2 = 0;
  bool FActive = true;
  HRGN FRgn;
  bool FOldApplyVal = false, FOldForce = false, FIsFullState = false;
};

enum TSplitterStyle { spUnknown, spHorizontalFirst, spHorizontalSecond, spVerticalFirst, spVerticalSecond };
using TSplitterMoveEvent = std::function<void(TControl* Sender, int X, int Y, bool& AllowChange)>;

class TSkinSplitter : public TSkinPanel {
 public:
  explicit TSkinSplitter(TWinControl* aOwner = nullptr);

  void SetAlign(TAlign value) override;
  TControl* ControlFirst() const { return FControlFirst; }
  TControl* ControlSecond() const { return FControlSecond; }
  void SetControlFirst(TControl* control);
  void SetControlSecond(TControl* control);
  void UpdateState();
  void Notification(TControl* removed) override;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool KeyDown(WORD& key, TShiftState shift) override;

  bool Sizing() const { return FSizing; }
  TSplitterStyle Style() const { return FStyle; }
  // The drag line as last drawn (screen-free: in the parent's client coordinates).
  QRect DragLine() const { return FLine; }
  bool NoDropCursor() const { return FNoDropCursor; }

  int TopLeftLimit = 20, BottomRightLimit = 20;
  std::function<void(TControl*)> OnPosChanged;
  TSplitterMoveEvent OnPosChanging;

 private:
  TSplitterStyle computeStyle() const;
  TControl* neighbour(TAlign align) const;
  POINT clamp(POINT p) const;
  void drawLine(POINT p);
  void endDrag(bool apply);

  TControl* FControlFirst = nullptr;
  TControl* FControlSecond = nullptr;
  bool FSizing = false;
  TSplitterStyle FStyle = spUnknown;
  POINT FPrevOrg{0, 0}, FOffset{0, 0}, FLast{0, 0};
  bool FNoDropCursor = false, FAllow = true, FLineShown = false;
  RECT FLimitRect{0, 0, 0, 0};
  QRect FLine;
  TControl* FActiveControl = nullptr;
  std::function<void(TControl*, WORD&, TShiftState)> FOldKeyDown;
};

// Copies the rectangle of the source to the destination, leaving the destination where the
// source pixel has the transparent colour (blue, green and red compared).
// Lays a three-slice image (fixed ends of m1 and m2, a tiled middle, repeated across) into the
// rectangle at (x0, y0); clipMiddle keeps the middle strip off the end slices.
void DrawSlices(TFastDIB& dst, const RECT& clip, int x0, int y0, int width, int height, const TFastDIB& s, int m1,
                int m2, bool vertical, int mode, bool clipMiddle);
void DrawTransparentBitmap(QImage& DestDC, int X, int Y, int Width, int Height, const QImage& SrcDC, int SrcX, int SrcY,
                           QRgb TransparentColor);
