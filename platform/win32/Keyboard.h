#pragma once
// Whether a modifier key is held at the moment of the call. The windowing layer installs the
// source; without one (tools, tests) no key is down.
#include <functional>

enum class TModifierKey { Shift, Control, Alt };
using TKeyStateSource = std::function<bool(TModifierKey key)>;

void SetKeyStateSource(TKeyStateSource source);
bool IsModifierKeyDown(TModifierKey key);
// Shift, Ctrl or Alt.
bool AnyModifierKeyDown();
