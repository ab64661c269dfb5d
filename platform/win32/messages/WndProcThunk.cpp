/*
 * Gives a function object the shape of a plain WNDPROC by pairing each table slot with its own
 * template-made function. MakeWndProcThunk fills the first empty slot and returns that slot's
 * function; a message then enters Trampoline, which looks its slot up again. FreeWndProcThunk
 * empties the slot for reuse. One mutex guards the table in all three.
 */
#include "platform/win32/messages/WndProcThunk.h"

#include <array>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Thunks are a fixed set of functions, so no code is made at run time.
constexpr std::size_t kThunks = 64;

struct TThunkTable {
  std::mutex mutex;
  std::array<std::shared_ptr<TWndProcFunction>, kThunks> functions;
};
TThunkTable& Thunks() {
  static TThunkTable table;
  return table;
}

template <std::size_t N>
LRESULT Trampoline(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<TWndProcFunction> function;
  {
    auto& table = Thunks();
    std::lock_guard lock(table.mutex);
    // Copied under the lock but called after it: the function may itself make or free thunks, and
    // the copy keeps it alive if its slot is emptied meanwhile.
    function = table.functions[N];
  }
  return function ? (*function)(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

template <std::size_t... I>
constexpr std::array<WNDPROC, kThunks> MakeTrampolines(std::index_sequence<I...>) {
  return {&Trampoline<I>...};
}
constexpr std::array<WNDPROC, kThunks> kTrampolines = MakeTrampolines(std::make_index_sequence<kThunks>{});

}  // namespace

WNDPROC MakeWndProcThunk(TWndProcFunction function) {
  if (!function) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& table = Thunks();
  std::lock_guard lock(table.mutex);
  for (std::size_t i = 0; i < kThunks; ++i) {
    if (!table.functions[i]) {
      table.functions[i] = std::make_shared<TWndProcFunction>(std::move(function));
      return kTrampolines[i];
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

void FreeWndProcThunk(WNDPROC thunk) {
  auto& table = Thunks();
  std::lock_guard lock(table.mutex);
  for (std::size_t i = 0; i < kThunks; ++i)
    if (kTrampolines[i] == thunk) table.functions[i].reset();
}
