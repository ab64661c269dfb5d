#pragma once
// The event queue of a filter graph: events from filters (IMediaEventSink::Notify) wait here for
// IMediaEvent::GetEvent; each one queued is also posted to the notify window. EC_COMPLETE is
// collected: one goes to the application once every renderer of the run has sent its own
// (unless the application cancelled that default handling).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include "platform/dshow/BCSync.h"
#include "platform/dshow/ControlInterfaces.h"

class TGraphEvents {
 public:
  struct Event {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
  };

  // From a filter (any thread; never takes the graph lock).
  void Notify(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Starts a new run or segment: EC_COMPLETE is awaited from this many renderers.
  void ResetCompletion(int renderers);
  // Queues an event for the application as it is.
  void Queue(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Drops every waiting event (graph stopped).
  void Clear();

  // IMediaEvent / IMediaEventEx
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout);
  // Waits for EC_COMPLETE, EC_ERRORABORT or EC_USERABORT of the current run (E_ABORT at the
  // timeout); the event stays in the queue.
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code);
  HRESULT CancelDefaultHandling(LONG code);
  HRESULT RestoreDefaultHandling(LONG code);
  void SetNotifyWindow(OAHWND hwnd, LONG msg, LONG_PTR instance);
  void SetNotifyFlags(LONG flags);
  LONG NotifyFlags();
  // Every renderer of the current run reached its end of stream.
  bool RunCompleted();
  // Signalled while events wait (manual reset).
  TBCAMEvent* EventHandle() { return &FHasEvents; }

 private:
  void queueLocked(std::unique_lock<std::mutex>& lock, const Event& e);

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<Event> FQueue;
  TBCAMEvent FHasEvents{true};
  std::set<LONG> FCancelled;
  OAHWND FWindow = 0;
  LONG FMessage = 0;
  LONG_PTR FInstance = 0;
  LONG FFlags = 0;
  int FRenderers = 0;
  int FCompleted = 0;
  std::set<LONG_PTR> FCompletedBy;
  bool FCompleteSent = false;
  LONG FCompletionCode = 0;  // 0 while the run goes on
};
