#pragma once
// The skin's text label: one line with optional outline and shadow, per-character colours, and
// a ping-pong scroll for text wider than the label.
#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include "controls/BaseSkin.h"
#include "foundation/misc/ZuvMisc.h"

class QTimer;

// A 0x00BBGGRR colour as Qt takes it.
QColor ColorOf(TColor c);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TSkinLabel : public TBaseSkinControl {
 public:
  explicit TSkinLabel(TWinControl* aOwner);
  ~TSkinLabel() override;

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool Scroll() const { return FScroll; }
  void SetScroll(bool value);
  void SetScrollSpeed(int value);
  int ScrollDistance = 1;
  int ScrollPos() const { return FScrollPos; }
  bool ScrollEnable() const { return FScrollEnable; }
  void SetAlignment(TAlignment value);
  void SetLayout(TTextLayout value);
  void SetOutline(bool value);
  void SetOutlineColor(TColor value);
  void SetShadow(bool value);
  void SetShadowColor(TColor value);
  // Drops the scroll state (a message replaces the text).
  void ResetScroll();

  QFont Font;
  TColor FontColor = 0xFFFFFF;
  const TCaptionStyleList* CCL = nullptr;
  QString TagString;
  bool WordWrap = false;
  std::uint32_t WaitTicks = 3000;

  void DrawTo(TFastDIB& Dib) override;
  // One scroll step (the timer's tick).
  void ScrollStep();

 private:
  int textWidth() const;
  QString FCaption;
  bool FScroll = false, FScrollForward = false, FWait = false, FScrollEnable = false;
  int FScrollSpeed = 100, FScrollPos = 0, FOldWidth = 0;
  std::uint32_t FWaitTime = 0;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FOutline = true, FShadow = false;
  TColor FOutlineColor = 0, FShadowColor = 0;
  TFastDIB* FBufferBitmap = nullptr;
  std::unique_ptr<QTimer> FTimer;
};
