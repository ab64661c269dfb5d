#pragma once
// The asynchronous source filter: one output pin that answers IAsyncReader over a TAsyncIo
// engine (TAsyncOutputPin), the filter base that owns pin and engine and offers one stream type
// (TAsyncReader), and the local-file source (TAsyncFileReader). Sample times on the pin carry
// byte positions times 10,000,000.
#include <QString>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/async/AsyncIo.h"

class TAsyncReader;

class TAsyncOutputPin : public TBCBasePin, public IAsyncReader {
 public:
  TAsyncOutputPin(HRESULT* phr, TAsyncReader* pReader, TAsyncIo* pIo, TBCCritSec* pLock);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IAsyncReader
  HRESULT RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps, IMemAllocator** ppActual) override;
  HRESULT Request(IMediaSample* pSample, DWORD_PTR dwUser) override;
  HRESULT WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) override;
  HRESULT SyncReadAligned(IMediaSample* pSample) override;
  HRESULT SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) override;
  HRESULT Length(LONGLONG* pTotal, LONGLONG* pAvailable) override;
  // One flush for both IPin and IAsyncReader: it goes to the engine.
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  // Pin side.
  HRESULT Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;

  virtual HRESULT CreateOwnAllocator(IMemAllocator** ppAlloc);

 protected:
  struct TSampleRange {
    std::int64_t pos = 0;
    DWORD length = 0;
    BYTE* buffer = nullptr;
  };
  // The byte range a sample's times name, cut at the (aligned) end of the data.
  HRESULT SampleRange(IMediaSample* pSample, TSampleRange& range);

  bool FQueriedForAsyncReader = false;
  TAsyncIo* FIo;          // owned by the filter
  TAsyncReader* FReader;  // the owning filter
};

class TAsyncReader : public TBCBaseFilter {
 public:
  // Takes ownership of aStream. Each instance reports a class id of its own.
  TAsyncReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  ~TAsyncReader() override;

  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override;

  // 0: the offered type; 1: the same with subtype GUID_NULL, when the subtype is known.
  virtual HRESULT GetMediaType(int Position, TBCMediaType* MediaType);

  const TBCMediaType& MediaType() const { return Fmt; }
  TAsyncIo* Io() const { return FIo; }

 protected:
  TBCCritSec FcsFilter;
  TAsyncIo* FIo;
  TAsyncOutputPin* FOutputPin = nullptr;
  TBCMediaType Fmt;
};

// The interface of a reader just made (hr: its construction's result) for its caller; the
// reader goes when nobody took it.
HRESULT HandOutReader(TAsyncReader* reader, HRESULT hr, REFIID riid, void** ppv);

class TAsyncFileReader : public TAsyncReader, public IFileSourceFilter {
 public:
  // CacheSize: MiB of read-ahead cache; 0 or less reads the file directly.
  TAsyncFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr, int CacheSize);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

 protected:
  // Sets the type offered for a loaded stream: the caller's, or MEDIATYPE_Stream with the
  // subtype the stream's bytes tell.
  void SetLoadedMediaType(TAsyncFileStream* stream, const AM_MEDIA_TYPE* pmt);

  QString FFileName;
  int FCacheSize;
};
