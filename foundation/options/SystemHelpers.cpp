#include "foundation/options/SystemHelpers.h"
#include <QCoreApplication>
#include <malloc.h>
#include <atomic>
#include <thread>
#include "foundation/general/ProcessHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/ProcessQueries.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/registry/Registry.h"

bool UacConsentWatchActive = false;

void ProcessAllMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT && !msg.hwnd) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the loop that owns the queue ends
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void TrimWorkingSet() {
  // Handing freed memory back takes milliseconds: a thread of its own does it, one at a time.
  static std::atomic<bool> running{false};
  if (running.exchange(true)) return;
  std::thread([] {
    malloc_trim(0);
    running = false;
  }).detach();
}

void ReRegisterWindowsMediaDlls() {
  try {
    if (MessageBoxW(nullptr, InternalMessageText(QStringLiteral("QueryFixWMMediaDLL")), QString(),
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
    for (const char* dll : {"wmvdmod.dll", "wmadmod.dll", "wmsdmod.dll", "wmspdmod.dll", "wmcore.dll", "msdmo.dll"})
      RegisterComServerDll(QString::fromLatin1(dll));
    MessageBoxW(nullptr, InternalMessageText(QStringLiteral("FixedWMMediaDLL")), QString(), MB_OK);
  } catch (...) {
  }
}

void WatchUacConsentAndReload(TUacWatchHost& host) {
  bool prompts = false;
  {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"), false)) {
      // A missing value raises to the caller.
      prompts = reg.ReadInteger(QStringLiteral("EnableLUA")) == 1 &&
                reg.ReadInteger(QStringLiteral("ConsentPromptBehaviorAdmin")) != 0;
      reg.CloseKey();
    }
  }
  UacConsentWatchActive = true;
  try {
    while (prompts && UacConsentWatchActive) {
      host.Wait(1000);
      if (!UacConsentWatchActive || !host.MediaStillRunning()) break;
      if (!IsProcessRunning(QStringLiteral("consent.exe"))) {
        host.Wait(1000);
        host.ReLoadMovie(false);
        break;
      }
    }
  } catch (...) {
  }
  UacConsentWatchActive = false;
}
