/*
 * Ends, keeps and frees opens: one already over hands its result on at once, one still waiting is
 * stored with its follow-up, which its final suspend calls.
 */
#include "player/session/OpenTask.h"

#include <QtGlobal>
#include "foundation/utils/CaughtErrors.h"

void TOpenTask::promise_type::unhandled_exception() noexcept {
  LogCaughtException(Q_FUNC_INFO);
  Result = false;
}

void TOpenTask::RunThen(const std::function<void(bool)>& then, bool result) noexcept {
  if (!then) return;
  try {
    then(result);
  } catch (...) {
    LogCaughtException(Q_FUNC_INFO);
  }
}

bool TOpenTasks::Keep(TOpenTask task, std::function<void(bool)> then) {
  if (task.Done()) {
    const bool result = task.Result();
    TOpenTask::RunThen(then, result);
    return result;
  }
  task.FHandle.promise().Then = std::move(then);
  FTasks.push_back(std::move(task));
  return true;
}

void TOpenTasks::Sweep() {
  std::erase_if(FTasks, [](const TOpenTask& t) { return t.Done(); });
}

void TOpenTasks::Abandon() {
  // One at a time: a frame's guards may look at what is still kept.
  while (!FTasks.empty()) {
    // Moved out before the pop, so the frame is destroyed at the end of this pass, when the list
    // no longer holds it.
    TOpenTask last = std::move(FTasks.back());
    FTasks.pop_back();
  }
}
