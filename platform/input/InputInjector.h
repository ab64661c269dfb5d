#pragma once
// Synthetic input sent to the system as if the user moved the pointer, pressed a button or a
// key: the remote-control simulator drives the desktop with it. Tests install a recorder.
#include <cstdint>
#include <memory>

enum class TInjectedButton { Left, Middle, Right };

class IInputInjector {
 public:
  virtual ~IInputInjector() = default;
  virtual void MoveBy(int dx, int dy) = 0;
  virtual void Button(TInjectedButton button, bool down) = 0;
  // A virtual-key code without modifiers.
  virtual void Key(std::uint8_t vk, bool down) = 0;
};

// The injector in use: the X server's test extension, or one that does nothing when there is no
// X display.
IInputInjector& InputInjector();
// Replaces it (nullptr restores the system's); the caller keeps ownership.
void SetInputInjector(IInputInjector* injector);
