#include "codecs/video/FFVideoCodecPins.h"

#include "codecs/video/FFVideoCodec.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "video/transform/VideoMemAllocator.h"

TFFVideoCodecInputPin::TFFVideoCodecInputPin(TFFVideoCodec* filter, HRESULT* phr)
    : TBCTransformInputPin("Input", filter, phr, QStringLiteral("Input")), FCodec(filter) {}

HRESULT TFFVideoCodecInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  TVideoMemAllocator* a = FCodec->MyAllocator();
  return a->NonDelegatingQueryInterface(IMemAllocator::iid, reinterpret_cast<void**>(ppAllocator));
}

HRESULT TFFVideoCodecInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  if (!IsConnected()) return TBCTransformInputPin::ReceiveConnection(pConnector, pmt);
  TBCAutoLock l(FLock);
  // A format change from upstream on the live connection.
  if (CheckMediaType(pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
  IMemAllocator* alloc = FCodec->MyAllocator();
  if (FAILED(alloc->Decommit())) return E_FAIL;
  HRESULT hr = S_OK;
  ALLOCATOR_PROPERTIES props{}, actual{};
  BITMAPINFOHEADER bih{};
  if (FAILED(alloc->GetProperties(&props))) hr = E_FAIL;
  if (SUCCEEDED(hr) && GetBitmapInfoHeader(pmt, bih) && bih.biSizeImage != 0) props.cbBuffer = LONG(bih.biSizeImage);
  if (SUCCEEDED(hr) && (FAILED(alloc->SetProperties(&props, &actual)) || actual.cbBuffer != props.cbBuffer))
    hr = E_FAIL;
  alloc->Commit();
  if (FAILED(hr)) return hr;
  FCodec->MyAllocator()->NotifyMediaType(pmt);
  return FAILED(SetMediaType(pmt)) ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
}
