/*
 * Passes samples from a caller to a downstream input pin, either straight on the caller's thread
 * or through a list that one worker thread empties in batches. Control calls go directly
 * downstream when nothing is listed, batched or being delivered; otherwise they join the list as
 * markers and keep their place behind earlier samples. FLock guards the shared state and is
 * released around calls to the downstream pin. Fhr is the gate: while it is not S_OK new samples
 * are refused, and a flush or Reset opens it again.
 */
#include "platform/dshow/BCOutputQueue.h"

TBCOutputQueue::TBCOutputQueue(IPin* pInputPin, HRESULT* phr, bool bAuto, bool bQueue, LONG lBatchSize,
                               bool bBatchExact, LONG, DWORD, bool bFlushingOpt)
    : FpPin(pInputPin),
      FbBatchExact(bBatchExact && lBatchSize > 1),
      FlBatchSize(std::max<LONG>(1, lBatchSize)),
      FbFlushingOpt(bFlushingOpt) {
  HRESULT local = S_OK;
  if (!phr) phr = &local;
  if (FAILED(*phr)) return;
  if (!pInputPin) {
    *phr = E_POINTER;
    return;
  }
  *phr = pInputPin->QueryInterface(IMemInputPin::iid, reinterpret_cast<void**>(&FpInputPin));
  if (FAILED(*phr)) {
    FpInputPin = nullptr;
    return;
  }
  if (bAuto) {
    HRESULT hr = FpInputPin->ReceiveCanBlock();
    // ReceiveCanBlock answers S_OK when the pin may block and S_FALSE when it does not, so only
    // S_OK asks for a worker; on failure the caller's bQueue stands.
    if (SUCCEEDED(hr)) bQueue = hr == S_OK;
  }
  FppSamples.assign(std::size_t(FlBatchSize), nullptr);
  // Started last, because the worker indexes FppSamples as soon as it runs.
  if (bQueue) FThread = std::thread([this] { WorkerLoop(); });
}

TBCOutputQueue::~TBCOutputQueue() {
  if (FThread.joinable()) {
    {
      std::lock_guard<std::mutex> g(FLock);
      FbTerminate = true;
      // Closes the gate, so a batch the worker has not yet picked up is released instead of
      // delivered.
      Fhr = S_FALSE;
      // The worker may be asleep: one owed wake-up is enough for it to see the flag.
      FlWaiting = std::max<LONG>(FlWaiting, 1);
      WakeWorker();
    }
    FThread.join();
  } else {
    DropPending();
  }
  if (FpInputPin) FpInputPin->Release();
}

void TBCOutputQueue::WakeWorker() {
  if (FlWaiting != 0) {
    // Turns each registered sleep into one wake-up. With FlWaiting at 0 nothing is owed: the
    // worker is busy and looks at the list again before it sleeps.
    FSemCount += FlWaiting;
    FlWaiting = 0;
    FSemCond.notify_all();
  }
}

void TBCOutputQueue::SignalPop() {
  if (FhEventPop) FhEventPop->Set();
}

bool TBCOutputQueue::CanBypassQueue() const {
  // FbDelivering covers entries already taken off the list but still on their way downstream;
  // without it a control call could overtake them.
  return FList.empty() && FnBatched == 0 && !FbDelivering;
}

void TBCOutputQueue::AddToList(const Entry& e) {
  // This reference moves with the sample from the list to the batch and is given up after delivery
  // or in DropPending.
  if (e.kind == EntryKind::Sample) e.sample->AddRef();
  FList.push_back(e);
}

HRESULT TBCOutputQueue::Receive(IMediaSample* pSample) {
  LONG done = 0;
  return ReceiveMultiple(&pSample, 1, &done);
}

HRESULT TBCOutputQueue::ReceiveMultiple(IMediaSample** ppSamples, LONG nSamples, LONG* nSamplesProcessed) {
  if (!nSamplesProcessed) return E_POINTER;
  if (!FThread.joinable()) {
    // Without a worker the samples go downstream on the caller's thread.
    std::unique_lock<std::mutex> l(FLock);
    if (Fhr != S_OK) {
      *nSamplesProcessed = 0;
      return Fhr;
    }
    FbFlushed = false;
    // Released for the downstream call, so that BeginFlush can take the lock while that call
    // blocks.
    l.unlock();
    HRESULT hr = nSamples > 0 ? FpInputPin->ReceiveMultiple(ppSamples, nSamples, nSamplesProcessed) : S_OK;
    l.lock();
    // Only the first failure is kept; a flush that set S_FALSE in the meantime is not overwritten.
    if (Fhr == S_OK) Fhr = hr;
    return hr;
  }
  std::lock_guard<std::mutex> g(FLock);
  if (Fhr != S_OK) {
    // Refused: the caller keeps its own references; nothing is held here.
    *nSamplesProcessed = 0;
    return Fhr;
  }
  FbFlushed = false;
  for (LONG i = 0; i < nSamples; ++i) AddToList({EntryKind::Sample, ppSamples[i], 0, 0, 0});
  *nSamplesProcessed = nSamples;
  // With exact batches the worker sleeps until a batch can be filled: at batch size 4, one sample
  // batched and three entries listed make 4 and wake it. Success here means queued; a downstream
  // failure shows up in a later call through Fhr.
  if (!FbBatchExact || FbSendAnyway || FnBatched + LONG(FList.size()) >= FlBatchSize) WakeWorker();
  return S_OK;
}

