#pragma once
// The output pin of the video filters: delivers straight to the connected pin or through an
// output queue (made on every connection, used when the owner's "UseOutputQueue" is on), and
// drops samples while a flush is about to begin.
#include <atomic>
#include <memory>
#include "platform/dshow/BCOutputQueue.h"
#include "platform/dshow/BCSync.h"
#include "platform/dshow/BCTransform.h"

class TVideoTransformOutputPin : public TBCTransformOutputPin {
 public:
  // aboutToFlash and isQueue are the owner's FAboutToFlash and FIsQueue.
  TVideoTransformOutputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr, const QString& name,
                           std::atomic<bool>& aboutToFlash, std::atomic<bool>& isQueue);
  ~TVideoTransformOutputPin() override;

  HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Inactive() override;
  HRESULT Deliver(IMediaSample* pSample) override;
  HRESULT DeliverBeginFlush() override;
  HRESULT DeliverEndFlush() override;
  HRESULT DeliverEndOfStream() override;
  HRESULT DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  // Makes the queue deliver what it holds now and waits until it has.
  void SendAnyway();
  // Replaces the pin's media type without sending the change downstream with a sample: for a
  // type the downstream pin has already taken through ReceiveConnection.
  void SetConnectionMediaType(const AM_MEDIA_TYPE& mt) { FMT = mt; }

 private:
  void FreeOutputQueue();
  void WaitForQueueIdle();
  bool UsesQueue() const { return FQueue && FIsQueue; }

  std::atomic<bool>& FAboutToFlash;
  std::atomic<bool>& FIsQueue;
  bool FIsFirstFrame = true;
  std::unique_ptr<TBCOutputQueue> FQueue;
  TBCAMEvent FhEvent{false};
};
