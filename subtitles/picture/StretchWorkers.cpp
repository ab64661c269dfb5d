/*
 * Hands one job at a time to waiting threads. Under FLock, a generation count tells them of new
 * work and a pending count tells Run when the last band is done.
 */
#include "subtitles/picture/StretchWorkers.h"

TStretchWorkers::TStretchWorkers(int bands) : FBands(bands < 1 ? 1 : bands) {
  for (int b = 1; b < FBands; ++b) FThreads.emplace_back([this, b] { work(b); });
}

TStretchWorkers::~TStretchWorkers() {
  {
    std::lock_guard<std::mutex> l(FLock);
    FQuit = true;
  }
  FStart.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TStretchWorkers::Run(const std::function<void(int)>& job) {
  {
    std::lock_guard<std::mutex> l(FLock);
    // A pointer is enough: Run returns only after the other bands have finished with the job.
    FJob = &job;
    FPending = FBands - 1;
    ++FGeneration;
  }
  FStart.notify_all();
  job(0);
  std::unique_lock<std::mutex> l(FLock);
  FDone.wait(l, [this] { return FPending == 0; });
  FJob = nullptr;
}

void TStretchWorkers::work(int band) {
  unsigned seen = 0;
  for (;;) {
    const std::function<void(int)>* job = nullptr;
    {
      std::unique_lock<std::mutex> l(FLock);
      // A thread that first gets here after Run raised the count still sees a difference and takes
      // the job.
      FStart.wait(l, [&] { return FQuit || FGeneration != seen; });
      if (FQuit) return;
      seen = FGeneration;
      job = FJob;
    }
    (*job)(band);
    std::lock_guard<std::mutex> l(FLock);
    if (--FPending == 0) FDone.notify_one();
  }
}
