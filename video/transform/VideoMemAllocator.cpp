#include "video/transform/VideoMemAllocator.h"

#include <cstdlib>
#include "pipeline/dshowutil/MediaTypePredicates.h"

TVideoMemAllocator::TVideoMemAllocator(IUnknown* outer, HRESULT* phr)
    : TBCMemAllocator("VideoMemAllocator", outer, phr) {
  FSpare = kSpareBytes;
}

TVideoMemAllocator::~TVideoMemAllocator() = default;

void TVideoMemAllocator::NotifyMediaType(const AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  std::lock_guard g(FTypeLock);
  Fmt = *mt;
  FMediaTypeChanged = true;
}

// A larger picture grows the buffers; a smaller one never shrinks them.
HRESULT TVideoMemAllocator::GrowForType() {
  BITMAPINFOHEADER bih{};
  if (!GetBitmapInfoHeader(&Fmt, bih)) return S_OK;
  const long long required = std::llabs(static_cast<long long>(bih.biHeight)) * bih.biWidth * bih.biBitCount / 8;
  if (required > 0x7FFFFFFF) return E_FAIL;
  LONG size = LONG(bih.biSizeImage);
  if (size < required) size = LONG(required);
  ALLOCATOR_PROPERTIES props{};
  if (FAILED(GetProperties(&props))) return E_FAIL;
  if (size <= props.cbBuffer) return S_OK;
  props.cbBuffer = size;
  ALLOCATOR_PROPERTIES actual{};
  if (FAILED(Decommit()) || FAILED(SetProperties(&props, &actual)) || FAILED(Commit())) return E_FAIL;
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT TVideoMemAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                                      DWORD dwFlags) {
  if (!ppBuffer) return E_POINTER;
  *ppBuffer = nullptr;
  if (!IsCommitted()) return VFW_E_NOT_COMMITTED;
  {
    std::lock_guard g(FTypeLock);
    if (FMediaTypeChanged) {
      const HRESULT hr = GrowForType();
      if (FAILED(hr)) return hr;
    }
  }
  FMemory = nullptr;
  // No lock while waiting for a free buffer: the type may be announced meanwhile.
  const HRESULT hr = TBCMemAllocator::GetBuffer(ppBuffer, pStartTime, pEndTime, dwFlags);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  (*ppBuffer)->GetPointer(&data);
  FMemory = data;
  std::lock_guard g(FTypeLock);
  if (FMediaTypeChanged) {
    (*ppBuffer)->SetMediaType(&Fmt);
    FMediaTypeChanged = false;
  }
  return hr;
}