DWORD TBCOutputQueue::WorkerLoop() {
  for (;;) {
    std::unique_lock<std::mutex> l(FLock);
    bool sleep = false;
    Entry marker{EntryKind::SendNow, nullptr, 0, 0, 0};
    bool haveMarker = false;
    for (;;) {
      if (FbTerminate) {
        l.unlock();
        DropPending();
        return 0;
      }
      if (FbFlushing) {
        l.unlock();
        DropPending();
        l.lock();
        FevFlushComplete.Set();
      }
      if (FList.empty()) {
        // An exact batch that is still partial is kept across the sleep. Without exact batching a
        // partial batch goes out as soon as the list is empty.
        if ((FbBatchExact && !FbSendAnyway) || FnBatched == 0) {
          // Registered under the same lock that guards the list, so an entry added afterwards
          // finds the sleeper and no wake-up is lost.
          ++FlWaiting;
          sleep = true;
        }
        break;
      }
      Entry e = FList.front();
      FList.pop_front();
      SignalPop();
      if (e.kind == EntryKind::Sample) {
        FppSamples[std::size_t(FnBatched++)] = e.sample;
        if (FnBatched == FlBatchSize) break;
        continue;
      }
      if (e.kind == EntryKind::SendNow && FnBatched == 0) continue;
      // A marker ends the batch early. With batch size 4 and the list S1, S2, end of stream, the
      // two samples are delivered first and the end of stream follows.
      marker = e;
      haveMarker = true;
      break;
    }
    if (sleep) {
      FSemCond.wait(l, [this] { return FSemCount > 0; });
      --FSemCount;
      continue;
    }
    const LONG n = FnBatched;
    FnBatched = 0;
    FbDelivering = true;
    std::vector<IMediaSample*> batch(FppSamples.begin(), FppSamples.begin() + n);
    // Read together with the batch: if the gate was already closed, the samples are only released.
    const HRESULT current = Fhr;
    l.unlock();

    if (n > 0) {
      HRESULT hr = current;
      if (current == S_OK) {
        LONG done = 0;
        hr = FpInputPin->ReceiveMultiple(batch.data(), n, &done);
      }
      {
        std::lock_guard<std::mutex> g(FLock);
        if (Fhr == S_OK) Fhr = hr;
      }
      for (IMediaSample* s : batch) s->Release();
    }
    if (haveMarker) {
      switch (marker.kind) {
        case EntryKind::EndOfStream: {
          bool ok;
          {
            std::lock_guard<std::mutex> g(FLock);
            ok = Fhr == S_OK;
          }
          if (ok) FpPin->EndOfStream();
          break;
        }
        case EntryKind::Reset: {
          std::lock_guard<std::mutex> g(FLock);
          Fhr = S_OK;
          FevFlushComplete.Set();
          break;
        }
        case EntryKind::NewSegment:
          FpPin->NewSegment(marker.start, marker.stop, marker.rate);
          break;
        // SendNow needs no action of its own, since the batch before it has just been sent.
        default:
          break;
      }
    }
    std::lock_guard<std::mutex> g(FLock);
    FbDelivering = false;
  }
}

void TBCOutputQueue::DropPending() {
  std::vector<IMediaSample*> drop;
  {
    std::lock_guard<std::mutex> g(FLock);
    while (!FList.empty()) {
      Entry e = FList.front();
      FList.pop_front();
      SignalPop();
      if (e.kind == EntryKind::Sample) drop.push_back(e.sample);
    }
    for (LONG i = 0; i < FnBatched; ++i) drop.push_back(FppSamples[std::size_t(i)]);
    FnBatched = 0;
  }
  // Released outside the lock, so code run by a final Release can call back into the queue.
  for (IMediaSample* s : drop) s->Release();
}

