/*
 * Builds the whole set of pictures on the first call and hands out references by slot number.
 * Slots out of range differ: FrameDIB clamps them to 1..7, while FrameDIBFileName answers with the
 * background's name.
 */
#include "foundation/graphics/FrameDIBs.h"
#include <algorithm>
#include <array>
#include <memory>

TFastDIB& FrameDIB(int slot) {
  static std::array<std::unique_ptr<TFastDIB>, FrameSlotCount> dibs = [] {
    std::array<std::unique_ptr<TFastDIB>, FrameSlotCount> made;
    for (auto& d : made) d = std::make_unique<TFastDIB>();
    return made;
  }();
  return *dibs[std::size_t(std::clamp(slot, 1, FrameSlotCount) - 1)];
}

const char16_t* FrameDIBFileName(int slot) {
  static const char16_t* const names[] = {u"TopNMenu.bmp", u"TopSMenu.bmp", u"CtrlMenu.bmp",
                                          u"TrackBar.bmp", u"TrBarTip.bmp", u"VolTip.bmp"};
  return slot >= 1 && slot <= 6 ? names[slot - 1] : u"bg_center.png";
}
