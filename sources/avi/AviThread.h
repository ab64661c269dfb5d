#pragma once
// A thread of the AVI source: the index thread, which completes the pins' index lists, or a
// reader thread, which queues chunk data to the pins. Both are created suspended; stops are
// cooperative, and every pause of theirs ends early when they are told to stop or woken.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TAVIMediaPin;

class TAVIThread {
 public:
  TAVIThread(TAVIMediaPin* aPin, bool aIsIndex, bool isamv);
  // Terminates and waits.
  ~TAVIThread();
  TAVIThread(const TAVIThread&) = delete;
  TAVIThread& operator=(const TAVIThread&) = delete;

  void Resume();
  void Terminate();
  // Waits for the end of a resumed thread.
  void WaitFor();
  bool Terminated() const { return FTerminated; }
  bool Resumed() const { return FThread.joinable(); }
  // A pause of up to ms (no limit when negative) that Terminate or Wake cuts short.
  void Pause(int ms);
  void Wake();

  TAVIMediaPin* const FPin;
  const bool FIsIndex;
  const bool FIsAmv;
  std::atomic<bool> FIsDone{false};

 private:
  void Execute();

  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::mutex FWaitLock;
  std::condition_variable FWaitCond;
  bool FWoken = false;
};