void TBCOutputQueue::EOS() {
  std::unique_lock<std::mutex> l(FLock);
  if (CanBypassQueue()) {
    if (FbBatchExact) {
      // SendAnyway takes FLock itself, and std::mutex is not recursive.
      l.unlock();
      SendAnyway();
      l.lock();
    }
    if (Fhr == S_OK) {
      FbFlushed = false;
      l.unlock();
      FpPin->EndOfStream();
    }
    return;
  }
  // Queued behind the samples still waiting or on their way.
  if (Fhr == S_OK) {
    FbFlushed = false;
    AddToList({EntryKind::EndOfStream, nullptr, 0, 0, 0});
    WakeWorker();
  }
}

void TBCOutputQueue::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  std::unique_lock<std::mutex> l(FLock);
  // While flushing or after a downstream failure the segment is dropped, not kept for later.
  if (Fhr != S_OK) return;
  if (!CanBypassQueue()) {
    AddToList({EntryKind::NewSegment, nullptr, tStart, tStop, dRate});
    WakeWorker();
    return;
  }
  if (FbBatchExact) {
    l.unlock();
    SendAnyway();
  } else {
    l.unlock();
  }
  FpPin->NewSegment(tStart, tStop, dRate);
}

void TBCOutputQueue::BeginFlush() {
  std::unique_lock<std::mutex> l(FLock);
  if (IsQueued()) {
    FbFlushing = true;
    if (Fhr == S_OK) Fhr = S_FALSE;
    // Nothing has come through since the last flush, so downstream is not flushed again; EndFlush
    // makes the same test and skips its half too.
    if (FbFlushed && FbFlushingOpt) return;
    // The worker tells EndFlush once it has dropped what waits and finished what it was
    // passing on: a sample taken before the flush must not arrive after it.
    FevFlushComplete.Reset();
    WakeWorker();
    l.unlock();
    FpPin->BeginFlush();
    return;
  }
  l.unlock();
  FpPin->BeginFlush();
  l.lock();
  FbFlushing = true;
  if (Fhr == S_OK) Fhr = S_FALSE;
}

void TBCOutputQueue::EndFlush() {
  std::unique_lock<std::mutex> l(FLock);
  // An EndFlush without a matching BeginFlush does nothing.
  if (!FbFlushing) return;
  if (FbFlushingOpt && FbFlushed && IsQueued()) {
    FbFlushing = false;
    Fhr = S_OK;
    return;
  }
  if (IsQueued()) {
    l.unlock();
    FevFlushComplete.Wait();
    l.lock();
  } else {
    l.unlock();
    DropPending();
    l.lock();
  }
  FbFlushing = false;
  FbFlushed = true;
  l.unlock();
  FpPin->EndFlush();
  l.lock();
  // The gate opens only after downstream has ended its own flush, so no new sample reaches it
  // earlier.
  Fhr = S_OK;
}

void TBCOutputQueue::Reset() {
  std::unique_lock<std::mutex> l(FLock);
  // A sample on its way still has its answer to store: the reset goes after it.
  if (IsQueued() && !CanBypassQueue()) {
    AddToList({EntryKind::Reset, nullptr, 0, 0, 0});
    WakeWorker();
    l.unlock();
    // The worker sets this event when it reaches the marker, so the caller returns with Fhr
    // already cleared.
    FevFlushComplete.Wait();
    return;
  }
  Fhr = S_OK;
}

void TBCOutputQueue::SendAnyway() {
  std::unique_lock<std::mutex> l(FLock);
  if (HasPending()) {
    AddToList({EntryKind::SendNow, nullptr, 0, 0, 0});
    WakeWorker();
    return;
  }
  FbSendAnyway = true;
  l.unlock();
  LONG done = 0;
  ReceiveMultiple(nullptr, 0, &done);
  l.lock();
  FbSendAnyway = false;
}

bool TBCOutputQueue::IsIdle() {
  std::lock_guard<std::mutex> g(FLock);
  return FList.empty() || (FlWaiting != 0 && FnBatched == 0);
}

int TBCOutputQueue::GetCount() {
  std::lock_guard<std::mutex> g(FLock);
  // Counts markers as well as samples, but not samples already moved into the batch.
  return int(FList.size());
}

std::thread::native_handle_type TBCOutputQueue::GetWorkerThread() {
  return FThread.joinable() ? FThread.native_handle() : std::thread::native_handle_type{};
}

void TBCOutputQueue::SetPopEvent(TBCAMEvent* hEvent) {
  std::lock_guard<std::mutex> g(FLock);
  // The queue does not own the event: it has to stay alive until it is replaced or the queue is
  // gone.
  FhEventPop = hEvent;
}
