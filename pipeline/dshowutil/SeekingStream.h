#pragma once
// The output pin of the system's own one-stream sources: a source stream that the graph can
// seek in 100 ns media time. It keeps start, stop, duration and rate; the concrete pin does the
// repositioning in ChangeStart, ChangeStop and ChangeRate.
#include "platform/dshow/BCSource.h"
#include "platform/dshow/ControlInterfaces.h"

// About 4 870 years: the length of a stream that does not know its own.
inline constexpr LONGLONG UnknownStreamLength = LONGLONG((0x15555554ull << 32) | 0xD5555556ull);

class TBCSeekingStream : public TBCSourceStream, public IMediaSeeking {
 public:
  TBCSeekingStream(const char* objectName, HRESULT* phr, TBCSource* ms, const QString& name);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  virtual HRESULT ChangeStart() = 0;
  virtual HRESULT ChangeStop() = 0;
  virtual HRESULT ChangeRate() = 0;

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
  HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                            const GUID* pSourceFormat) override;
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
  HRESULT GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
  HRESULT GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
  HRESULT SetRate(double dRate) override;
  HRESULT GetRate(double* pdRate) override;
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  LONGLONG FDurationPos = UnknownStreamLength;
  LONGLONG FStartPos = 0;
  LONGLONG FStopPos = UnknownStreamLength;
  double FRateSeeking = 1.0;
  DWORD FSeekingCaps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                       AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
};
