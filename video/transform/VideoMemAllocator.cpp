/*
 * The constructor hands kSpareBytes to the base allocator through its FSpare field.
 */
#include "video/transform/VideoMemAllocator.h"

TVideoMemAllocator::TVideoMemAllocator(IUnknown* outer, HRESULT* phr)
    : TBCTypeChangeAllocator("VideoMemAllocator", outer, phr) {
  FSpare = kSpareBytes;
}

TVideoMemAllocator::~TVideoMemAllocator() = default;
