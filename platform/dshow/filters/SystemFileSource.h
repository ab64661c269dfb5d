#pragma once
// The asynchronous file reader (CLSID_AsyncReader): IFileSourceFilter, and one output pin that
// answers IAsyncReader (the pull transport). The pin offers MEDIATYPE_Stream with a subtype told
// by the file's first bytes where known (RIFF WAVE, RIFF AVI, MPEG-1 system), then with none.
// Sample times on the pull transport are byte positions times 10,000,000.
#include <QFile>
#include <deque>
#include <memory>
#include <mutex>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"

class TSystemFileSource;

class TSystemFileSourcePin : public TBCBasePin, public IAsyncReader {
 public:
  TSystemFileSourcePin(TSystemFileSource* filter, TBCCritSec* lock, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT CheckConnect(IPin* pPin) override;
  // IPin and IAsyncReader share BeginFlush/EndFlush; on this output pin they are the reader's:
  // waiting and later requests fail until EndFlush.
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  // IAsyncReader
  HRESULT RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps, IMemAllocator** ppActual) override;
  HRESULT Request(IMediaSample* pSample, DWORD_PTR dwUser) override;
  HRESULT WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) override;
  HRESULT SyncReadAligned(IMediaSample* pSample) override;
  HRESULT SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) override;
  HRESULT Length(LONGLONG* pTotal, LONGLONG* pAvailable) override;

 private:
  HRESULT ReadInto(IMediaSample* pSample);
  TSystemFileSource* FReader;
  struct Done {
    IMediaSample* sample;
    DWORD_PTR user;
    HRESULT hr;
  };
  std::mutex FQueueLock;
  std::condition_variable FQueueChanged;
  std::deque<Done> FDone;
  bool FFlushing = false;
};

class TSystemFileSource : public TBCBaseFilter, public IFileSourceFilter {
 public:
  explicit TSystemFileSource(IUnknown* outer = nullptr);
  ~TSystemFileSource() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

  // Reads at a position; the count read (short at the end), or -1 on failure.
  qint64 ReadAt(LONGLONG position, BYTE* buffer, qint64 length);
  LONGLONG FileSize();
  const TBCMediaType& StreamType() const { return FType; }

 private:
  TBCCritSec FLock;
  std::mutex FFileLock;
  QFile FFile;
  QString FFileName;
  TBCMediaType FType;
  std::unique_ptr<TSystemFileSourcePin> FPin;
};

// The subtype of MEDIATYPE_Stream that a file's first bytes tell; GUID_NULL when unknown.
GUID StreamSubtypeFromHeader(const BYTE* p, size_t n);
