#include "platform/win32/messages/WindowTable.h"

#include <unistd.h>

#include <QHash>
#include <QtDebug>
#include <array>
#include <deque>
#include <random>
#include "platform/win32/messages/ProcessChannel.h"

namespace zuvmsg {

namespace {

struct TWindowRegistry {
  std::mutex mutex;
  std::array<std::shared_ptr<TWindowObject>, kMaxWindows + 1> entries;
  std::deque<DWORD> freeIndices;  // oldest freed first, so a stale handle is reused late
  // Each process starts at its own index, so a stale handle left by an earlier process with our
  // pid seldom names one of our windows.
  TWindowRegistry() {
    const DWORD start = std::random_device()() % kMaxWindows;
    for (DWORD i = 0; i < kMaxWindows; ++i) freeIndices.push_back(1 + (start + i) % kMaxWindows);
  }
};
TWindowRegistry& Windows() {
  static TWindowRegistry registry;
  return registry;
}

DWORD HandleValue(HWND hwnd) { return WindowValue(hwnd); }
DWORD HandleIndex(HWND hwnd) { return HandleValue(hwnd) & kMaxWindows; }

// The payload of the message being handled on this thread (innermost).
thread_local TMessagePayload* currentPayload = nullptr;

void ReleaseSlot(const TWindowObject& window) {
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  if (reg.entries[window.index].get() == &window) {
    reg.entries[window.index].reset();
    reg.freeIndices.push_back(window.index);
  }
}

}  // namespace

DWORD OwnProcessId() {
  static const DWORD pid = static_cast<DWORD>(getpid());
  return pid;
}

bool IsLocalHandle(HWND hwnd) {
  return hwnd && (HandleValue(hwnd) >> kWindowIndexBits) == OwnProcessId() &&
         HandleIndex(hwnd) != 0;
}

std::shared_ptr<TWindowObject> FindLocalWindow(HWND hwnd) {
  if (!IsLocalHandle(hwnd)) return nullptr;
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  auto window = reg.entries[HandleIndex(hwnd)];
  if (window && window->handle == hwnd && !window->destroying) return window;
  return nullptr;
}

std::shared_ptr<TThreadQueue> OwnerQueue(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  return window ? window->owner.lock() : nullptr;
}

// A window's timers live in its owner's queue; timers without a window in the caller's.
std::shared_ptr<TThreadQueue> TimerQueue(HWND hwnd) {
  return hwnd ? OwnerQueue(hwnd) : CurrentThreadQueue();
}

bool QueueSentCall(HWND hwnd, std::shared_ptr<TSentCall> call) {
  auto owner = OwnerQueue(hwnd);
  return owner && owner->send(std::move(call));
}

LRESULT DeliverMessage(const MSG& msg, TMessagePayload payload) {
  TMessagePayload* outer = currentPayload;
  currentPayload = &payload;
  struct TRestore {
    TMessagePayload* outer;
    ~TRestore() { currentPayload = outer; }
  } restore{outer};

  if (msg.message == WM_TIMER && msg.lParam) {
    reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
    return 0;
  }
  auto window = FindLocalWindow(msg.hwnd);
  if (!window || window->ownerThread != CurrentThreadId()) return 0;
  return window->proc.load()(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void ForgetThreadWindows(DWORD threadId) {
  std::vector<std::shared_ptr<TWindowObject>> gone;
  {
    auto& reg = Windows();
    std::lock_guard lock(reg.mutex);
    for (auto& slot : reg.entries) {
      if (slot && slot->ownerThread == threadId) {
        gone.push_back(std::move(slot));
        reg.freeIndices.push_back(gone.back()->index);
      }
    }
  }
}

}  // namespace zuvmsg

using namespace zuvmsg;

HWND CreateMessageWindow(WNDPROC proc, LONG_PTR userData) {
  if (!proc || OwnProcessId() > kMaxProcessId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto queue = CurrentThreadQueue();
  queue->attachEventLoop();
  auto window = std::make_shared<TWindowObject>();
  window->ownerThread = queue->threadId();
  window->owner = queue;
  window->proc = proc;
  window->userData = userData;
  auto& reg = Windows();
  std::lock_guard lock(reg.mutex);
  if (reg.freeIndices.empty()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  window->index = reg.freeIndices.front();
  reg.freeIndices.pop_front();
  window->handle = WindowFromValue((OwnProcessId() << kWindowIndexBits) | window->index);
  reg.entries[window->index] = window;
  return window->handle;
}

BOOL DestroyWindow(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->ownerThread != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (window->destroyStarted.exchange(true)) return TRUE;
  // The window is still a window while it handles the two destroy messages.
  window->proc.load()(hwnd, WM_DESTROY, 0, 0);
  window->proc.load()(hwnd, WM_NCDESTROY, 0, 0);
  window->destroying = true;
  if (auto owner = window->owner.lock()) owner->dropWindow(hwnd);
  ReleaseSlot(*window);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (IsLocalHandle(hwnd)) return FindLocalWindow(hwnd) ? TRUE : FALSE;
  return ChannelIsWindow(hwnd) ? TRUE : FALSE;
}

DWORD WindowProcessId(HWND hwnd) { return HandleValue(hwnd) >> kWindowIndexBits; }

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(IsLocalHandle(hwnd) || !hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) break;
      return reinterpret_cast<LONG_PTR>(window->proc.exchange(reinterpret_cast<WNDPROC>(value)));
    case GWLP_USERDATA:
      return window->userData.exchange(value);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc.load());
    case GWLP_USERDATA: return window->userData.load();
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsLocalHandle(hwnd)) {
    if (msg == WM_COPYDATA) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return FALSE;
    }
    return ChannelPost(hwnd, msg, wParam, lParam);
  }
  return PostMessageWithPayload(hwnd, msg, wParam, lParam, NoMessagePayload());
}

