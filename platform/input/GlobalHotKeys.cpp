/*
 * Takes keys from the whole desktop by grabbing them on the X root window and reports their
 * presses by id. The free functions go through one shared object, which opens its own display
 * connection at first use and, if that succeeds, starts a listening thread. That thread and the
 * callers share the connection, the grab table and the handler under one mutex. Xlib reports a
 * refused grab through a process-wide error handler, so registration swaps one in around its
 * requests.
 */
#include "platform/input/GlobalHotKeys.h"
#include <X11/Xlib.h>
#include <poll.h>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include "platform/input/KeySyms.h"

namespace {

struct TGrab {
  KeyCode code;
  unsigned mask;
};

// The lock keys must not stop a hot key: each grab is made with every mix of them.
const unsigned LockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

std::atomic<bool> gGrabFailed{false};
// Stands in for Xlib's default handler, which would end the program on a refused grab; Xlib
// ignores the result.
int OnGrabError(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) gGrabFailed = true;
  return 0;
}

class THotKeys {
 public:
  static THotKeys& Instance() {
    static THotKeys keys;
    return keys;
  }
  bool Register(int id, unsigned modifiers, std::uint8_t vk) {
    std::lock_guard<std::mutex> l(FLock);
    if (!FDisplay) return true;
    const KeySym sym = KeySymOf(vk);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(FDisplay, sym);
    if (!code) return false;
    unsigned mask = 0;
    if (modifiers & HotKeyShift) mask |= ShiftMask;
    if (modifiers & HotKeyControl) mask |= ControlMask;
    if (modifiers & HotKeyAlt) mask |= Mod1Mask;
    UngrabLocked(id);
    const Window root = DefaultRootWindow(FDisplay);
    // Errors arrive late, so earlier requests are settled under the old handler before the flag is
    // cleared; the second XSync brings in this grab's errors before the handler is put back.
    XSync(FDisplay, False);
    gGrabFailed = false;
    XErrorHandler old = XSetErrorHandler(OnGrabError);
    for (unsigned lock : LockMasks) XGrabKey(FDisplay, code, mask | lock, root, False, GrabModeAsync, GrabModeAsync);
    XSync(FDisplay, False);
    XSetErrorHandler(old);
    if (gGrabFailed) {
      // Some of the lock mixes may have been granted, so all are released.
      for (unsigned lock : LockMasks) XUngrabKey(FDisplay, code, mask | lock, root);
      XSync(FDisplay, False);
      return false;
    }
    FGrabs[id] = {code, mask};
    return true;
  }
  void Unregister(int id) {
    std::lock_guard<std::mutex> l(FLock);
    if (FDisplay) UngrabLocked(id);
  }
  void SetHandler(std::function<void(int)> handler) {
    std::lock_guard<std::mutex> l(FLock);
    FHandler = std::move(handler);
  }

 private:
  THotKeys() {
    if (std::getenv("DISPLAY")) FDisplay = XOpenDisplay(nullptr);
    if (FDisplay) FListener = std::thread([this] { Listen(); });
  }
  ~THotKeys() {
    FStop = true;
    if (FListener.joinable()) FListener.join();
    if (FDisplay) XCloseDisplay(FDisplay);
  }
  void UngrabLocked(int id) {
    const auto it = FGrabs.find(id);
    if (it == FGrabs.end()) return;
    for (unsigned lock : LockMasks) XUngrabKey(FDisplay, it->second.code, it->second.mask | lock, DefaultRootWindow(FDisplay));
    XFlush(FDisplay);
    FGrabs.erase(it);
  }
  // Waits for the grabbed keys' presses and hands their ids to the handler.
  void Listen() {
    pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
    while (!FStop) {
      // The 200 ms limit lets the loop notice FStop, which the destructor sets before it joins.
      if (poll(&fd, 1, 200) <= 0) continue;
      std::function<void(int)> handler;
      std::vector<int> pressed;
      {
        std::lock_guard<std::mutex> l(FLock);
        while (XPending(FDisplay)) {
          XEvent e;
          XNextEvent(FDisplay, &e);
          if (e.type != KeyPress) continue;
          // Lock bits are dropped to match the stored mask: Control with Mod2 gives 4 | 16 = 20,
          // and 20 & 13 = 4.
          const unsigned mask = e.xkey.state & (ShiftMask | ControlMask | Mod1Mask);
          for (const auto& [id, grab] : FGrabs)
            if (grab.code == e.xkey.keycode && grab.mask == mask) pressed.push_back(id);
        }
        handler = FHandler;
      }
      // Called without the lock, so the handler may itself register or unregister keys.
      if (handler)
        for (int id : pressed) handler(id);
    }
  }
  std::mutex FLock;
  Display* FDisplay = nullptr;
  std::map<int, TGrab> FGrabs;
  std::function<void(int)> FHandler;
  std::atomic<bool> FStop{false};
  std::thread FListener;
};

}  // namespace

bool RegisterGlobalHotKey(int id, unsigned modifiers, std::uint8_t vk) { return THotKeys::Instance().Register(id, modifiers, vk); }
void UnregisterGlobalHotKey(int id) { THotKeys::Instance().Unregister(id); }
void SetGlobalHotKeyHandler(std::function<void(int)> handler) { THotKeys::Instance().SetHandler(std::move(handler)); }
