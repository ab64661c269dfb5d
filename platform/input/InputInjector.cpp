#include "platform/input/InputInjector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdlib>
#include <mutex>

namespace {

// The virtual-key codes the simulator sends, as X key symbols.
KeySym KeySymOf(std::uint8_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    default: return NoSymbol;
  }
}

class TXTestInjector final : public IInputInjector {
 public:
  TXTestInjector() {
    if (std::getenv("DISPLAY")) FDisplay = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (FDisplay && !XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) {
      XCloseDisplay(FDisplay);
      FDisplay = nullptr;
    }
  }
  ~TXTestInjector() override {
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  void MoveBy(int dx, int dy) override {
    std::lock_guard<std::mutex> l(FLock);
    if (!FDisplay) return;
    XTestFakeRelativeMotionEvent(FDisplay, dx, dy, CurrentTime);
    XFlush(FDisplay);
  }
  void Button(TInjectedButton button, bool down) override {
    std::lock_guard<std::mutex> l(FLock);
    if (!FDisplay) return;
    const unsigned number = button == TInjectedButton::Left ? 1 : button == TInjectedButton::Middle ? 2 : 3;
    XTestFakeButtonEvent(FDisplay, number, down ? True : False, CurrentTime);
    XFlush(FDisplay);
  }
  void Key(std::uint8_t vk, bool down) override {
    std::lock_guard<std::mutex> l(FLock);
    if (!FDisplay) return;
    const KeySym sym = KeySymOf(vk);
    if (sym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(FDisplay, sym);
    if (!code) return;
    XTestFakeKeyEvent(FDisplay, code, down ? True : False, CurrentTime);
    XFlush(FDisplay);
  }

 private:
  std::mutex FLock;
  Display* FDisplay = nullptr;
};

IInputInjector* Installed = nullptr;

}  // namespace

IInputInjector& InputInjector() {
  if (Installed) return *Installed;
  static TXTestInjector system;
  return system;
}

void SetInputInjector(IInputInjector* injector) { Installed = injector; }
