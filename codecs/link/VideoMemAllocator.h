#pragma once
// The allocator the video filters offer upstream: it grows its buffers when a new media type is
// announced, attaches that type to the next sample it hands out and keeps zeroed spare bytes
// behind every buffer.
#include "platform/dshow/BCTypeChangeAllocator.h"

class TVideoMemAllocator : public TBCTypeChangeAllocator {
 public:
  static constexpr LONG kSpareBytes = 64;
  TVideoMemAllocator(IUnknown* outer = nullptr, HRESULT* phr = nullptr)
      : TBCTypeChangeAllocator("VideoMemAllocator", outer, phr, kSpareBytes) {}
};
