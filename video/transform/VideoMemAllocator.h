#pragma once
// The allocator the video filters offer upstream: it grows its buffers when a new media type is
// announced and attaches that type to the next sample it hands out; every buffer has zeroed
// spare bytes behind it.
#include <atomic>
#include "platform/dshow/BCTypeChangeAllocator.h"

class TVideoMemAllocator : public TBCTypeChangeAllocator {
 public:
  // Zeroed bytes kept behind every buffer, so a decoder may read past a payload.
  static constexpr LONG kSpareBytes = 64;

  TVideoMemAllocator(IUnknown* outer = nullptr, HRESULT* phr = nullptr);
  ~TVideoMemAllocator() override;

  // Data pointer of the sample handed out last; the decoder clears it after use.
  std::atomic<BYTE*> FMemory{nullptr};

 protected:
  void OnBufferHandedOut(BYTE* data) override { FMemory = data; }
};
