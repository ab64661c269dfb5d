/*
 * Collects the events of a running graph, merges the renderers' end-of-stream notices into one,
 * and wakes whoever waits for them. FMutex guards the state, and Notify and Queue both end in
 * queueLocked, which records a completion code, fills the queue, wakes waiters on FChanged and
 * posts to the window. GetEvent takes from that queue, while WaitForCompletion looks only at the
 * recorded code. ResetCompletion has to come before a run's renderers can report, or their notices
 * would count towards the previous run.
 */
#include "platform/dshow/graph/GraphEvents.h"

#include "platform/win32/messages/WindowMessages.h"

namespace {
bool isCompletion(LONG code) { return code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT; }
// A negative timeout waits without limit.
DWORD waitLimit(LONG ms) { return ms < 0 ? INFINITE : DWORD(ms); }
}  // namespace

// With two renderers, a first EC_COMPLETE naming A makes the count 1, a repeat from A leaves it at
// 1, and one from B makes it 2, so a single event is queued. A notice with param2 of 0 names
// nobody and counts each time.
void TGraphEvents::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  std::unique_lock lock(FMutex);
  if (code == EC_COMPLETE && !FCancelled.count(EC_COMPLETE)) {
    // One per run: the last renderer's end of stream completes the graph. A renderer that
    // names itself (param2) counts once.
    if (param2 == 0 || FCompletedBy.insert(param2).second) ++FCompleted;
    if (FCompleteSent || FCompleted < FRenderers) return;
    FCompleteSent = true;
    queueLocked(lock, Event{EC_COMPLETE, LONG_PTR(S_OK), 0});
    return;
  }
  // Once default handling is cancelled, EC_COMPLETE also comes this way, uncounted and with the
  // sender's own parameters.
  queueLocked(lock, Event{code, param1, param2});
}

// Events already queued stay there; only the counting and the code that WaitForCompletion looks at
// start afresh.
void TGraphEvents::ResetCompletion(int renderers) {
  std::lock_guard lock(FMutex);
  FRenderers = renderers;
  FCompleted = 0;
  FCompletedBy.clear();
  FCompleteSent = false;
  FCompletionCode = 0;
}

bool TGraphEvents::RunCompleted() {
  std::lock_guard lock(FMutex);
  return FCompleteSent;
}

void TGraphEvents::Queue(LONG code, LONG_PTR param1, LONG_PTR param2) {
  std::unique_lock lock(FMutex);
  queueLocked(lock, Event{code, param1, param2});
}

// Expects the lock held and returns with it held, but lets go of it around PostMessage, so state
// read before the call may have changed after it.
void TGraphEvents::queueLocked(std::unique_lock<std::mutex>& lock, const Event& e) {
  // The first completion code of a run wins. It is recorded before the NONOTIFY check, so
  // WaitForCompletion still works when nothing is queued.
  if (isCompletion(e.code) && !FCompletionCode) FCompletionCode = e.code;
  if (FFlags & AM_MEDIAEVENT_NONOTIFY) {
    FChanged.notify_all();
    return;
  }
  FQueue.push_back(e);
  FHasEvents.Set();
  // Copied under the lock, because SetNotifyWindow may change the fields once it is released.
  const OAHWND window = FWindow;
  const LONG message = FMessage;
  const LONG_PTR instance = FInstance;
  FChanged.notify_all();
  lock.unlock();
  if (window) PostMessage(reinterpret_cast<HWND>(window), UINT(message), 0, LPARAM(instance));
  lock.lock();
}

void TGraphEvents::Clear() {
  std::lock_guard lock(FMutex);
  FQueue.clear();
  FHasEvents.Reset();
}

HRESULT TGraphEvents::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
  if (!code || !param1 || !param2) return E_POINTER;
  *code = 0;
  *param1 = *param2 = 0;
  std::unique_lock lock(FMutex);
  if (FFlags & AM_MEDIAEVENT_NONOTIFY) return E_ABORT;
  if (!WaitForCondition(FChanged, lock, waitLimit(msTimeout), [&] { return !FQueue.empty(); })) return E_ABORT;
  Event e = FQueue.front();
  FQueue.pop_front();
  // The manual-reset event has to mirror a non-empty queue, so it is reset under the same lock
  // that guards the queue.
  if (FQueue.empty()) FHasEvents.Reset();
  *code = e.code;
  *param1 = e.param1;
  *param2 = e.param2;
  return S_OK;
}

HRESULT TGraphEvents::WaitForCompletion(LONG msTimeout, LONG* code) {
  if (!code) return E_POINTER;
  *code = 0;
  std::unique_lock lock(FMutex);
  if (!WaitForCondition(FChanged, lock, waitLimit(msTimeout), [&] { return FCompletionCode != 0; })) return E_ABORT;
  *code = FCompletionCode;
  return S_OK;
}

HRESULT TGraphEvents::CancelDefaultHandling(LONG code) {
  std::lock_guard lock(FMutex);
  // Only the collected end of stream has default handling here.
  if (code != EC_COMPLETE) return E_INVALIDARG;
  FCancelled.insert(code);
  return S_OK;
}

HRESULT TGraphEvents::RestoreDefaultHandling(LONG code) {
  std::lock_guard lock(FMutex);
  if (code != EC_COMPLETE) return E_INVALIDARG;
  FCancelled.erase(code);
  return S_OK;
}

void TGraphEvents::SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instance) {
  std::lock_guard lock(FMutex);
  FWindow = hwnd;
  FMessage = msg;
  FInstance = instance;
}

void TGraphEvents::SetNotifyFlags(LONG flags) {
  std::lock_guard lock(FMutex);
  FFlags = flags;
  if (flags & AM_MEDIAEVENT_NONOTIFY) {
    FQueue.clear();
    FHasEvents.Reset();
  }
}

LONG TGraphEvents::NotifyFlags() {
  std::lock_guard lock(FMutex);
  return FFlags;
}
