/*
 * Routes samples and stream events either through the output queue or through the base class, with
 * UsesQueue deciding anew on each call. CompleteConnect makes the queue and BreakConnect or the
 * destructor frees it, while FhEvent, signalled by the queue, wakes the methods that wait for it
 * to drain. Samples, segments and end of stream take the same route, which keeps their order.
 */
#include "codecs/link/VideoTransformOutputPin.h"

TVideoTransformOutputPin::TVideoTransformOutputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr,
                                                   const QString& name, std::atomic<bool>& aboutToFlash,
                                                   std::atomic<bool>& isQueue)
    : TBCTransformOutputPin(objectName, filter, phr, name), FAboutToFlash(aboutToFlash), FIsQueue(isQueue) {}

// FhEvent is declared after FQueue and is therefore destroyed first; freeing the queue here keeps
// it from outliving its event.
TVideoTransformOutputPin::~TVideoTransformOutputPin() { FreeOutputQueue(); }

HRESULT TVideoTransformOutputPin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
  TBCTransformInputPin* in = FTransformFilter->InputPin();
  if (!in || !in->IsConnected()) return E_FAIL;
  return TBCTransformOutputPin::QueryAccept(pmt);
}

HRESULT TVideoTransformOutputPin::CompleteConnect(IPin* pReceivePin) {
  const HRESULT hr = TBCTransformOutputPin::CompleteConnect(pReceivePin);
  if (FAILED(hr)) return hr;
  // Made even while FIsQueue is off, so the owner can switch the queue on during a connection.
  FreeOutputQueue();
  HRESULT qhr = S_OK;
  FQueue = std::make_unique<TBCOutputQueue>(pReceivePin, &qhr, false, true, 1, false, 10, 0, false);
  FQueue->SetPopEvent(&FhEvent);
  return hr;
}

HRESULT TVideoTransformOutputPin::BreakConnect() {
  FreeOutputQueue();
  return TBCTransformOutputPin::BreakConnect();
}

void TVideoTransformOutputPin::FreeOutputQueue() {
  if (!FQueue) return;
  FQueue->SetPopEvent(nullptr);
  FQueue.reset();
}

void TVideoTransformOutputPin::WaitForQueueIdle() {
  if (!FQueue) return;
  // Reset before the idle test, so a pop after that point still ends the wait. The 50 ms limit
  // only forces another test; the loop itself has no time limit.
  FhEvent.Reset();
  while (!FQueue->IsIdle()) FhEvent.Wait(50);
}

HRESULT TVideoTransformOutputPin::Inactive() {
  if (UsesQueue()) {
    WaitForQueueIdle();
    FQueue->Reset();
  }
  return TBCTransformOutputPin::Inactive();
}

HRESULT TVideoTransformOutputPin::Deliver(IMediaSample* pSample) {
  if (!ConnectedIMemInputPin()) return VFW_E_NOT_CONNECTED;
  // The first sample passes even during a flush. FIsFirstFrame is never set again, so this
  // exemption holds once per pin object, not per connection.
  if (FAboutToFlash && !FIsFirstFrame) return S_FALSE;
  FIsFirstFrame = false;
  if (UsesQueue()) {
    // The queue sends straight downstream; a live type change still rides on this sample.
    return FQueue->Receive(pSample);
  }
  return TBCTransformOutputPin::Deliver(pSample);
}

HRESULT TVideoTransformOutputPin::DeliverBeginFlush() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  // Set before the flush goes downstream, so Deliver already drops samples meanwhile.
  // DeliverEndFlush leaves the flag set.
  FAboutToFlash = true;
  if (UsesQueue()) {
    FQueue->BeginFlush();
    return S_OK;
  }
  return TBCTransformOutputPin::DeliverBeginFlush();
}

HRESULT TVideoTransformOutputPin::DeliverEndFlush() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (UsesQueue()) {
    FQueue->EndFlush();
    return S_OK;
  }
  return TBCTransformOutputPin::DeliverEndFlush();
}

HRESULT TVideoTransformOutputPin::DeliverEndOfStream() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (UsesQueue()) {
    FQueue->EOS();
    // Returns only when the queue is idle, after the samples ahead of the end of stream have gone
    // out.
    WaitForQueueIdle();
    return S_OK;
  }
  return TBCTransformOutputPin::DeliverEndOfStream();
}

HRESULT TVideoTransformOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (UsesQueue()) {
    FQueue->NewSegment(tStart, tStop, dRate);
    return S_OK;
  }
  return TBCTransformOutputPin::DeliverNewSegment(tStart, tStop, dRate);
}

void TVideoTransformOutputPin::SendAnyway() {
  // Tests FQueue rather than UsesQueue, so samples still held are sent even after the owner has
  // switched the queue off.
  if (!FQueue) return;
  FQueue->SendAnyway();
  WaitForQueueIdle();
}
