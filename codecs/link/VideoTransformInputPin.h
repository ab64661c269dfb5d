#pragma once
// The video transform's input pin: upstream always works in the transform's own allocator, a
// format change on the live connection resizes it in place, and the overlay mixer's pin
// configuration is kept for whoever asks.
#include "platform/dshow/BCTransform.h"
#include "platform/dshow/VideoPinInterfaces.h"

class TVideoMemAllocator;

class TVideoTransformInputPin : public TBCTransformInputPin, public IMixerPinConfig {
 public:
  TVideoTransformInputPin(const char* objectName, TBCTransformFilter* filter, HRESULT* phr, const QString& name,
                          TVideoMemAllocator* allocator);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetAllocator(IMemAllocator** ppAllocator) override;
  HRESULT ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override;

  // IMixerPinConfig: stored and answered, read by nothing else.
  HRESULT SetRelativePosition(DWORD dwLeft, DWORD dwTop, DWORD dwRight, DWORD dwBottom) override;
  HRESULT GetRelativePosition(DWORD* pdwLeft, DWORD* pdwTop, DWORD* pdwRight, DWORD* pdwBottom) override;
  HRESULT SetZOrder(DWORD dwZOrder) override;
  HRESULT GetZOrder(DWORD* pdwZOrder) override;
  HRESULT SetColorKey(COLORKEY* pColorKey) override;
  HRESULT GetColorKey(COLORKEY* pColorKey, DWORD* pColor) override;
  HRESULT SetBlendingParameter(DWORD dwBlendingParameter) override;
  HRESULT GetBlendingParameter(DWORD* pdwBlendingParameter) override;
  HRESULT SetAspectRatioMode(AM_ASPECT_RATIO_MODE amAspectRatioMode) override;
  HRESULT GetAspectRatioMode(AM_ASPECT_RATIO_MODE* pamAspectRatioMode) override;
  HRESULT SetStreamTransparent(BOOL bStreamTransparent) override;
  HRESULT GetStreamTransparent(BOOL* pbStreamTransparent) override;

 private:
  TVideoMemAllocator* FAllocatorOfFilter;
  AM_ASPECT_RATIO_MODE FamAspectRatioMode = AM_ARMODE_STRETCHED;
  DWORD FdwLeft = 0, FdwTop = 0, FdwRight = 0, FdwBottom = 0;
  DWORD FdwZOrder = 0;
  COLORKEY FpColorKey{};
  DWORD FdwBlendingParameter = 0;
  BOOL FbStreamTransparent = FALSE;
};

// A connected input's format change in place, shared with the video decoder's input pin: the
// allocator re-sized to the new picture, committed again on every way out, told the type.
HRESULT ReconnectVideoInputInPlace(TBCBaseInputPin* pin, TVideoMemAllocator* allocator, const AM_MEDIA_TYPE* pmt);
