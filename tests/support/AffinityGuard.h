#pragma once
// Pins the calling thread (and the threads it starts) to the first few processors it may run on,
// for a test's scope, and puts the old mask back afterwards.
#include <sched.h>

class AffinityGuard {
 public:
  explicit AffinityGuard(int processors) {
    CPU_ZERO(&FOld);
    if (sched_getaffinity(0, sizeof FOld, &FOld) != 0) return;
    FAvailable = CPU_COUNT(&FOld);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
      if (CPU_ISSET(cpu, &FOld)) CPU_SET(cpu, &fewer), ++taken;
    FPinned = sched_setaffinity(0, sizeof fewer, &fewer) == 0;
  }
  ~AffinityGuard() {
    if (FPinned) sched_setaffinity(0, sizeof FOld, &FOld);
  }
  AffinityGuard(const AffinityGuard&) = delete;
  AffinityGuard& operator=(const AffinityGuard&) = delete;
  // Whether the thread runs on the fewer processors now, and how many it had before.
  bool Pinned() const { return FPinned; }
  int Available() const { return FAvailable; }

 private:
  cpu_set_t FOld;
  int FAvailable = 0;
  bool FPinned = false;
};
