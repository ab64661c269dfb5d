#pragma once
// Filters for the graph tests: a seekable push source of numbered samples, a pass-through
// in-place transform and a renderer that records what reached it.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>
#include <mutex>
#include <vector>
#include "TestRegistry.h"
#include "platform/dshow/BCRenderer.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/BCTransInPlace.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"

inline constexpr GUID CLSID_TestSource = "{5A0E0001-7E57-4A11-9A0D-000000000001}"_guid;
inline constexpr GUID CLSID_TestTransform = "{5A0E0001-7E57-4A11-9A0D-000000000002}"_guid;
inline constexpr GUID CLSID_TestRenderer = "{5A0E0001-7E57-4A11-9A0D-000000000003}"_guid;
inline constexpr GUID MEDIASUBTYPE_Test1 = FourCCGuid("ZTS1");
inline constexpr GUID MEDIASUBTYPE_Test2 = FourCCGuid("ZTS2");


TBCMediaType TestMediaType(const GUID& subtype);

class TTestSource;

class TTestStream : public TBCSourceStream, public IMediaSeeking {
 public:
  TTestStream(HRESULT* phr, TTestSource* source);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT FillBuffer(IMediaSample* pSample) override;
  HRESULT OnThreadStartPlay() override;
  HRESULT GetMediaType(TBCMediaType* pMediaType) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;

  // IMediaSeeking (media time only)
  HRESULT GetCapabilities(DWORD* p) override;
  HRESULT CheckCapabilities(DWORD* p) override;
  HRESULT IsFormatSupported(const GUID* f) override;
  HRESULT QueryPreferredFormat(GUID* f) override;
  HRESULT GetTimeFormat(GUID* f) override;
  HRESULT IsUsingTimeFormat(const GUID* f) override;
  HRESULT SetTimeFormat(const GUID* f) override;
  HRESULT GetDuration(LONGLONG* d) override;
  HRESULT GetStopPosition(LONGLONG* s) override;
  HRESULT GetCurrentPosition(LONGLONG*) override { return E_NOTIMPL; }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG* pCurrent, DWORD curFlags, LONGLONG* pStop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* c, LONGLONG* s) override;
  HRESULT GetAvailable(LONGLONG* e, LONGLONG* l) override;
  HRESULT SetRate(double r) override;
  HRESULT GetRate(double* r) override;
  HRESULT GetPreroll(LONGLONG* p) override;

  static constexpr REFERENCE_TIME kPeriod = 20000;  // 2 ms
  int FCount = 50;          // samples in the whole stream
  int FSyncEvery = 5;       // every 5th sample is a sync point
  int FFirstDelayMs = 0;    // the first sample is this late (a slow decoder)
  std::atomic<int> FNext{0};
  REFERENCE_TIME FSegmentStart = 0;
  std::atomic<int> FSeeks{0};
  bool FRefuseSeeks = false;  // a source that cannot seek (E_FAIL)
  int FKeyEvery = 0;           // a seek to a key frame lands on the last multiple of this sample count
  LONGLONG FGraphPositionAtSeek = -1;  // what the graph's position said when the last seek came

 private:
  TTestSource* FOwner;
  std::mutex FTypeLock;
  TBCMediaType FType;
};

class TTestSource : public TBCSource {
 public:
  explicit TTestSource(IUnknown* outer = nullptr);
  TTestStream* Stream() { return FStream; }

 private:
  TTestStream* FStream;
};

class TTestTransform : public TBCTransInPlaceFilter {
 public:
  explicit TTestTransform(IUnknown* outer = nullptr);
  HRESULT CheckInputType(const AM_MEDIA_TYPE* mtIn) override;
  HRESULT Transform(IMediaSample*) override {
    ++FPassed;
    return S_OK;
  }
  std::atomic<int> FPassed{0};
};

struct TRenderedSample {
  REFERENCE_TIME start = -1;
  bool sync = false;
  GUID typeChange = GUID_NULL;  // subtype carried by the sample, if any
};

class TTestRenderer : public TBCBaseRenderer {
 public:
  explicit TTestRenderer(IUnknown* outer = nullptr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  HRESULT BeginFlush() override;
  HRESULT EndOfStream() override;

  std::vector<TRenderedSample> Samples();
  void ClearSamples();
  int Flushes() { return FFlushes.load(); }

 private:
  std::mutex FMutex;
  std::vector<TRenderedSample> FSamples;
  std::atomic<int> FFlushes{0};
};

// Class-table factories for the three test filters, and their mapper registrations.
void RegisterTestFilterClasses();
HRESULT RegisterTestFiltersInMapper(DWORD transformMerit = MERIT_PREFERRED, DWORD rendererMerit = MERIT_NORMAL);
