/*
 * Gives upstream the filter's own allocator and splits incoming connections in two: an unconnected
 * pin takes the base class's path, a connected one changes its format in place under the filter
 * lock.
 */
#include "codecs/video/FFVideoCodecPins.h"

#include "codecs/video/FFVideoCodec.h"
#include "codecs/link/VideoMemAllocator.h"
#include "codecs/link/VideoTransformInputPin.h"

TFFVideoCodecInputPin::TFFVideoCodecInputPin(TFFVideoCodec* filter, HRESULT* phr)
    : TBCMpeg2DecInputPin("Input", filter, phr, QStringLiteral("Input")), FCodec(filter) {}

HRESULT TFFVideoCodecInputPin::GetAllocator(IMemAllocator** ppAllocator) {
  if (!ppAllocator) return E_POINTER;
  TVideoMemAllocator* a = FCodec->MyAllocator();
  // The query adds the reference that the caller has to release.
  return a->NonDelegatingQueryInterface(IMemAllocator::iid, reinterpret_cast<void**>(ppAllocator));
}

HRESULT TFFVideoCodecInputPin::ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) {
  if (!pConnector || !pmt) return E_POINTER;
  if (!IsConnected()) return TBCMpeg2DecInputPin::ReceiveConnection(pConnector, pmt);
  TBCAutoLock l(FLock);
  // A format change from upstream on the live connection.
  return ReconnectVideoInputInPlace(this, FCodec->MyAllocator(), pmt);
}
