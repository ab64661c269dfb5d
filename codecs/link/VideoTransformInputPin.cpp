/*
 * Hands upstream the filter's own allocator and lets a connected pin take a new media type without
 * being disconnected. The first ReceiveConnection goes to the base class; a later one holds FLock
 * and runs ReconnectVideoInputInPlace, which checks the type, resizes the allocator and only then
 * sets the type on the pin. The mixer configuration methods merely write fields that their
 * counterparts read back.
 */
#include "codecs/link/VideoTransformInputPin.h"

#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "codecs/link/VideoMemAllocator.h"

// The allocator pointer is kept without taking a reference, so the allocator has to outlive the
// pin.
TVideoTransformInputPin::TVideoTransformInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr,
                                                 const QString& name, TVideoMemAllocator* allocator)
    : TBCTransformInputPin(objectName, filter, phr, name), FAllocatorOfFilter(allocator) {}

HRESULT TVideoTransformInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // The cast selects the IMixerPinConfig part of this object, which has a different address from
  // the pin's other base.
  if (riid == IMixerPinConfig::iid) return GetInterface(static_cast<IMixerPinConfig*>(this), ppv);
  return TBCTransformInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TVideoTransformInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  // The non-delegating query asks the allocator object itself, not an outer object, and gives the
  // caller a reference to release.
  return FAllocatorOfFilter->NonDelegatingQueryInterface(IMemAllocator::iid, reinterpret_cast<void**>(ppAllocator));
}

// A refused type returns before the allocator is touched, so the running connection keeps its
// buffers and its old type.
HRESULT ReconnectVideoInputInPlace(TBCBaseInputPin* pin, TVideoMemAllocator* alloc, const AM_MEDIA_TYPE* pmt) {
  if (pin->CheckMediaType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  // DirectShow allocators accept new properties only while decommitted, so this has to come before
  // SetProperties.
  if (!alloc || FAILED(alloc->Decommit())) return E_FAIL;
  HRESULT hr = S_OK;
  ALLOCATOR_PROPERTIES props{}, actual{};
  BITMAPINFOHEADER bih{};
  if (FAILED(alloc->GetProperties(&props))) hr = E_FAIL;
  // A biSizeImage of 0, which uncompressed RGB headers may carry, keeps the present buffer size. A
  // 720 x 480 YUY2 type with 691200 there asks for buffers of 691200 bytes.
  if (SUCCEEDED(hr) && GetBitmapInfoHeader(pmt, bih) && bih.biSizeImage != 0) props.cbBuffer = LONG(bih.biSizeImage);
  // The granted size has to match exactly; a larger one fails the change too.
  if (SUCCEEDED(hr) && (FAILED(alloc->SetProperties(&props, &actual)) || actual.cbBuffer != props.cbBuffer))
    hr = E_FAIL;
  // Committed again whatever happened, so upstream keeps getting buffers.
  alloc->Commit();
  if (FAILED(hr)) return hr;
  // Announced only after the resize has succeeded, so a type is not attached to buffers sized for
  // the previous picture.
  alloc->NotifyMediaType(pmt);
  return FAILED(pin->SetMediaType(pmt)) ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
}

HRESULT TVideoTransformInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  if (!IsConnected()) return TBCTransformInputPin::ReceiveConnection(pConnector, pmt);
  TBCAutoLock l(FLock);
  return ReconnectVideoInputInPlace(this, FAllocatorOfFilter, pmt);
}

HRESULT TVideoTransformInputPin::SetRelativePosition(DWORD dwLeft, DWORD dwTop, DWORD dwRight, DWORD dwBottom) {
  FdwLeft = dwLeft, FdwTop = dwTop, FdwRight = dwRight, FdwBottom = dwBottom;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetRelativePosition(DWORD* pdwLeft, DWORD* pdwTop, DWORD* pdwRight,
                                                     DWORD* pdwBottom) {
  // Each output is optional: a null pointer is skipped and the others are still filled.
  if (pdwLeft) *pdwLeft = FdwLeft;
  if (pdwTop) *pdwTop = FdwTop;
  if (pdwRight) *pdwRight = FdwRight;
  if (pdwBottom) *pdwBottom = FdwBottom;
  return S_OK;
}

HRESULT TVideoTransformInputPin::SetZOrder(DWORD dwZOrder) {
  FdwZOrder = dwZOrder;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetZOrder(DWORD* pdwZOrder) {
  if (pdwZOrder) *pdwZOrder = FdwZOrder;
  return S_OK;
}

HRESULT TVideoTransformInputPin::SetColorKey(COLORKEY* pColorKey) {
  if (pColorKey) FpColorKey = *pColorKey;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetColorKey(COLORKEY* pColorKey, DWORD* pColor) {
  if (!pColorKey) return S_OK;
  *pColorKey = FpColorKey;
  // Filled only when pColorKey is given too, with the low end of the key's colour range.
  if (pColor) *pColor = FpColorKey.LowColorValue;
  return S_OK;
}

HRESULT TVideoTransformInputPin::SetBlendingParameter(DWORD dwBlendingParameter) {
  FdwBlendingParameter = dwBlendingParameter;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetBlendingParameter(DWORD* pdwBlendingParameter) {
  if (pdwBlendingParameter) *pdwBlendingParameter = FdwBlendingParameter;
  return S_OK;
}

HRESULT TVideoTransformInputPin::SetAspectRatioMode(AM_ASPECT_RATIO_MODE amAspectRatioMode) {
  FamAspectRatioMode = amAspectRatioMode;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetAspectRatioMode(AM_ASPECT_RATIO_MODE* pamAspectRatioMode) {
  if (pamAspectRatioMode) *pamAspectRatioMode = FamAspectRatioMode;
  return S_OK;
}

HRESULT TVideoTransformInputPin::SetStreamTransparent(BOOL bStreamTransparent) {
  FbStreamTransparent = bStreamTransparent;
  return S_OK;
}

HRESULT TVideoTransformInputPin::GetStreamTransparent(BOOL* pbStreamTransparent) {
  if (pbStreamTransparent) *pbStreamTransparent = FbStreamTransparent;
  return S_OK;
}
