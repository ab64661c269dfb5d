#pragma once
// The seven skin pictures the on-screen display shares: filled from the current skin by the
// skin loader and read by the video transform's menus and the idle picture.
#include "foundation/graphics/FastDIB.h"

enum TFrameSlot : int {
  fsTopNormal = 1,  // "TopNMenu.bmp"
  fsTopSelected,    // "TopSMenu.bmp"
  fsControlMenu,    // "CtrlMenu.bmp"
  fsTrackBar,       // "TrackBar.bmp"
  fsTrackBarTip,    // "TrBarTip.bmp"
  fsVolumeTip,      // "VolTip.bmp"
  fsBackground,     // "bg_center.png" or "Backgrnd.bmp"
};
inline constexpr int FrameSlotCount = 7;

// The picture of a slot (1..7); made at first use, lives as long as the program.
TFastDIB& FrameDIB(int slot);
// The skin file of slots 1..6 (slot 7 has two).
const char16_t* FrameDIBFileName(int slot);
