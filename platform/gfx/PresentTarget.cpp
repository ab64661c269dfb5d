/*
 * Ties window handles to present targets in one map guarded by a mutex. A lookup returns shared
 * ownership, so a target in use outlives the removal of its entry.
 */
#include "platform/gfx/PresentTarget.h"

#include <map>
#include <mutex>
#include "platform/win32/messages/WindowMessages.h"

namespace {

std::mutex gLock;
std::map<HWND, std::shared_ptr<TPresentTarget>>& targets() {
  static std::map<HWND, std::shared_ptr<TPresentTarget>> t;
  return t;
}

}  // namespace

HWND CreatePresentWindow(std::shared_ptr<TPresentTarget> target) {
  const HWND hwnd = CreateMessageWindow(DefWindowProc);
  if (!hwnd) return 0;
  std::lock_guard<std::mutex> g(gLock);
  targets()[hwnd] = std::move(target);
  return hwnd;
}

void DestroyPresentWindow(HWND hwnd) {
  {
    // The lock ends before DestroyWindow, so code run by that call can still look up targets.
    std::lock_guard<std::mutex> g(gLock);
    targets().erase(hwnd);
  }
  DestroyWindow(hwnd);
}

std::shared_ptr<TPresentTarget> PresentTargetOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(gLock);
  const auto it = targets().find(hwnd);
  return it == targets().end() ? nullptr : it->second;
}
