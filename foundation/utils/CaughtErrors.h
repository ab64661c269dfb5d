#pragma once
// Handlers that must not let an exception out (a timer, a message, a teardown step) swallow it
// and go on; this says in the log what failed and why, under "rerudoza.errors".
#include <utility>

// Inside a catch block: logs the exception being handled. where: the function (Q_FUNC_INFO);
// step: which part of it, when it has several.
void LogCaughtException(const char* where, const char* step = nullptr);

// Runs f; an exception it throws is logged and swallowed.
template <class F>
void Guarded(const char* where, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (...) {
    LogCaughtException(where);
  }
}
