#pragma once
// The control tree the skinned windows are built from: controls with bounds, alignment,
// visibility and mouse events; window controls that hold children, align them the VCL way
// (top, bottom, left, right, then client, each stacked by its current place) and route the
// mouse to non-windowed children. A window control can be shown through a widget of its own.
#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>
#include <vector>
#include "platform/win32/WinTypes.h"

class QWidget;
class QPainter;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;
enum TCursor {
  crDefault = 0,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crHandPoint = -21
};
// The Qt cursor of a control cursor (a skin's numbered cursor or the arrow for unknown numbers).
QCursor CursorShapeOf(TCursor cursor);

inline RECT MakeRect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }
inline bool RectsIntersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class TControl {
 public:
  // An owner frees the control with itself; the parent shows it. Either may be nil.
  explicit TControl(TWinControl* owner = nullptr);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  QString Name;
  int Tag = 0;
  QString Hint;
  bool ShowHint = false;
  // Being laid out in a designer rather than run.
  bool Designing = false;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return MakeRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  RECT ClientRect() const { return MakeRect(0, 0, FWidth, FHeight); }

  TAlign Align() const { return FAlign; }
  virtual void SetAlign(TAlign value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  TCursor Cursor() const { return FCursor; }
  virtual void SetCursor(TCursor value) { FCursor = value; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  TWinControl* Owner() const { return FOwner; }
  // The outermost window control: the form.
  TWinControl* Form();

  virtual void Invalidate();
  virtual void Repaint() { Invalidate(); }
  // The control's answer to "is the mouse over you here" (client coordinates).
  virtual bool HitTest(int x, int y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }

  // Mouse, in client coordinates; each fires its event.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Keys sent to the control that has them (VK_ codes); true when handled.
  virtual bool KeyDown(WORD& key, TShiftState shift);

  std::function<void(TControl*)> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnResize;
  std::function<void(TControl*, TMouseButton, TShiftState, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(TControl*, TShiftState, int, int)> OnMouseMove;
  std::function<void(TControl*, WORD&, TShiftState)> OnKeyDown;

  // Asks to be told (Notification) when the other control goes.
  void FreeNotification(TControl* other);
  virtual void Notification(TControl* removed) {}

 protected:
  // The bounds changed (size or place); the base resizes and realigns.
  virtual void Resize();
  void requestAlign();

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true, FEnabled = true;
  TCursor FCursor = crDefault;
  TWinControl* FParent = nullptr;
  TWinControl* FOwner = nullptr;

 private:
  friend class TWinControl;
  std::vector<TControl*> FNotified;
};

// A point of a control's client area on the screen (the control's window must exist).
QPoint ClientToScreen(const TControl* control, QPoint point);
// The control under a screen point: the window control shown there, or its non-windowed child
// at the point (disabled ones too when asked); nil over no control's window.
TControl* FindDragTarget(QPoint screen, bool AllowDisabled);

class TWinControl : public TControl {
 public:
  explicit TWinControl(TWinControl* owner = nullptr);
  ~TWinControl() override;

  int ControlCount() const { return int(FControls.size()); }
  TControl* Controls(int index) const { return FControls[std::size_t(index)]; }
  // The non-windowed child that holds the client point, front to back, that answers the hit
  // test; disabled children only when asked.
  TControl* ControlAtPos(int x, int y, bool AllowDisabled = false) const;

  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();
  void SetBounds(int left, int top, int width, int height) override;

  // A part of the window needs painting.
  void InvalidateRect(const RECT& rect);
  void Invalidate() override { InvalidateRect(ClientRect()); }
  RECT DirtyRect() const { return FDirty; }
  void ClearDirty() { FDirty = MakeRect(0, 0, 0, 0); }

  // Mouse input of the window: routed to the non-windowed child under the pointer, which keeps
  // the mouse while a button is held; enter and leave follow the pointer.
  void DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void DispatchMouseMove(TShiftState shift, int x, int y);
  void DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void DispatchDblClick(int x, int y);
  // Keys of the form go to its active control (or the form itself) and its OnKeyDown.
  void DispatchKeyDown(WORD key, TShiftState shift);
  TControl* ActiveControl = nullptr;

  // The window region: an empty region means none (the whole rectangle).
  void SetWindowRegion(const QRegion& region, bool redraw);
  const QRegion& WindowRegion() const { return FRegion; }

  // The window's paint: the base fills nothing. dc paints the rectangle of the window.
  virtual void PaintWindow(QPainter& dc, const QRect& rect, bool ownDC);

  // A widget that shows the window, made on first use (top level when there is no parent).
  QWidget* Handle();
  // A control without a parent shows its window inside host.
  void SetHostWidget(QWidget* host);
  bool HandleAllocated() const { return FHandle != nullptr; }

 protected:
  void Resize() override;
  virtual void AlignControls(TControl* control, RECT& rect);

 private:
  friend class TControl;
  void insertControl(TControl* control);
  void removeControl(TControl* control);
  void alignNow(TControl* control);
  void setHover(TControl* control, TShiftState shift);

  std::vector<TControl*> FControls;
  std::vector<TControl*> FOwned;
  int FAlignLevel = 0;
  bool FAlignPending = false;
  bool FAligning = false;
  RECT FDirty{0, 0, 0, 0};
  TControl* FCapture = nullptr;
  TControl* FHover = nullptr;
  QRegion FRegion;
  QWidget* FHandle = nullptr;
  QWidget* FHost = nullptr;
};
