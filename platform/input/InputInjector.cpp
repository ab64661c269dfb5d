/*
 * Sends synthetic pointer, button and key events through the XTest extension, unless another
 * injector has been installed. The built-in one is created at the first request that finds none
 * installed, so a recorder set beforehand keeps the display from being opened. Without a display
 * or the extension its connection stays null and each call does nothing.
 */
#include "platform/input/InputInjector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include "platform/input/KeySyms.h"
#include <cstdlib>
#include <mutex>

namespace {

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
    // The last argument is a delay; CurrentTime is 0, so there is none.
    XTestFakeRelativeMotionEvent(FDisplay, dx, dy, CurrentTime);
    // Nothing reads events on this connection, so without the flush the request could sit in
    // Xlib's buffer.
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
    // The current keyboard layout may have no key for the symbol.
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
