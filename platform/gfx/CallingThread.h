#pragma once
// A thread that runs the tasks handed to it one after another while each caller waits: the
// thread an OpenGL context is current on. A task from the thread itself runs at once.
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TCallingThread final : public QThread {
 public:
  void Call(const std::function<void()>& f) {
    if (QThread::currentThread() == this) return f();
    std::unique_lock<std::mutex> l(FLock);
    bool done = false;
    FTasks.push_back([&] {
      f();
      std::lock_guard<std::mutex> g(FLock);
      done = true;
      FDone.notify_all();
    });
    FWake.notify_all();
    FDone.wait(l, [&] { return done; });
  }
  // The tasks queued so far run, then the thread ends.
  void Finish() {
    {
      std::lock_guard<std::mutex> g(FLock);
      FStop = true;
    }
    FWake.notify_all();
    wait();
  }

 protected:
  void run() override {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> l(FLock);
        FWake.wait(l, [&] { return FStop || !FTasks.empty(); });
        if (FTasks.empty()) return;
        task = std::move(FTasks.front());
        FTasks.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  std::deque<std::function<void()>> FTasks;
  bool FStop = false;
};
