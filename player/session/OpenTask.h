#pragma once
// An open that waits (for its graph's build, an address's probe) without a message loop of its
// own: it runs at once up to its first wait and goes on from there when that is over, on the
// window's thread, from the window's own loop. An open awaits the steps it is made of (co_await); the outermost one is
// kept by the session (TOpenTasks) and hands its result to a follow-up when it ends.
#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

class TOpenTask {
 public:
  struct promise_type {
    bool Result = false;
    std::coroutine_handle<> Waiter;  // the open this step belongs to
    std::function<void(bool)> Then;  // the outermost open's follow-up

    TOpenTask get_return_object() { return TOpenTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct TFinal {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.Waiter) return p.Waiter;
        // The frame stays until its keeper frees it; nothing of it is touched after the follow-up.
        const std::function<void(bool)> then = std::move(p.Then);
        RunThen(then, p.Result);
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    TFinal final_suspend() noexcept { return {}; }
    void return_value(bool result) { Result = result; }
    // A step that throws ends its open as failed; the open's guards have restored its state.
    void unhandled_exception() noexcept;
  };

  TOpenTask(TOpenTask&& other) noexcept : FHandle(std::exchange(other.FHandle, {})) {}
  TOpenTask& operator=(TOpenTask&& other) noexcept {
    if (this != &other) {
      if (FHandle) FHandle.destroy();
      FHandle = std::exchange(other.FHandle, {});
    }
    return *this;
  }
  ~TOpenTask() {
    if (FHandle) std::exchange(FHandle, {}).destroy();
  }

  bool Done() const { return !FHandle || FHandle.done(); }
  // Valid once Done.
  bool Result() const { return FHandle && FHandle.promise().Result; }

  // co_await on a step: the open goes on when the step has ended, with its result.
  bool await_ready() const noexcept { return Done(); }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { FHandle.promise().Waiter = waiter; }
  bool await_resume() const noexcept { return Result(); }

 private:
  explicit TOpenTask(std::coroutine_handle<promise_type> h) : FHandle(h) {}
  friend class TOpenTasks;
  static void RunThen(const std::function<void(bool)>& then, bool result) noexcept;

  std::coroutine_handle<promise_type> FHandle;
};

// The outermost opens under way, kept until they are over. Those left when their keeper goes end
// with it: their steps never go on, their guards run.
class TOpenTasks {
 public:
  TOpenTasks() = default;
  TOpenTasks(const TOpenTasks&) = delete;
  TOpenTasks& operator=(const TOpenTasks&) = delete;
  ~TOpenTasks() { Abandon(); }

  // Its result goes to then, at once when the open is already over. True when it ended well or
  // is still under way.
  bool Keep(TOpenTask task, std::function<void(bool)> then);
  // Frees the opens that are over; never from inside one's follow-up.
  void Sweep();
  void Abandon();

 private:
  std::vector<TOpenTask> FTasks;
};
