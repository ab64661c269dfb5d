/*
 * Serves a byte array held in memory as a stream source for a splitter. The filter owns one output
 * pin, and the pin keeps the data and answers positioned reads through IAsyncReader. A consumer
 * connects with a MEDIATYPE_Stream type, queries the pin for that interface, then calls Length and
 * SyncRead. Each read carries its own position, so there is no cursor to keep in step.
 */
#pragma once
// A pull source over bytes in memory: one output pin answering IAsyncReader's synchronous reads.
#include <QByteArray>
#include <cstring>
#include <mutex>
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/MediaGuids.h"

class TTestReader;

class TTestReaderPin : public TBCBasePin, public IAsyncReader {
 public:
  TTestReaderPin(TBCBaseFilter* filter, TBCCritSec* lock, const QByteArray& data)
      : TBCBasePin("TestReaderPin", filter, lock, nullptr, QStringLiteral("Output"), PINDIR_OUTPUT), FData(data) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IAsyncReader::iid) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
    return TBCBasePin::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override {
    return pmt && pmt->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE;
  }
  // Position 0 is the single type on offer; another position ends the enumeration.
  HRESULT GetMediaType(int iPosition, TBCMediaType* mt) override {
    if (iPosition != 0) return VFW_S_NO_MORE_ITEMS;
    *mt = TBCMediaType(MEDIATYPE_Stream);
    return S_OK;
  }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

  // The queued and allocator-based calls are refused, so a consumer has to work with SyncRead
  // alone.
  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG pos, LONG len, BYTE* buffer) override {
    std::lock_guard<std::mutex> g(FLockData);
    ++reads;
    if (pos < 0 || len < 0) return E_INVALIDARG;
    // Cuts the request to what the data holds. With 100 bytes, a read of 20 at 90 copies 10 and
    // returns S_FALSE; a read at 150 copies nothing and also returns S_FALSE. A zero-length read
    // gives S_OK.
    const LONGLONG n = std::max<LONGLONG>(0, std::min<LONGLONG>(len, FData.size() - pos));
    if (n > 0) std::memcpy(buffer, FData.constData() + pos, std::size_t(n));
    return n == len ? S_OK : S_FALSE;
  }
  HRESULT Length(LONGLONG* total, LONGLONG* available) override {
    if (total) *total = FData.size();
    if (available) *available = FData.size();
    return S_OK;
  }
  // Counts SyncRead calls, including those refused for a negative position or length.
  int reads = 0;

 private:
  std::mutex FLockData;
  QByteArray FData;
};

class TTestReader : public TBCBaseFilter {
 public:
  explicit TTestReader(const QByteArray& data)
      : TBCBaseFilter("TestReader", nullptr, &FReaderLock, "{5E1D0C0A-77A2-4C4B-9E0E-2B55A1F0C003}"_guid),
        FPin(this, &FReaderLock, data) {}
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? &FPin : nullptr; }

 private:
  // Declared ahead of the pin, which is given its address: the lock is built first and destroyed
  // last.
  TBCCritSec FReaderLock;
  TTestReaderPin FPin;
};
