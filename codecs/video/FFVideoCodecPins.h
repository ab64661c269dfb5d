#pragma once
// The video decoder's input pin: upstream always works in the filter's own allocator, and a
// new type on the live connection resizes it and reaches the decoder selection; it answers the
// DVD navigator's rate-change property set.
#include "codecs/dvd/Mpeg2DecInputPin.h"

class TFFVideoCodec;

class TFFVideoCodecInputPin : public TBCMpeg2DecInputPin {
 public:
  TFFVideoCodecInputPin(TFFVideoCodec* filter, HRESULT* phr);
  HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;

 private:
  TFFVideoCodec* FCodec;
};
