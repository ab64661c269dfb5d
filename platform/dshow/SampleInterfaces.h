/*
 * Defines the contracts by which media buffers travel between filters. An allocator's settings are
 * agreed first and Commit then makes its samples available through GetBuffer. The sending side
 * fills a sample and pushes it with Receive, while a pulling filter hands an empty one to Request
 * and collects it filled from WaitForNext. The methods are pure virtual, so their declaration
 * order fixes the vtable that callers and implementers share.
 */
#pragma once
// Samples, allocators, the push transport (IMemInputPin) and the pull transport (IAsyncReader).
#include "platform/dshow/DShowTypes.h"

struct IMediaSample : IUnknown {
  static constexpr GUID iid = "{56A8689A-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT GetPointer(BYTE** ppBuffer) = 0;
  virtual LONG GetSize() = 0;
  // Times count 100-nanosecond units, so a frame at 25 per second spans 400000.
  virtual HRESULT GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
  virtual HRESULT SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
  // The answer is the HRESULT itself, S_OK for yes and S_FALSE for no. Both pass SUCCEEDED, so
  // compare with S_OK; IsPreroll and IsDiscontinuity answer alike.
  virtual HRESULT IsSyncPoint() = 0;
  virtual HRESULT SetSyncPoint(BOOL bIsSyncPoint) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL bIsPreroll) = 0;
  virtual LONG GetActualDataLength() = 0;
  virtual HRESULT SetActualDataLength(LONG len) = 0;
  // S_FALSE with a null type means the format has not changed since the previous sample. A
  // returned type belongs to the caller, who frees it.
  virtual HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) = 0;
  virtual HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL bDiscontinuity) = 0;
  virtual HRESULT GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
  virtual HRESULT SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
};

struct IMediaSample2 : IMediaSample {
  static constexpr GUID iid = "{36B73884-C2C8-11CF-8B46-00805F6CEF60}"_guid;
  virtual HRESULT GetProperties(DWORD cbProperties, BYTE* pbProperties) = 0;
  virtual HRESULT SetProperties(DWORD cbProperties, const BYTE* pbProperties) = 0;
};

struct IMemAllocator : IUnknown {
  static constexpr GUID iid = "{56A8689C-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  // pActual reports what was granted, which may differ from pRequest, so check it before relying
  // on sizes or counts.
  virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) = 0;
  virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* pProps) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Decommit() = 0;
  // May block until a sample comes free; Decommit makes waiting callers return with a failure.
  virtual HRESULT GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                            DWORD dwFlags) = 0;
  virtual HRESULT ReleaseBuffer(IMediaSample* pBuffer) = 0;
};

struct IMemInputPin : IUnknown {
  static constexpr GUID iid = "{56A8689D-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT GetAllocator(IMemAllocator** ppAllocator) = 0;
  virtual HRESULT NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) = 0;
  virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) = 0;
  // The pin must take its own reference to keep the sample after returning.
  virtual HRESULT Receive(IMediaSample* pSample) = 0;
  virtual HRESULT ReceiveMultiple(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) = 0;
  virtual HRESULT ReceiveCanBlock() = 0;
};

struct IAsyncReader : IUnknown {
  static constexpr GUID iid = "{56A868AA-0AD4-11CE-B03A-0020AF0BA770}"_guid;
  virtual HRESULT RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                   IMemAllocator** ppActual) = 0;
  // The sample's times carry the file position, as bytes times 10000000: byte 4096 is 40960000000.
  virtual HRESULT Request(IMediaSample* pSample, DWORD_PTR dwUser) = 0;
  virtual HRESULT WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) = 0;
  virtual HRESULT SyncReadAligned(IMediaSample* pSample) = 0;
  virtual HRESULT SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) = 0;
  virtual HRESULT Length(LONGLONG* pTotal, LONGLONG* pAvailable) = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
};