BOOL PostMessageWithPayload(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            TMessagePayload payload) {
  if (msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (!hwnd)
    return PostThreadMessageWithPayload(CurrentThreadId(), msg, wParam, lParam,
                                        std::move(payload));
  auto owner = OwnerQueue(hwnd);
  if (!owner || !owner->post(MSG{hwnd, msg, wParam, lParam, 0, {}}, std::move(payload))) {
    SetLastError(IsLocalHandle(hwnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessageWithPayload(threadId, msg, wParam, lParam, NoMessagePayload());
}

BOOL PostThreadMessageWithPayload(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam,
                                  TMessagePayload payload) {
  auto queue = threadId == CurrentThreadId() ? CurrentThreadQueue() : FindThreadQueue(threadId);
  if (!queue || !queue->post(MSG{nullptr, msg, wParam, lParam, 0, {}}, std::move(payload))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  PostThreadMessage(CurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsLocalHandle(hwnd)) return ChannelSend(hwnd, msg, wParam, lParam);
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const MSG message{hwnd, msg, wParam, lParam, 0, {}};
  if (window->ownerThread == CurrentThreadId()) return DeliverMessage(message, NoMessagePayload());
  auto self = CurrentThreadQueue();
  auto call = std::make_shared<TSentCall>();
  call->msg = message;
  call->waiter = self;
  auto owner = window->owner.lock();
  if (!owner || !owner->send(call)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return self->waitForReply(*call);
}

TMessagePayload TakeMessagePayload() {
  return currentPayload ? std::move(*currentPayload) : NoMessagePayload();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax) {
  CurrentThreadQueue()->getMessage(msg, hwnd, msgFilterMin, msgFilterMax, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT msgFilterMin, UINT msgFilterMax, UINT removeMsg) {
  if (removeMsg & PM_QS_SENDMESSAGE) {
    CurrentThreadQueue()->handleSentMessages();
    return FALSE;
  }
  return CurrentThreadQueue()->getMessage(msg, hwnd, msgFilterMin, msgFilterMax, false,
                                          (removeMsg & PM_REMOVE) != 0)
             ? TRUE
             : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::optional<TClock::time_point> until;
  if (milliseconds != INFINITE) until = TClock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  return CurrentThreadQueue()->getMessage(&msg, nullptr, 0, 0, true, false, until) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  auto queue = CurrentThreadQueue();
  // Only timers this thread set may name a procedure; a posted WM_TIMER cannot call an address.
  if (msg->message == WM_TIMER && msg->lParam &&
      !queue->isTimerProc(msg->hwnd, msg->wParam, reinterpret_cast<TIMERPROC>(msg->lParam)))
    return 0;
  return DeliverMessage(*msg, queue->takeRetrieved(*msg));
}

bool IsMessagePending(HWND hwnd, UINT msg) {
  auto owner = OwnerQueue(hwnd);
  return owner && owner->hasPending(hwnd, msg);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto queue = TimerQueue(hwnd);
  const UINT_PTR result = queue ? queue->setTimer(hwnd, id, elapse, proc) : 0;
  if (!result) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto queue = TimerQueue(hwnd);
  if (!queue || !queue->killTimer(hwnd, id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

UINT RegisterWindowMessage(const QString& name) {
  if (name.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // FNV-1a over the upper-cased UTF-16 units: the same number in every process, no shared table.
  std::uint32_t hash = 2166136261u;
  for (QChar c : name.toUpper()) {
    hash = (hash ^ (c.unicode() & 0xFF)) * 16777619u;
    hash = (hash ^ (c.unicode() >> 8)) * 16777619u;
  }
  const UINT id = 0xC000 + hash % 0x4000;
  static std::mutex mutex;
  static QHash<UINT, QString> seen;
  std::lock_guard lock(mutex);
  auto it = seen.find(id);
  if (it == seen.end())
    seen.insert(id, name.toUpper());
  else if (*it != name.toUpper())
    qWarning("registered window messages \"%s\" and \"%s\" share number %u", qPrintable(*it),
             qPrintable(name), id);
  return id;
}

bool InitialiseWindowMessages() {
  CurrentThreadQueue()->attachEventLoop();
  return StartProcessChannel();
}

void FinaliseWindowMessages() {
  StopProcessChannel();
  EndCurrentThreadQueue();
}

void SetInterProcessTimeout(DWORD milliseconds) { SetChannelTimeout(milliseconds); }
