#pragma once
// Output queue: decouples an output pin from the downstream input pin. Samples go on a list
// that a worker thread passes on in batches; end of stream, new segment and reset travel
// through the same list so they stay in order with the samples.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/dshow/BCSync.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/SampleInterfaces.h"

class TBCOutputQueue {
 public:
  // lListSize is not used (the list grows as needed); dwPriority is not applied (no privileges).
  TBCOutputQueue(IPin* pInputPin, HRESULT* phr, bool bAuto, bool bQueue, LONG lBatchSize, bool bBatchExact,
                 LONG lListSize, DWORD dwPriority, bool bFlushingOpt = false);
  virtual ~TBCOutputQueue();
  TBCOutputQueue(const TBCOutputQueue&) = delete;
  TBCOutputQueue& operator=(const TBCOutputQueue&) = delete;

  HRESULT Receive(IMediaSample* pSample);
  virtual HRESULT ReceiveMultiple(IMediaSample** ppSamples, LONG nSamples, LONG* nSamplesProcessed);
  void EOS();
  void NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate);
  void BeginFlush();
  virtual void EndFlush();
  virtual void Reset();
  void SendAnyway();
  bool IsIdle();
  int GetCount();
  // The worker's native handle (0 without a worker).
  std::thread::native_handle_type GetWorkerThread();
  // Set each time the worker takes an entry off the list (null: none).
  void SetPopEvent(TBCAMEvent* hEvent);

 protected:
  enum class EntryKind { Sample, SendNow, EndOfStream, Reset, NewSegment };
  struct Entry {
    EntryKind kind;
    IMediaSample* sample;  // one reference held, for Sample entries
    REFERENCE_TIME start, stop;
    double rate;
  };

  virtual DWORD WorkerLoop();
  // Appends an entry; a sample gets one reference first. Lock held.
  virtual void AddToList(const Entry& e);
  // Drops every waiting entry and the batch being built. Takes the lock.
  virtual void DropPending();

  bool HasPending() const { return !FList.empty(); }
  bool IsQueued() const { return FThread.joinable(); }
  // Whether a control call may go straight downstream: nothing is queued and nothing is on its
  // way downstream.
  bool CanBypassQueue() const;
  void WakeWorker();  // lock held
  void SignalPop();   // lock held

  std::mutex FLock;
  IPin* FpPin;                       // not held: the pin's owner keeps it
  IMemInputPin* FpInputPin = nullptr;  // holds a reference
  bool FbBatchExact;
  LONG FlBatchSize;
  std::deque<Entry> FList;
  // The worker's semaphore: wake-ups owed to it.
  std::condition_variable FSemCond;
  LONG FSemCount = 0;
  TBCAMEvent FevFlushComplete{false};
  std::vector<IMediaSample*> FppSamples;
  LONG FnBatched = 0;
  LONG FlWaiting = 0;
  bool FbFlushing = false;
  bool FbFlushed = true;
  bool FbFlushingOpt;
  bool FbTerminate = false;
  bool FbSendAnyway = false;
  bool FbDelivering = false;  // the worker passes entries downstream outside the lock
  HRESULT Fhr = S_OK;
  TBCAMEvent* FhEventPop = nullptr;
  std::thread FThread;
};
