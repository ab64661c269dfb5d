#pragma once
// A few threads kept for large blits: each call runs one job per band, band 0 on the caller's
// thread, and returns when every band is done. The threads start with the first large blit and
// end with their owner.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TStretchWorkers {
 public:
  explicit TStretchWorkers(int bands);
  ~TStretchWorkers();
  TStretchWorkers(const TStretchWorkers&) = delete;
  TStretchWorkers& operator=(const TStretchWorkers&) = delete;

  int Bands() const { return FBands; }
  void Run(const std::function<void(int band)>& job);

 private:
  void work(int band);
  int FBands;
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FStart, FDone;
  const std::function<void(int)>* FJob = nullptr;
  unsigned FGeneration = 0;
  int FPending = 0;
  bool FQuit = false;
};
