#pragma once
// The processor time the calling thread has spent since the clock was made, for tests that
// compare how work grows with its input: unlike the wall clock it leaves out the time the thread
// waits for a processor, which on a busy machine can be most of it.
#include <ctime>

class TThreadProcessorClock {
 public:
  TThreadProcessorClock() : FStart(now()) {}
  double Seconds() const { return now() - FStart; }

 private:
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  }
  double FStart;
};
