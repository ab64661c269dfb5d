#pragma once
// Seeking passed upstream: IMediaSeeking and IMediaPosition of a filter answered by the pin
// its input is connected to. The renderer variant also knows the media time last rendered.
#include <mutex>
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/ControlInterfaces.h"
#include "platform/dshow/DispatchTypeInfo.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/SampleInterfaces.h"

// IDispatch's type information: none by default; with a member table, a type description of
// it (GetTypeInfo(0)) through which names map to ids and calls go.
class TBCBaseDispatch {
 public:
  TBCBaseDispatch() = default;
  TBCBaseDispatch(const TDispatchMember* members, std::size_t count) : FMembers(members), FCount(count) {}
  HRESULT GetTypeInfoCount(UINT* pctinfo);
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId);

 private:
  const TDispatchMember* FMembers = nullptr;
  std::size_t FCount = 0;
};

// IDispatch methods of a class deriving from an IDispatch-based interface, answered by FDispatch.
#define ZUV_DECLARE_IDISPATCH                                                                         \
  HRESULT GetTypeInfoCount(UINT* p) override { return FDispatch.GetTypeInfoCount(p); }               \
  HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** pp) override { return FDispatch.GetTypeInfo(i, l, pp); } \
  HRESULT GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {                \
    return FDispatch.GetIDsOfNames(r, n, c, l, d);                                                    \
  }                                                                                                   \
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {     \
    return E_NOTIMPL;                                                                                 \
  }                                                                                                   \
  TBCBaseDispatch FDispatch;

// IMediaPosition base; the derived class answers the position methods.
class TBCMediaPosition : public TBCUnknown, public IMediaPosition {
 public:
  TBCMediaPosition(const char* objectName, IUnknown* outer);
  ZUV_DECLARE_IUNKNOWN
  ZUV_DECLARE_IDISPATCH
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
};

class TBCPosPassThru : public TBCMediaPosition, public IMediaSeeking {
 public:
  // pin: our input pin; calls go to the pin it is connected to.
  TBCPosPassThru(const char* objectName, IUnknown* outer, HRESULT* phr, IPin* pin);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* pCapabilities) override;
  HRESULT CheckCapabilities(DWORD* pCapabilities) override;
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID* pFormat) override;
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
  HRESULT SetTimeFormat(const GUID* pFormat) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG* pStop) override;
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                            const GUID* pSourceFormat) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  HRESULT SetRate(double dRate) override;
  HRESULT GetRate(double* pdRate) override;
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  // IMediaPosition (in seconds, through the upstream IMediaSeeking in media time)
  HRESULT get_Duration(REFTIME* plength) override;
  HRESULT put_CurrentPosition(REFTIME llTime) override;
  HRESULT get_CurrentPosition(REFTIME* pllTime) override;
  HRESULT get_StopTime(REFTIME* pllTime) override;
  HRESULT put_StopTime(REFTIME llTime) override;
  HRESULT get_PrerollTime(REFTIME* pllTime) override;
  HRESULT put_PrerollTime(REFTIME llTime) override;
  HRESULT put_Rate(double dRate) override;
  HRESULT get_Rate(double* pdRate) override;
  HRESULT CanSeekForward(LONG* pCanSeekForward) override;
  HRESULT CanSeekBackward(LONG* pCanSeekBackward) override;

  // The media time now being presented: S_OK, or S_FALSE when unknown (then upstream answers).
  virtual HRESULT GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime);
  // The upstream pin's IMediaSeeking, with a reference; E_NOTIMPL when it has none.
  virtual HRESULT GetPeerSeeking(IMediaSeeking** ppMS);

 protected:
  IPin* FPin;  // not held: the pin belongs to the filter that owns us
};

class TBCRendererPosPassThru : public TBCPosPassThru {
 public:
  TBCRendererPosPassThru(const char* objectName, IUnknown* outer, HRESULT* phr, IPin* pin);
  // Remembers the media time (or, lacking it, the stream time) of a sample being rendered.
  HRESULT RegisterMediaTime(IMediaSample* pMediaSample);
  HRESULT RegisterMediaTime(LONGLONG StartTime, LONGLONG EndTime);
  HRESULT GetMediaTime(LONGLONG* pStartTime, LONGLONG* pEndTime) override;
  HRESULT ResetMediaTime();
  // At end of stream the position is the stop time.
  HRESULT EOS();

 private:
  std::mutex FPositionLock;
  LONGLONG FStartMedia = 0;
  LONGLONG FEndMedia = 0;
  bool FReset = true;
};
