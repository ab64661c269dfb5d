#pragma once
// The allocator the audio filters offer upstream: like the video one, announced types travel
// with the next sample, and 64 zeroed bytes follow every buffer (the decoder zeroes 16 behind
// the data it receives in its own buffers).
#include "platform/dshow/BCTypeChangeAllocator.h"

class TAudioMemAllocator : public TBCTypeChangeAllocator {
 public:
  static constexpr LONG kSpareBytes = 64;
  TAudioMemAllocator(IUnknown* outer = nullptr, HRESULT* phr = nullptr)
      : TBCTypeChangeAllocator("AudioMemAllocator", outer, phr, kSpareBytes) {}
};
