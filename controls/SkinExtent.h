#pragma once
// Sizes and positions a skin gives are held to what the screens can show: a skin file may claim
// any number, and each control's bitmap is as large as the control.
#include <algorithm>

// The largest extent a skin may give: the screens' whole width or height, whichever is larger,
// and never less than a large monitor's.
int SkinExtentLimit();
inline int ClampSkinExtent(int value) {
  const int limit = SkinExtentLimit();
  return std::clamp(value, -limit, limit);
}
