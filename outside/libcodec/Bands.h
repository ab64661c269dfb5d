#pragma once
// Work on a picture's rows cut into bands, one per thread, for pictures of HD size and up.
#include <functional>

// run(first, end) over [0, units); pictures below 720 lines (rows) stay on the calling thread.
void RunInBands(int units, int rows, int threads, const std::function<void(int, int)>& run);
