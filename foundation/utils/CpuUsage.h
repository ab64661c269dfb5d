#pragma once
// The player's own processor use, as top counts it for a process: the user and system time of
// all its threads over the wall time between two samples, 100 for each core kept busy.
#include <cstdint>
#include <optional>

// Samples of the process's processor time and of the wall clock, in nanoseconds.
class TProcessCpuMeter {
 public:
  // A sample sooner than this after the last kept one is not kept: two callers a moment apart
  // would otherwise measure a few clock ticks.
  static constexpr std::int64_t kMinWindowNs = 250'000'000;
  void Add(std::int64_t cpuNs, std::int64_t wallNs);
  // The use between the last two kept samples in whole percent of one core; 0 before two exist.
  int Usage() const;

 private:
  struct TSample {
    std::int64_t cpu, wall;
  };
  std::optional<TSample> FPrevious, FLast;
};

// The processor time of every thread of this process so far, user and system.
std::int64_t ProcessCpuTimeNs();

// Takes a new sample of the player's processor time.
void CollectCPUData();
// The player's use between the last two samples (TProcessCpuMeter::Usage); the process is the
// one instance, so every index but 0 gives 0.
int GetCPUUsage(int cpu);
