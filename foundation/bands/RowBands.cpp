#include "foundation/bands/RowBands.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBandBytes = 1024 * 1024;  // below this a band costs more to hand out than to do
// A full-HD picture is still in the caches when its copy or conversion starts, and one thread goes
// through it faster than several fetching it from another core; a 4K one is read from memory.
constexpr std::size_t kCachedBytes = 6 * 1024 * 1024;
constexpr int kMaxBands = 4;

thread_local bool tInBand = false;  // a band that asks for bands does its part itself

class TBandPool {
 public:
  TBandPool() {
    const int cpus = int(std::thread::hardware_concurrency());
    const int workers = std::clamp(cpus - 1, 0, kMaxBands - 1);
    for (int i = 0; i < workers; ++i) std::thread([this, i] { Serve(i + 1); }).detach();
    FWorkers = workers;
  }

  int Workers() const { return FWorkers; }

  // Band 0 on the calling thread, bands 1.. on the workers; false when another job has them.
  bool Run(int units, int bands, const std::function<void(int, int)>& work) {
    std::unique_lock<std::mutex> job(FJob, std::try_to_lock);
    if (!job.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> l(FLock);
      FWork = &work;
      FUnits = units;
      FBands = bands;
      FPending = bands - 1;
      ++FGeneration;
    }
    FStart.notify_all();
    tInBand = true;
    RunBand(work, units, bands, 0);
    tInBand = false;
    std::unique_lock<std::mutex> l(FLock);
    FDone.wait(l, [this] { return FPending == 0; });
    FWork = nullptr;
    return true;
  }

 private:
  static void RunBand(const std::function<void(int, int)>& work, int units, int bands, int band) {
    const int step = (units + bands - 1) / bands;
    const int first = band * step, end = std::min(units, first + step);
    if (first < end) work(first, end);
  }

  void Serve(int band) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(int, int)>* work;
      int units, bands;
      {
        std::unique_lock<std::mutex> l(FLock);
        FStart.wait(l, [&] { return FGeneration != seen; });
        seen = FGeneration;
        if (band >= FBands) continue;
        work = FWork;
        units = FUnits;
        bands = FBands;
      }
      tInBand = true;
      RunBand(*work, units, bands, band);
      tInBand = false;
      std::lock_guard<std::mutex> l(FLock);
      if (--FPending == 0) FDone.notify_one();
    }
  }

  std::mutex FJob;  // one job at a time
  std::mutex FLock;
  std::condition_variable FStart, FDone;
  const std::function<void(int, int)>* FWork = nullptr;
  int FUnits = 0, FBands = 0, FPending = 0, FWorkers = 0;
  std::uint64_t FGeneration = 0;
};

TBandPool& pool() {
  // Never destroyed: its threads wait on it until the process ends.
  static TBandPool* p = new TBandPool;
  return *p;
}

}  // namespace

void RunInRowBands(int units, std::size_t bytes, const std::function<void(int, int)>& work) {
  if (units <= 0) return;
  if (bytes < kCachedBytes) {
    work(0, units);
    return;
  }
  const int bands = std::min({kMaxBands, units, int(bytes / kBandBytes)});
  if (bands >= 2 && !tInBand) {
    TBandPool& p = pool();
    if (p.Run(units, std::min(bands, p.Workers() + 1), work)) return;
  }
  work(0, units);
}
