#include "platform/win32/Keyboard.h"
#include <mutex>

namespace {
std::mutex sourceLock;
TKeyStateSource keySource;
}  // namespace

void SetKeyStateSource(TKeyStateSource source) {
  std::lock_guard lock(sourceLock);
  keySource = std::move(source);
}

bool IsModifierKeyDown(TModifierKey key) {
  std::lock_guard lock(sourceLock);
  return keySource && keySource(key);
}

bool AnyModifierKeyDown() {
  return IsModifierKeyDown(TModifierKey::Shift) || IsModifierKeyDown(TModifierKey::Control) ||
         IsModifierKeyDown(TModifierKey::Alt);
}
