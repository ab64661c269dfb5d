#pragma once
// "Stream Pass": copies a whole source byte for byte from an IAsyncReader pin into a downstream
// pin that takes an IStream (the File Writer), in 64 KiB blocks on a worker thread, which the
// filter's state changes reach as commands. Progress is its IMediaSeeking, in bytes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "platform/com/ComStream.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/ControlInterfaces.h"

class TStreamDriveThruFilter;

class TStreamDriveThruInputPin : public TBCBasePin {
 public:
  TStreamDriveThruInputPin(TStreamDriveThruFilter* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }
  IAsyncReader* Reader() const { return FAsyncReader; }

 private:
  IAsyncReader* FAsyncReader = nullptr;  // held while connected
};

class TStreamDriveThruOutputPin : public TBCBaseOutputPin {
 public:
  TStreamDriveThruOutputPin(TStreamDriveThruFilter* filter, TBCCritSec* lock, HRESULT* phr);
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;
  HRESULT BreakConnect() override;
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
  IStream* Stream() const { return FStream; }

 private:
  IStream* FStream = nullptr;  // held while connected
};

enum class TThreadCommand { CMD_INIT = 0, CMD_PAUSE = 1, CMD_RUN = 2, CMD_STOP = 3, CMD_EXIT = 4 };

class TStreamDriveThruThread {
 public:
  explicit TStreamDriveThruThread(TStreamDriveThruFilter* filter);
  ~TStreamDriveThruThread();
  TStreamDriveThruThread(const TStreamDriveThruThread&) = delete;
  TStreamDriveThruThread& operator=(const TStreamDriveThruThread&) = delete;

  // Hands a command over and waits for the reply.
  HRESULT CallWorker(TThreadCommand Cmd);
  void WaitFor();

 private:
  void Execute();
  TThreadCommand GetRequest();
  bool CheckRequest(TThreadCommand& cmd);
  void Reply(HRESULT hr);
  void Copy();

  TStreamDriveThruFilter* FFilter;
  TThreadCommand FCmd = TThreadCommand::CMD_INIT;
  HRESULT FRet = S_OK;
  HANDLE FSendEvent;      // manual: a command is pending
  HANDLE FCompleteEvent;  // auto: the reply is ready
  std::vector<BYTE> FBuffer;
  std::thread FThread;
};

class TStreamDriveThruFilter : public TBCBaseFilter, public IMediaSeeking {
 public:
  TStreamDriveThruFilter();
  ~TStreamDriveThruFilter() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 2; }
  TBCBasePin* GetPin(int n) override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT Stop() override;

  // IMediaSeeking, in bytes
  HRESULT GetCapabilities(DWORD* pCapabilities) override;
  HRESULT CheckCapabilities(DWORD* pCapabilities) override;
  HRESULT IsFormatSupported(const GUID* pFormat) override;
  HRESULT QueryPreferredFormat(GUID* pFormat) override;
  HRESULT GetTimeFormat(GUID* pFormat) override;
  HRESULT IsUsingTimeFormat(const GUID* pFormat) override;
  HRESULT SetTimeFormat(const GUID* pFormat) override;
  HRESULT GetDuration(LONGLONG* pDuration) override;
  HRESULT GetStopPosition(LONGLONG* pStop) override;
  HRESULT GetCurrentPosition(LONGLONG* pCurrent) override;
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetRate(double) override { return E_NOTIMPL; }
  HRESULT GetRate(double*) override { return E_NOTIMPL; }
  HRESULT GetPreroll(LONGLONG* pllPreroll) override;

  TStreamDriveThruInputPin* InputPin() const { return FInputPin.get(); }
  TStreamDriveThruOutputPin* OutputPin() const { return FOutputPin.get(); }
  TBCCritSec* FilterLock() { return &FLock; }
  std::atomic<std::int64_t> FPosition{0};  // bytes copied in the current run
  std::atomic<int> FStateChanging{0};       // state changes under way, which the worker lets pass

 private:
  // The base change under the filter lock, then the worker's command without it.
  HRESULT StateChange(const std::function<HRESULT()>& change, TThreadCommand cmd);

  TBCCritSec FLock;
  // One state change at a time, without the filter lock while the worker answers (Run may pause
  // first, so it is taken again on the same thread).
  std::recursive_mutex FCommandLock;
  std::unique_ptr<TStreamDriveThruInputPin> FInputPin;
  std::unique_ptr<TStreamDriveThruOutputPin> FOutputPin;
  std::unique_ptr<TStreamDriveThruThread> FThread;
};
