/*
 * Feeds process and monotonic clock readings to one shared meter, under a lock, and reports the
 * load between its last two kept samples.
 */
#include "foundation/utils/CpuUsage.h"
#include <ctime>
#include <mutex>

namespace {

std::int64_t ClockNs(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::mutex gLock;
TProcessCpuMeter gMeter;

}  // namespace

void TProcessCpuMeter::Add(std::int64_t cpuNs, std::int64_t wallNs) {
  // A wall time that went backwards is still kept, and Usage gives 0 for that pair.
  if (FLast && wallNs - FLast->wall < kMinWindowNs && wallNs >= FLast->wall) return;
  FPrevious = FLast;
  FLast = TSample{cpuNs, wallNs};
}

int TProcessCpuMeter::Usage() const {
  if (!FPrevious || !FLast) return 0;
  const std::int64_t wall = FLast->wall - FPrevious->wall, cpu = FLast->cpu - FPrevious->cpu;
  if (wall <= 0 || cpu < 0) return 0;
  // Half the divisor rounds to nearest: 125 over 1000 gives 13000 / 1000 = 13.
  return int((cpu * 100 + wall / 2) / wall);
}

std::int64_t ProcessCpuTimeNs() { return ClockNs(CLOCK_PROCESS_CPUTIME_ID); }

void CollectCPUData() {
  const std::int64_t cpu = ProcessCpuTimeNs(), wall = ClockNs(CLOCK_MONOTONIC);
  std::lock_guard l(gLock);
  gMeter.Add(cpu, wall);
}

int GetCPUUsage(int cpu) {
  if (cpu != 0) return 0;
  std::lock_guard l(gLock);
  return gMeter.Usage();
}
