#pragma once
// The video renderer's input allocator: every buffer is a raw frame of its own, so the renderer
// keeps a picture by holding the frame it came in instead of copying it. A frame still held when
// its sample comes back is left to its holders; the sample gets another buffer before it is
// written again.
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/dshow/BCTypeChangeAllocator.h"
#include "platform/dshow/renderers/FrameLoans.h"
#include "platform/dshow/renderers/VideoFrameScaler.h"

class TFrameLendingAllocator : public TBCTypeChangeAllocator {
 public:
  explicit TFrameLendingAllocator(HRESULT* phr);
  ~TFrameLendingAllocator() override;
  static IMemAllocator* CreateInstance();

  // The frame that holds the sample's bytes, with its format set, or null when the sample is not
  // one of this allocator's (its bytes must then be copied). Asking again for the same sample
  // before it comes back gives the same frame.
  std::shared_ptr<TRawVideoFrame> Lend(IMediaSample* sample, const TVideoFrameFormat& format);

  HRESULT ReleaseBuffer(IMediaSample* pBuffer) override;

 protected:
  HRESULT Alloc() override;

 private:
  struct TBuffer {
    std::shared_ptr<TRawVideoFrame> frame;
    std::weak_ptr<TRawVideoFrame> loan;  // the holders' pointer while the sample is lent
    bool lent = false;
  };
  std::shared_ptr<TRawVideoFrame> FreshFrame();
  void DropSamples();

  std::mutex FLendLock;  // guards the fields below
  std::map<TBCMediaSample*, TBuffer> FBuffers;
  std::vector<std::shared_ptr<TRawVideoFrame>> FSpareFrames;  // written again once they are back
  TFrameLoans FLoans;
};
