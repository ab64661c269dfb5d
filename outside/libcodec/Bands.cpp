/*
 * Splits the units into bands, runs the first on the calling thread and the others on workers, and
 * joins them before returning.
 */
#include "outside/libcodec/Bands.h"

#include <algorithm>
#include <thread>
#include <vector>

void RunInBands(int units, int rows, int threads, const std::function<void(int, int)>& run) {
  const int bands = std::clamp(rows >= 720 ? threads : 1, 1, 16);
  if (bands == 1 || units < bands) {
    run(0, units);
    return;
  }
  std::vector<std::thread> workers;
  // Rounded up: 10 units in 4 bands give 0-3, 3-6, 6-9 and 9-10.
  const int step = (units + bands - 1) / bands;
  for (int b = 1; b < bands && b * step < units; ++b) workers.emplace_back(run, b * step, std::min(units, (b + 1) * step));
  run(0, std::min(units, step));
  for (std::thread& t : workers) t.join();
}
