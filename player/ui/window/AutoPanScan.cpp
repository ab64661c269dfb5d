#include "player/ui/window/AutoPanScan.h"

#include <algorithm>
#include <cmath>

std::array<int, 4> AutoPanScanOffsets(double pictureAspect, double screenAspect, const TAutoPanScan& rule) {
  if (!(pictureAspect > 0) || !(screenAspect > 0) || !(rule.ratio > 0) || !std::isfinite(pictureAspect) ||
      !std::isfinite(screenAspect))
    return {0, 0, 0, 0};
  const bool applies = rule.under ? pictureAspect < rule.ratio : pictureAspect > rule.ratio;
  if (!applies) return {0, 0, 0, 0};
  // Fitted to the screen, the picture leaves bands across its narrower side; zooming by the
  // aspects' ratio would fill the screen.
  const double full = std::max(pictureAspect / screenAspect, screenAspect / pictureAspect) - 1;
  const double grow = full * std::clamp(rule.size, 0, 100) / 100;
  const int grown = int(std::lround(grow * 100));
  const double up = 0.5 + std::clamp(rule.position, 0, 100) / 200.0;
  return {-int(std::lround(grow * 50)), -int(std::lround(grow * 100 * up)), grown, grown};
}
