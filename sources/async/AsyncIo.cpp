/*
 * Queues reads against a byte stream and hands them back when done. A request goes from Request to
 * the work list, through ProcessRequests on the worker, which fills the buffer by calling
 * Complete, and on to the done list, where WaitForNext collects and deletes it. The synchronous
 * reads run Complete on the caller's thread instead. FcsLists guards the lists and the flush
 * state, while the stream's own lock keeps a seek and its read together. Between BeginFlush and
 * EndFlush new requests are refused and unread ones come back through the done list.
 */
#include "sources/async/AsyncIo.h"

#include <algorithm>
#include <limits>
#include <new>
#include "platform/dshow/SampleInterfaces.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

// ---- TAsyncFileStream ----

TAsyncFileStream::TAsyncFileStream(TStream* aStream) : FStream(aStream) {
  try {
    // A size that cannot be read counts as 0 instead of making the creation fail.
    FllLength = FStream ? FStream->GetSize() : 0;
  } catch (...) {
    FllLength = 0;
  }
}

TAsyncFileStream::~TAsyncFileStream() { delete FStream; }

HRESULT TAsyncFileStream::SetPointer(std::int64_t llPos) {
  if (llPos < 0) return E_INVALIDARG;
  try {
    FStream->Seek(llPos + FHeadSize, soBeginning);
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT TAsyncFileStream::Read(void* pbBuffer, DWORD dwBytesToRead, BOOL, DWORD& pdwBytesRead) {
  // Complete already holds this lock through Lock when it calls here, so the critical section must
  // allow the same thread to enter twice.
  TBCAutoLock l(&FLock);
  DWORD total = 0;
  auto* dst = static_cast<std::uint8_t*>(pbBuffer);
  // Streams may answer in pieces (caches, downloads): go on until the count or the end.
  try {
    while (total < dwBytesToRead) {
      // The stream counts in signed 32 bits, so a request above 2147483647 bytes takes more than
      // one call.
      const auto want = std::int32_t(std::min<DWORD>(dwBytesToRead - total, std::numeric_limits<std::int32_t>::max()));
      const std::int32_t got = FStream->Read(dst + total, want);
      if (got <= 0) break;
      // A stream that reports more than it was asked for is counted at the size asked, so total
      // cannot pass dwBytesToRead.
      total += DWORD(std::min(got, want));
    }
  } catch (...) {
    // A failing stream counts as having read nothing more.
  }
  pdwBytesRead = total;
  // A partial read is still S_OK; Complete finds the shortfall by comparing the counts.
  return (total == 0 && dwBytesToRead > 0) ? S_FALSE : S_OK;
}

std::int64_t TAsyncFileStream::Size(std::int64_t& pSizeAvailable) {
  // The wrapped stream refreshes its size as it reads; callers come from any thread.
  TBCAutoLock l(&FLock);
  std::int64_t size = 0;
  try {
    size = FStream->GetSize() - FHeadSize;
  } catch (...) {
    size = 0;
  }
  // With FHeadSize 128 and a wrapped stream of 100 bytes the difference is -28, which is reported
  // as an empty stream.
  if (size < 0) size = 0;
  pSizeAvailable = size;
  return size;
}

// ---- TAsyncRequest ----

HRESULT TAsyncRequest::Request(TAsyncIo* aIo, TAsyncStream* aStream, std::int64_t aPos, DWORD aLength,
                               bool aAligned, BYTE* aBuffer, void* aContext, DWORD_PTR aUser) {
  FIo = aIo;
  FStream = aStream;
  FPos = aPos;
  FLength = aLength;
  FAligned = aAligned;
  FBuffer = aBuffer;
  FContext = aContext;
  FUser = aUser;
  // Cancel leaves this value in place, so WaitForNext returns VFW_E_TIMEOUT for a flushed request,
  // together with its context.
  Fhr = VFW_E_TIMEOUT;
  return S_OK;
}

HRESULT TAsyncRequest::Complete() {
  // Seek and read are one step under the stream's lock; otherwise a synchronous read on another
  // thread could move the pointer between them.
  TAsyncStreamLock hold(FStream);
  try {
    Fhr = FStream->SetPointer(FPos);
    if (Fhr == S_OK) {
      DWORD actual = 0;
      Fhr = FStream->Read(FBuffer, FLength, FAligned ? TRUE : FALSE, actual);
      // A break in the data becomes the sample's discontinuity flag. Without a sample the code
      // still counts as a success, and the length check below replaces it.
      if (Fhr == OLE_S_FIRST) {
        if (FContext) {
          static_cast<IMediaSample*>(FContext)->SetDiscontinuity(TRUE);
          Fhr = S_OK;
        }
      }
      if (SUCCEEDED(Fhr)) {
        // A stream claiming more than was asked cannot have written it into our buffer.
        if (actual > FLength) actual = FLength;
        // If 4096 bytes were asked and 1000 came, FLength becomes 1000 with S_FALSE. WaitForNext
        // needs that length to tell the end of the stream from a broken read.
        if (actual != FLength) {
          FLength = actual;
          Fhr = S_FALSE;
        } else {
          Fhr = S_OK;
        }
      }
    }
  } catch (...) {
    FLength = 0;
    Fhr = E_FAIL;
  }
  return Fhr;
}

// ---- TAsyncIo ----

TAsyncIo::TAsyncIo(TAsyncStream* aStream)
    : FevWork(CreateEvent(nullptr, TRUE, FALSE)),
      FevDone(CreateEvent(nullptr, TRUE, FALSE)),
      FevAllDone(CreateEvent(nullptr, FALSE, FALSE)),
      FevStop(CreateEvent(nullptr, TRUE, FALSE)),
      FStream(aStream) {}

TAsyncIo::~TAsyncIo() {
  // The order matters: the flush empties the work list and waits for the read in progress, then
  // the worker ends, and only then can the done list, the stream and the events be freed.
  BeginFlush();
  CloseThread();
  for (TAsyncRequest* r : FlistDone) delete r;
  FlistDone.clear();
  delete FStream;
  CloseHandle(FevWork);
  CloseHandle(FevDone);
  CloseHandle(FevAllDone);
  CloseHandle(FevStop);
}

void TAsyncIo::SetStream(TAsyncStream* aStream) {
  // Without this test, setting the current stream again would free it and keep the dangling
  // pointer.
  if (aStream == FStream) return;
  delete FStream;
  FStream = aStream;
}

DWORD TAsyncIo::Alignment() { return FStream ? FStream->Alignment() : 1; }

HRESULT TAsyncIo::Alignment(LONG* pAlignment) {
  if (!pAlignment) return E_POINTER;
  const DWORD a = Alignment();
  *pAlignment = (a == 0 || a > DWORD(std::numeric_limits<LONG>::max())) ? 1 : LONG(a);
  return S_OK;
}

bool TAsyncIo::IsAligned(DWORD l) {
  const DWORD a = Alignment();
  // For a power of two, a - 1 masks the low bits: with 512, 1024 & 511 is 0 and so aligned, while
  // 1000 & 511 is 488.
  return a == 0 || (l & (a - 1)) == 0;
}

// Dropping the high 32 bits loses nothing, as they add only multiples of a power of two that
// itself fits in a DWORD.
bool TAsyncIo::IsAligned(std::int64_t ll) { return IsAligned(DWORD(std::uint64_t(ll) & 0xFFFFFFFFu)); }

// A null buffer passes when the length is zero, and a position past the end is not refused here;
// such a read simply comes back short.
HRESULT TAsyncIo::CheckRange(std::int64_t llPos, DWORD lLength, BYTE* pBuffer) const {
  if (!FStream) return E_UNEXPECTED;
  if (llPos < 0) return E_INVALIDARG;
  if (lLength > 0 && !pBuffer) return E_POINTER;
  return S_OK;
}

HRESULT TAsyncIo::Request(std::int64_t llPos, DWORD lLength, bool bAligned, BYTE* pBuffer, void* pContext,
                          DWORD_PTR dwUser) {
  HRESULT hr = CheckRange(llPos, lLength, pBuffer);
  if (FAILED(hr)) return hr;
  if (bAligned && (!IsAligned(llPos) || !IsAligned(lLength) || !IsAligned(std::int64_t(reinterpret_cast<std::uintptr_t>(pBuffer)))))
    return VFW_E_BADALIGN;
  auto* request = new (std::nothrow) TAsyncRequest;
  if (!request) return E_OUTOFMEMORY;
  request->Request(this, FStream, llPos, lLength, bAligned, pBuffer, pContext, dwUser);
  {
    // Testing the flag and queueing under one lock means a request is either queued before a
    // flush, which then returns it, or refused.
    TBCAutoLock l(&FcsLists);
    if (FFlushing) {
      hr = VFW_E_WRONG_STATE;
    } else {
      try {
        FlistWork.push_back(request);
        SetEvent(FevWork);
        hr = FhThread ? S_OK : StartThread();
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
      // A request that no worker will ever take must not stay queued.
      if (FAILED(hr) && !FlistWork.empty() && FlistWork.back() == request) FlistWork.pop_back();
      if (FlistWork.empty()) ResetEvent(FevWork);
    }
  }
  // After a success the worker and a collector may already have finished with the request and
  // deleted it, so it must not be touched. After a failure it is on neither list and still ours.
  if (FAILED(hr)) delete request;
  return hr;
}

HRESULT TAsyncIo::StartThread() {
  // The stop event is manual and stays set after CloseThread; without the reset a new worker would
  // end at once.
  ResetEvent(FevStop);
  DWORD id = 0;
  FhThread = CreateThread(nullptr, 0, &TAsyncIo::InitialThreadProc, this, 0, &id);
  if (!FhThread) {
    const DWORD e = GetLastError();
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
  }
  return S_OK;
}

void TAsyncIo::CloseThread() {
  HANDLE thread = nullptr;
  {
    TBCAutoLock l(&FcsLists);
    thread = FhThread;
  }
  if (!thread) return;
  SetEvent(FevStop);
  // Waits without FcsLists, because the worker needs that lock to finish its current request.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  TBCAutoLock l(&FcsLists);
  FhThread = nullptr;
}

HRESULT TAsyncIo::AsyncActive() {
  TBCAutoLock l(&FcsLists);
  return FhThread ? S_OK : StartThread();
}

HRESULT TAsyncIo::AsyncInactive() {
  CloseThread();
  return S_OK;
}

DWORD TAsyncIo::InitialThreadProc(void* self) { return static_cast<TAsyncIo*>(self)->ThreadProc(); }

DWORD TAsyncIo::ThreadProc() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  // When both events are set the lower index wins, so a stop goes before new work. It is noticed
  // only after ProcessRequests has drained the list.
  const HANDLE events[2] = {FevStop, FevWork};
  for (;;) {
    const DWORD w = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (w != WAIT_OBJECT_0 + 1) return 0;
    ProcessRequests();
  }
}

void TAsyncIo::ProcessRequests() {
  for (;;) {
    TAsyncRequest* request = nullptr;
    {
      TBCAutoLock l(&FcsLists);
      if (!FlistWork.empty()) {
        request = FlistWork.front();
        FlistWork.pop_front();
      }
      if (FlistWork.empty()) ResetEvent(FevWork);
      if (!request) return;
      // Counted under the same lock as the removal, so BeginFlush sees the request either on the
      // work list or in FItemsOut.
      ++FItemsOut;
    }
    // Runs outside FcsLists, so that others can queue and collect during a slow read.
    request->Complete();
    TBCAutoLock l(&FcsLists);
    try {
      FlistDone.push_back(request);
    } catch (const std::bad_alloc&) {
      // Nowhere to report it; its owner's wait ends in a time-out instead of a crash.
      delete request;
    }
    SetEvent(FevDone);
    if (--FItemsOut == 0 && FWaiting) SetEvent(FevAllDone);
  }
}

TAsyncRequest* TAsyncIo::GetDoneItem() {
  TBCAutoLock l(&FcsLists);
  TAsyncRequest* request = nullptr;
  if (!FlistDone.empty()) {
    request = FlistDone.front();
    FlistDone.pop_front();
  }
  // While a flush runs (and is not waiting inside BeginFlush) collectors must return at once.
  if (FlistDone.empty() && (!FFlushing || FWaiting)) ResetEvent(FevDone);
  return request;
}

HRESULT TAsyncIo::WaitForNext(DWORD dwTimeout, void** ppContext, DWORD_PTR* pdwUser, DWORD* pcbActual) {
  if (ppContext) *ppContext = nullptr;
  for (;;) {
    if (WaitForSingleObject(FevDone, dwTimeout) != WAIT_OBJECT_0) return VFW_E_TIMEOUT;
    TAsyncRequest* request = GetDoneItem();
    if (request) {
      HRESULT hr = request->GetHResult();
      // A short read is good only if it stopped at the end. With 10000 bytes in total, 1808 bytes
      // read at 8192 give S_OK, but 1000 bytes there give E_FAIL.
      if (hr == S_FALSE) {
        std::int64_t available = 0;
        const std::int64_t total = FStream ? FStream->Size(available) : 0;
        hr = (request->GetStart() + std::int64_t(request->GetActualLength()) == total) ? S_OK : E_FAIL;
      }
      if (pcbActual) *pcbActual = request->GetActualLength();
      if (ppContext) *ppContext = request->GetContext();
      if (pdwUser) *pdwUser = request->GetUser();
      delete request;
      return hr;
    }
    TBCAutoLock l(&FcsLists);
    if (FFlushing && !FWaiting) return VFW_E_WRONG_STATE;
    // Another collector took it; wait again.
  }
}

HRESULT TAsyncIo::SyncReadAligned(std::int64_t llPos, DWORD lLength, BYTE* pBuffer, DWORD* pcbActual,
                                  void* pvContext) {
  if (pcbActual) *pcbActual = 0;
  HRESULT hr = CheckRange(llPos, lLength, pBuffer);
  if (FAILED(hr)) return hr;
  if (!IsAligned(llPos) || !IsAligned(lLength) || !IsAligned(std::int64_t(reinterpret_cast<std::uintptr_t>(pBuffer))))
    return VFW_E_BADALIGN;
  TAsyncRequest request;
  request.Request(this, FStream, llPos, lLength, true, pBuffer, pvContext, 0);
  // A short read comes back as S_FALSE here, even at the end of the stream; the check in
  // WaitForNext does not apply.
  hr = request.Complete();
  if (pcbActual) *pcbActual = request.GetActualLength();
  return hr;
}

HRESULT TAsyncIo::SyncRead(std::int64_t llPos, DWORD lLength, BYTE* pBuffer) {
  HRESULT hr = CheckRange(llPos, lLength, pBuffer);
  if (FAILED(hr)) return hr;
  if (IsAligned(llPos) && IsAligned(lLength) && IsAligned(std::int64_t(reinterpret_cast<std::uintptr_t>(pBuffer))))
    return SyncReadAligned(llPos, lLength, pBuffer, nullptr, nullptr);
  TAsyncRequest request;
  request.Request(this, FStream, llPos, lLength, false, pBuffer, nullptr, 0);
  return request.Complete();
}

HRESULT TAsyncIo::Length(std::int64_t* pllTotal, std::int64_t* pllAvailable) {
  std::int64_t total = 0, available = 0;
  if (FStream) total = FStream->Size(available);
  if (pllTotal) *pllTotal = total;
  if (pllAvailable) *pllAvailable = available;
  return S_OK;
}

HRESULT TAsyncIo::BeginFlush() {
  TBCAutoLock l(&FcsLists);
  FFlushing = true;
  // Waiting requests go back to their owners unread, with the not-done mark and their length.
  while (!FlistWork.empty()) {
    TAsyncRequest* request = FlistWork.front();
    FlistWork.pop_front();
    request->Cancel();
    FlistDone.push_back(request);
  }
  ResetEvent(FevWork);
  if (FItemsOut != 0) {
    FWaiting = true;
    while (FItemsOut != 0) {
      // The worker needs the lock to deliver its request and count it off, so holding it through
      // the wait would block both threads for good.
      FcsLists.Unlock();
      WaitForSingleObject(FevAllDone, INFINITE);
      FcsLists.Lock();
    }
    FWaiting = false;
  }
  // Set even when the done list is empty, so that a thread blocked in WaitForNext wakes and gets
  // VFW_E_WRONG_STATE.
  SetEvent(FevDone);
  return S_OK;
}

HRESULT TAsyncIo::EndFlush() {
  TBCAutoLock l(&FcsLists);
  FFlushing = false;
  if (!FlistDone.empty())
    SetEvent(FevDone);
  else
    ResetEvent(FevDone);
  return S_OK;
}
