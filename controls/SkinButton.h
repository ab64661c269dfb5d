#pragma once
// The skin's push, toggle and group button: a strip of four frames (normal, disabled, hover,
// pressed), an optional shape, and a repeat while held.
#include <QRegion>
#include <QString>
#include <memory>
#include "controls/BaseSkin.h"

class QTimer;
class TRegion;

class TSkinButton : public TBaseSkinControl {
 public:
  explicit TSkinButton(TWinControl* aOwner);
  ~TSkinButton() override;

  QString FTag2;  // the user menu or skin INI name the command takes
  bool UsingTransRgn = false;
  TFastDIB& Glyph() { return FGlyph; }
  bool Down() const { return FDown; }
  void SetDown(bool value);
  bool EnableEmul() const { return FEnableEmul; }
  void SetEnableEmul(bool value);
  int OffsetX = 1, OffsetY = 1;
  bool AllowAllUp = false;
  int GroupIndex = 0;
  class TSkinPanel* FPanel = nullptr;  // the panel the button toggles
  bool UseInactiveMode = false;
  int ClickInterval = 0;
  std::uint32_t ClickDelay = 500;
  bool IsMouseInControl() const { return FIsMouseInControl; }

  // The frame the button shows now: 0 normal, 1 disabled, 2 hover, 3 pressed.
  int Frame() const;
  void DrawTo(TFastDIB& Dib) override;
  bool HitTest(int x, int y) const override;
  void Click() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  // The 400 ms check that repairs the hover when the pointer left without a leave event.
  static void CheckHover();

 private:
  void stopRepeat();
  void takeHover();
  TFastDIB FGlyph;
  bool FDown = false, FEnableEmul = true, FIsMouseInControl = false;
  std::unique_ptr<TRegion> FRgn;
  QRegion FRgnShape;
  std::unique_ptr<QTimer> FCalTimer;
  std::uint32_t FOldTick = 0;
};
