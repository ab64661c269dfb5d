#pragma once
// The skin's tab control (the album tabs): a row of tabs in a skin window, with a background colour
// of its own. Multi-line rows wrap into scrolling here, as a tab bar does.
#include <QStringList>
#include <functional>
#include "foundation/misc/ZuvMisc.h"
#include "platform/vcl/Controls.h"

class QTabBar;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TSkinTabControl : public TWinControl {
 public:
  explicit TSkinTabControl(TWinControl* owner);
  void SetTabs(const QStringList& tabs);
  QStringList Tabs() const;
  // -1: no tab selected. Setting it fires no change event.
  void SetTabIndex(int index);
  int TabIndex() const;
  void SetTabPosition(TTabPosition position);
  void SetColor(TColor color);
  TColor Color() const { return FColor; }
  bool MultiLine = true;
  // The user chose another tab.
  std::function<void(TSkinTabControl*)> OnChange;
  // The pointer rests over a tab (-1: over no tab).
  std::function<void(TSkinTabControl*, int tab)> OnTabMouseMove;
  QTabBar* Bar();

 private:
  QTabBar* FBar = nullptr;
  TColor FColor = TColor(0xFFFFFF);
  bool FUpdating = false;
};
