#pragma once
// Automatic pan and scan: the picture zoomed so that the black bands it leaves on the screen
// shrink by the chosen share, when its aspect is beyond the chosen screen ratio.
#include <array>

struct TAutoPanScan {
  double ratio = 4.0 / 3;  // the screen ratio the rule compares with
  bool under = false;      // use when the picture is narrower than the ratio (else wider)
  int size = 70;           // share of the bands taken away, in percent
  int position = 0;        // 0 centred .. 100 the picture's bottom edge kept (the top cut instead)
};

// The pan and scan offsets (left, top, width, height, in percent of the fitted picture) for a
// picture of the aspect on a screen of the aspect; all zero when the rule does not apply.
std::array<int, 4> AutoPanScanOffsets(double pictureAspect, double screenAspect, const TAutoPanScan& rule);
