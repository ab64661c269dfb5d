#pragma once
// A DVD video title set played from its files without the navigator: the set's VOBs as one
// MPEG-2 program stream (TVTSStream) behind an asynchronous source loaded with the IFO name.
#include "sources/async/AsyncReader.h"
#include "sources/disc/VobFile.h"

class TVTSStream : public TAsyncStream {
 public:
  bool Load(const QString& FileName);
  HRESULT SetPointer(std::int64_t llPos) override;
  HRESULT Read(void* pbBuffer, DWORD dwBytesToRead, BOOL bAlign, DWORD& pdwBytesRead) override;
  std::int64_t Size(std::int64_t& pSizeAvailable) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { FLock.Lock(); }
  void Unlock() override { FLock.Unlock(); }

 private:
  TBCCritSec FLock;
  TVobFile FVob;
  std::int64_t FOff = 0;  // the byte inside the current block
};

class TVTSReader : public TAsyncFileReader {
 public:
  TVTSReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
};
