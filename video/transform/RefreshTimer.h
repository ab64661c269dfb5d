#pragma once
// A repeating timer on a thread of its own, for the repaint of a paused picture: the streaming
// thread arms it and the repaint runs on the timer's thread, never on a thread that holds the
// frame lock.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TRefreshTimer {
 public:
  TRefreshTimer() = default;
  ~TRefreshTimer() { Disable(); }
  TRefreshTimer(const TRefreshTimer&) = delete;
  TRefreshTimer& operator=(const TRefreshTimer&) = delete;

  bool HasHandler() const {
    std::lock_guard<std::mutex> g(FLock);
    return bool(FOnTimer);
  }
  // Sets the handler and interval and starts ticking (a running timer keeps running).
  void Enable(std::function<void()> onTimer, std::chrono::milliseconds interval) {
    std::lock_guard<std::mutex> g(FLock);
    FOnTimer = std::move(onTimer);
    FInterval = interval;
    if (FThread.joinable()) return;
    FStop = false;
    FThread = std::thread([this] { Run(); });
  }
  void Disable() {
    {
      std::lock_guard<std::mutex> g(FLock);
      FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> l(FLock);
    while (!FStop) {
      if (FWake.wait_for(l, FInterval, [this] { return FStop; })) break;
      const std::function<void()> f = FOnTimer;
      l.unlock();
      if (f) f();
      l.lock();
    }
  }

  mutable std::mutex FLock;
  std::condition_variable FWake;
  std::function<void()> FOnTimer;
  std::chrono::milliseconds FInterval{33};
  bool FStop = false;
  std::thread FThread;
};
