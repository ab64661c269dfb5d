#pragma once
// The message queue of one thread: posted messages, messages sent from other threads or
// processes, and timers. A thread that runs a Qt event loop gets its queue drained by a small
// QObject living on it; other threads drain theirs with GetMessage/PeekMessage.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include "platform/win32/messages/WindowMessages.h"

class QObject;

namespace zuvmsg {

using TClock = std::chrono::steady_clock;
class TThreadQueue;

DWORD CurrentThreadId();

// A message sent from another thread or process. Completed exactly once: with the handler's
// result, or with 0 when it can no longer be handled.
class TSentCall {
 public:
  ~TSentCall();
  void complete(LRESULT result);

  MSG msg{};
  // A WM_COPYDATA block copied from another process; msg.lParam points at copyData.
  std::vector<char> copyBuffer;
  COPYDATASTRUCT copyData{};
  // Set for calls from another process (writes the reply); otherwise the waiter is woken.
  std::function<void(LRESULT)> onDone;
  std::shared_ptr<TThreadQueue> waiter;

 private:
  friend class TThreadQueue;
  std::atomic<bool> completed_{false};
  bool done_ = false;  // guarded by waiter->mutex_
  LRESULT result_ = 0;
};

class TThreadQueue : public std::enable_shared_from_this<TThreadQueue> {
 public:
  explicit TThreadQueue(DWORD threadId) : threadId_(threadId) {}
  DWORD threadId() const { return threadId_; }

  // Any thread. False (payload freed) once the thread has ended.
  bool post(const MSG& msg, TMessagePayload payload);
  bool send(std::shared_ptr<TSentCall> call);
  bool hasPending(HWND hwnd, UINT msg);
  // A destroyed window: its waiting messages (payloads freed) and timers go.
  void dropWindow(HWND hwnd);
  UINT_PTR setTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool killTimer(HWND hwnd, UINT_PTR id);
  bool isTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);

  // Owner thread only. A wait with a deadline gives up there (false).
  bool getMessage(MSG* out, HWND hwnd, UINT min, UINT max, bool wait, bool remove,
                  std::optional<TClock::time_point> until = std::nullopt);
  LRESULT waitForReply(TSentCall& call);
  // A descriptor that becomes readable when a message is sent to this thread, for waits outside
  // the queue; handleSentMessages answers those messages and resets it.
  int sentSignal();
  void handleSentMessages();
  TMessagePayload takeRetrieved(const MSG& msg);
  void attachEventLoop();
  void pumpAll();
  void shutdown();

 private:
  struct TPosted {
    MSG msg;
    TMessagePayload payload;
  };
  struct TTimer {
    HWND hwnd;
    UINT_PTR id;
    std::chrono::milliseconds interval;
    TClock::time_point due;
    TIMERPROC proc;
  };
  friend class TSentCall;
  void wake();  // mutex_ held
  void handleSent(std::unique_lock<std::mutex>& lock);
  void rearm();

  const DWORD threadId_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<TPosted> posted_;
  std::deque<std::shared_ptr<TSentCall>> sent_;
  std::vector<TTimer> timers_;
  bool dead_ = false;
  QObject* pump_ = nullptr;
  bool wakePending_ = false;
  int sentSignal_ = -1;
  // The payload of the message GetMessage/PeekMessage removed last, until it is dispatched.
  MSG retrievedMsg_{};
  TMessagePayload retrieved_ = NoMessagePayload();
};

std::shared_ptr<TThreadQueue> CurrentThreadQueue();
std::shared_ptr<TThreadQueue> FindThreadQueue(DWORD threadId);
// Ends the calling thread's queue now (its windows end silently).
void EndCurrentThreadQueue();

// Runs the procedure of a window of the calling thread (or a timer's procedure); the payload
// belongs to this message and is freed afterwards unless the handler takes it.
LRESULT DeliverMessage(const MSG& msg, TMessagePayload payload);
// Ends the windows of a thread that is gone, without calling their procedures.
void ForgetThreadWindows(DWORD threadId);

}  // namespace zuvmsg
