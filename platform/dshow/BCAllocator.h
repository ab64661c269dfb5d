#pragma once
// Media samples and the allocators that own them: a fixed pool of buffers handed out by a
// blocking GetBuffer, returned when the last reference to a sample goes.
#include <condition_variable>
#include <mutex>
#include <vector>
#include "platform/dshow/BCUnknown.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/SampleInterfaces.h"

class TBCBaseAllocator;

class TBCMediaSample : public IMediaSample2 {
 public:
  TBCMediaSample(const char* objectName, TBCBaseAllocator* allocator, HRESULT* phr, BYTE* buffer = nullptr,
                 LONG length = 0);
  virtual ~TBCMediaSample();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT SetPointer(BYTE* buffer, LONG length);

  HRESULT GetPointer(BYTE** ppBuffer) override;
  LONG GetSize() override { return FcbBuffer; }
  HRESULT GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  HRESULT SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
  HRESULT IsSyncPoint() override;
  HRESULT SetSyncPoint(BOOL b) override;
  HRESULT IsPreroll() override;
  HRESULT SetPreroll(BOOL b) override;
  LONG GetActualDataLength() override { return FlActual; }
  HRESULT SetActualDataLength(LONG len) override;
  HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;
  HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
  HRESULT IsDiscontinuity() override;
  HRESULT SetDiscontinuity(BOOL b) override;
  HRESULT GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
  HRESULT SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
  HRESULT GetProperties(DWORD cbProperties, BYTE* pbProperties) override;
  HRESULT SetProperties(DWORD cbProperties, const BYTE* pbProperties) override;

 protected:
  friend class TBCBaseAllocator;
  void SetFlag(DWORD flag, BOOL on) { FdwFlags = on ? (FdwFlags | flag) : (FdwFlags & ~flag); }
  void ResetProperties();

  DWORD FdwFlags = 0;  // AM_SAMPLE_* plus the media-time flag below
  DWORD FdwTypeSpecificFlags = 0;
  BYTE* FpBuffer;
  LONG FlActual = 0;
  LONG FcbBuffer;
  TBCBaseAllocator* FpAllocator;
  REFERENCE_TIME FStart = 0;
  REFERENCE_TIME FEnd = 0;
  LONGLONG FMediaStart = 0;
  LONGLONG FMediaEnd = 0;
  AM_MEDIA_TYPE* FpMediaType = nullptr;
  DWORD FdwStreamId = AM_STREAM_MEDIA;
  std::atomic<LONG> FcRef{0};

  static constexpr DWORD Sample_MediaTimeValid = 0x20;
};

class TBCBaseAllocator : public TBCUnknown, public IMemAllocator {
 public:
  TBCBaseAllocator(const char* objectName, IUnknown* outer, HRESULT* phr);
  ~TBCBaseAllocator() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
  HRESULT GetProperties(ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                    DWORD dwFlags) override;
  HRESULT ReleaseBuffer(IMediaSample* pBuffer) override;

  bool IsCommitted() const;
  // Samples currently in use (handed out, not yet returned).
  LONG OutstandingCount() const;

 protected:
  // Makes FCount buffers of FSize; called by Commit with the lock held.
  virtual HRESULT Alloc();
  // Frees every buffer; called when the last buffer comes back after Decommit.
  virtual void Free() = 0;

  mutable std::mutex FMutex;  // guards the fields below
  std::condition_variable FWait;
  std::vector<TBCMediaSample*> FFree;  // free list (all samples that are not handed out)
  LONG FAllocated = 0;                 // samples that exist
  LONG FCount = 0;
  LONG FSize = 0;
  LONG FAlignment = 0;
  LONG FPrefix = 0;
  bool FChanged = false;
  bool FCommitted = false;
  bool FDecommitInProgress = false;
};

// Allocates one block for all buffers (each cbPrefix + cbBuffer, rounded to the alignment).
class TBCMemAllocator : public TBCBaseAllocator {
 public:
  TBCMemAllocator(const char* objectName, IUnknown* outer, HRESULT* phr);
  ~TBCMemAllocator() override;
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
  // CLSID_MemoryAllocator factory: a new allocator with one reference, or null.
  static IMemAllocator* CreateInstance();

 protected:
  HRESULT Alloc() override;
  void Free() override;
  void ReallyFree();

  BYTE* FpBuffer = nullptr;
  LONG FSpare = 0;  // zeroed bytes behind every buffer, not counted in its size
};
