#pragma once
// Byte-position seeks of the stream formats without an index (program and transport streams):
// when the picture found from the estimate lies after the target, or none is left before the
// end, the search starts again further back.
#include <algorithm>
#include <cmath>
#include <cstdint>

// land(pos) reads from byte pos and tells whether it found a decodable picture at or before the
// target. Windows grow from a quarter of a second (at bytesPerSecond) by doubling, at most ten,
// never before start: the first that holds a start gives the one nearest before the target,
// give or take the window.
template <typename TLand>
void StepBackInWindows(std::int64_t estimate, std::int64_t start, double bytesPerSecond, TLand land) {
  for (int step = 0; step < 10; ++step) {
    const std::int64_t back = std::max<std::int64_t>(estimate - std::llround(bytesPerSecond * 0.25 * double(1 << step)), start);
    if (land(back) || back <= start) return;
  }
}
