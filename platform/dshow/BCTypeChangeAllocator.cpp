/*
 * Hands out sample buffers that follow a change of media type on a running connection.
 * NotifyMediaType stores the type and raises a flag under FTypeLock; the next GetBuffer enlarges
 * the buffers if the type needs it, waits for a free sample, attaches the type to it and lowers
 * the flag. A call that fails leaves the flag raised, so the following call tries again.
 */
#include "platform/dshow/BCTypeChangeAllocator.h"

#include <cstdlib>
#include <cstring>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"

namespace {
// Bytes one sample of the type needs: its picture size for video formats, else its sample size.
long long requiredBytes(const AM_MEDIA_TYPE& mt) {
  long long need = mt.lSampleSize;
  size_t at = 0;
  if (mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo) at = offsetof(VIDEOINFOHEADER, bmiHeader);
  else if (mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video)
    at = offsetof(VIDEOINFOHEADER2, bmiHeader);
  // Offset 0 means no video header, and a format block too short for one is not read. The header
  // is copied out because the bytes need not be aligned for it.
  if (at && mt.pbFormat && mt.cbFormat >= at + sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, mt.pbFormat + at, sizeof bih);
    // Top-down pictures have a negative height, hence the absolute value: 1920 by -1080 at 32 bits
    // gives 8294400 bytes.
    const long long picture = std::llabs(static_cast<long long>(bih.biHeight)) * bih.biWidth * bih.biBitCount / 8;
    if (picture > need) need = picture;
    if (static_cast<long long>(bih.biSizeImage) > need) need = bih.biSizeImage;
  }
  return need;
}
}  // namespace

TBCTypeChangeAllocator::TBCTypeChangeAllocator(const char* objectName, IUnknown* outer, HRESULT* phr,
                                               LONG spareBytes)
    : TBCMemAllocator(objectName, outer, phr) {
  FSpare = spareBytes;
}

HRESULT TBCTypeChangeAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IZuvTypeChangeAllocator::iid) return GetInterface(static_cast<IZuvTypeChangeAllocator*>(this), ppv);
  return TBCMemAllocator::NonDelegatingQueryInterface(riid, ppv);
}

IMemAllocator* TBCTypeChangeAllocator::CreateInstance() {
  HRESULT hr = S_OK;
  auto* a = new TBCTypeChangeAllocator("TypeChangeAllocator", nullptr, &hr);
  a->NonDelegatingAddRef();
  return static_cast<IMemAllocator*>(a);
}

void TBCTypeChangeAllocator::NotifyMediaType(const AM_MEDIA_TYPE* mt) {
  if (!mt) return;
  std::lock_guard g(FTypeLock);
  Fmt = *mt;
  FMediaTypeChanged = true;
}

// A larger picture grows the buffers; a smaller one never shrinks them.
HRESULT TBCTypeChangeAllocator::GrowForType() {
  const long long required = requiredBytes(Fmt);
  // cbBuffer is a LONG, so a larger need is refused before the cast below could cut it.
  if (required > 0x7FFFFFFF) return E_FAIL;
  ALLOCATOR_PROPERTIES props{};
  if (FAILED(GetProperties(&props))) return E_FAIL;
  if (required <= props.cbBuffer) return S_OK;
  props.cbBuffer = LONG(required);
  ALLOCATOR_PROPERTIES actual{};
  // An allocator takes new properties only while decommitted, and hands out buffers again only
  // after Commit.
  if (FAILED(Decommit()) || FAILED(SetProperties(&props, &actual)) || FAILED(Commit())) return E_FAIL;
  return actual.cbBuffer < required ? E_FAIL : S_OK;
}

HRESULT TBCTypeChangeAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                                          REFERENCE_TIME* pEndTime, DWORD dwFlags) {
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
  // Cleared first, so a failed wait does not leave the previous sample's pointer here.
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
