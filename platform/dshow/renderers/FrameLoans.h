#pragma once
// Frames lent to holders on other threads (the window, the renderer's last frame, the frame
// log's picture writer), written again by their owner only once every holder has let go. The
// holders' pointer gives its frame back under the lock the owner takes to ask, which orders the
// holders' last reads before the owner's next write; a look at the use count orders nothing.
#include <memory>
#include <mutex>
#include <vector>

struct TRawVideoFrame;

class TFrameLoans {
 public:
  TFrameLoans();
  // The holders' pointer to frame: the frame is out until the last copy of it goes. It keeps the
  // frame alive, so the owner may drop its own pointer meanwhile.
  std::shared_ptr<TRawVideoFrame> Lend(const std::shared_ptr<TRawVideoFrame>& frame);
  // Whether a holder may still read frame.
  bool Out(const TRawVideoFrame* frame) const;

 private:
  struct TLedger {
    std::mutex lock;
    std::vector<const TRawVideoFrame*> out;  // one entry per loan
  };
  std::shared_ptr<TLedger> FLedger;  // loans outlive their owner
};
