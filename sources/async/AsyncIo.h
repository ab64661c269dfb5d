#pragma once
// The request engine under every asynchronous source: a random-access byte source
// (TAsyncStream), one read (TAsyncRequest) and the engine with its work and done queues and one
// worker thread (TAsyncIo). It knows nothing of media; the output pin hands it IAsyncReader calls.
#include <cstdint>
#include <deque>
#include "platform/dshow/BCSync.h"
#include "platform/vcl/Stream.h"
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"

class TAsyncStream {
 public:
  virtual ~TAsyncStream() = default;
  virtual HRESULT SetPointer(std::int64_t llPos) = 0;
  // S_OK, another success code, OLE_S_FIRST (the bytes follow a break in the data) or a failure.
  virtual HRESULT Read(void* pbBuffer, DWORD dwBytesToRead, BOOL bAlign, DWORD& pdwBytesRead) = 0;
  // The total length; the length available now goes to pSizeAvailable.
  virtual std::int64_t Size(std::int64_t& pSizeAvailable) = 0;
  // A power of two, at least 1.
  virtual DWORD Alignment() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// Holds a stream's lock for a scope.
class TAsyncStreamLock {
 public:
  explicit TAsyncStreamLock(TAsyncStream* s) : FStream(s) { FStream->Lock(); }
  ~TAsyncStreamLock() { FStream->Unlock(); }
  TAsyncStreamLock(const TAsyncStreamLock&) = delete;
  TAsyncStreamLock& operator=(const TAsyncStreamLock&) = delete;

 private:
  TAsyncStream* FStream;
};

// A TAsyncStream over a seekable stream, which it owns. FHeadSize bytes at the front of that
// stream are hidden: position 0 here is byte FHeadSize there.
class TAsyncFileStream : public TAsyncStream {
 public:
  explicit TAsyncFileStream(TStream* aStream);
  ~TAsyncFileStream() override;
  TAsyncFileStream(const TAsyncFileStream&) = delete;
  TAsyncFileStream& operator=(const TAsyncFileStream&) = delete;

  HRESULT SetPointer(std::int64_t llPos) override;
  HRESULT Read(void* pbBuffer, DWORD dwBytesToRead, BOOL bAlign, DWORD& pdwBytesRead) override;
  std::int64_t Size(std::int64_t& pSizeAvailable) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { FLock.Lock(); }
  void Unlock() override { FLock.Unlock(); }

  TStream* Stream() const { return FStream; }

  DWORD FHeadSize = 0;
  std::int64_t FllLength = 0;  // the wrapped stream's size at creation
  GUID Fsubtype{};             // what the type sniffing found
 private:
  TStream* FStream;
  TBCCritSec FLock;
};

class TAsyncIo;

class TAsyncRequest {
 public:
  HRESULT Request(TAsyncIo* aIo, TAsyncStream* aStream, std::int64_t aPos, DWORD aLength, bool aAligned,
                  BYTE* aBuffer, void* aContext, DWORD_PTR aUser);
  HRESULT Complete();
  HRESULT Cancel() { return S_OK; }

  DWORD GetActualLength() const { return FLength; }
  void* GetContext() const { return FContext; }
  HRESULT GetHResult() const { return Fhr; }
  std::int64_t GetStart() const { return FPos; }
  DWORD_PTR GetUser() const { return FUser; }

 private:
  TAsyncIo* FIo = nullptr;
  std::int64_t FPos = 0;
  bool FAligned = false;
  DWORD FLength = 0;  // requested, then the length actually read
  BYTE* FBuffer = nullptr;
  void* FContext = nullptr;  // the media sample of a pin request; no reference is held
  DWORD_PTR FUser = 0;
  HRESULT Fhr = VFW_E_TIMEOUT;  // the mark of a request not yet done
  TAsyncStream* FStream = nullptr;
};

class TAsyncIo {
 public:
  // Takes ownership of aStream, which may be null until a source is loaded.
  explicit TAsyncIo(TAsyncStream* aStream);
  ~TAsyncIo();
  TAsyncIo(const TAsyncIo&) = delete;
  TAsyncIo& operator=(const TAsyncIo&) = delete;

  HRESULT Request(std::int64_t llPos, DWORD lLength, bool bAligned, BYTE* pBuffer, void* pContext,
                  DWORD_PTR dwUser);
  HRESULT WaitForNext(DWORD dwTimeout, void** ppContext, DWORD_PTR* pdwUser, DWORD* pcbActual);
  HRESULT SyncReadAligned(std::int64_t llPos, DWORD lLength, BYTE* pBuffer, DWORD* pcbActual, void* pvContext);
  HRESULT SyncRead(std::int64_t llPos, DWORD lLength, BYTE* pBuffer);
  HRESULT Length(std::int64_t* pllTotal, std::int64_t* pllAvailable);
  HRESULT BeginFlush();
  HRESULT EndFlush();

  DWORD Alignment();
  HRESULT Alignment(LONG* pAlignment);
  bool IsAligned(DWORD l);
  bool IsAligned(std::int64_t ll);

  HRESULT AsyncActive();
  HRESULT AsyncInactive();
  HANDLE StopEvent() const { return FevDone; }

  TAsyncStream* Stream() const { return FStream; }
  // Replaces (and frees) the stream; only while no read is under way, as when a source loads.
  void SetStream(TAsyncStream* aStream);

 private:
  HRESULT StartThread();  // under FcsLists
  void CloseThread();
  static DWORD InitialThreadProc(void* self);
  DWORD ThreadProc();
  void ProcessRequests();
  TAsyncRequest* GetDoneItem();
  HRESULT CheckRange(std::int64_t llPos, DWORD lLength, BYTE* pBuffer) const;

  TBCCritSec FcsLists;
  bool FFlushing = false;
  std::deque<TAsyncRequest*> FlistWork;
  std::deque<TAsyncRequest*> FlistDone;
  HANDLE FevWork;     // manual: the work list is not empty
  HANDLE FevDone;     // manual: the done list is not empty, or a flush is on
  HANDLE FevAllDone;  // auto: the last outstanding request reached the done list
  HANDLE FevStop;     // manual: the worker ends
  DWORD FItemsOut = 0;
  bool FWaiting = false;
  HANDLE FhThread = nullptr;
  TAsyncStream* FStream;
};
