#pragma once
// Push source: a filter of output pins, each with a streaming thread that fills buffers and
// delivers them (FillBuffer: S_OK deliver, S_FALSE end of stream, S_FILLBUFFER_RETRY drop and
// call again, an error aborts the stream).
#include <vector>
#include "platform/dshow/BCBasePin.h"

class TBCSourceStream;

class TBCSource : public TBCBaseFilter {
 public:
  TBCSource(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT* phr = nullptr);
  // Deletes the pins that are left.
  ~TBCSource() override;

  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR Id, IPin** ppPin) override;
  // Ends the pins' threads without the state lock held: FillBuffer may take it (IsActive,
  // StreamTime) while its thread is being stopped.
  HRESULT Stop() override;
  // Index of the pin, -1 when it is not ours.
  int FindPinNumber(IPin* iPin);

  // Called by the pins as they are made and destroyed.
  HRESULT AddPin(TBCSourceStream* pStream);
  HRESULT RemovePin(TBCSourceStream* pStream);
  TBCCritSec* StateLock() { return &FStateLock; }

 protected:
  TBCCritSec FStateLock;
  TBCCritSec FStopLock;  // one Stop at a time; never taken by a streaming thread
  std::vector<TBCSourceStream*> FStreams;
};

class TBCSourceStream : public TBCBaseOutputPin, public TBCAMThread {
 public:
  enum Command : DWORD { CMD_INIT = 0, CMD_PAUSE = 1, CMD_RUN = 2, CMD_STOP = 3, CMD_EXIT = 4 };

  TBCSourceStream(const char* objectName, HRESULT* phr, TBCSource* ms, const QString& name);
  ~TBCSourceStream() override;

  // Fill the sample: see the class comment for the results.
  virtual HRESULT FillBuffer(IMediaSample* pSample) = 0;
  // Thread hooks.
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }
  // Called by the loop before it asks for each delivery buffer.
  virtual void OnBeforeDeliveryBuffer() {}
  virtual HRESULT DoBufferProcessingLoop();

  HRESULT Active() override;
  HRESULT Inactive() override;
  using TBCBaseOutputPin::Run;
  // Requests to the streaming thread (each waits for the thread's reply).
  HRESULT Init() { return HRESULT(CallWorker(CMD_INIT)); }
  HRESULT Exit() { return HRESULT(CallWorker(CMD_EXIT)); }
  HRESULT Run() { return HRESULT(CallWorker(CMD_RUN)); }
  HRESULT Pause() { return HRESULT(CallWorker(CMD_PAUSE)); }
  HRESULT Stop() { return HRESULT(CallWorker(CMD_STOP)); }

  // One fixed type by default: position 0 is GetMediaType(pmt), CheckMediaType compares with it.
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetMediaType(int iPosition, TBCMediaType* pMediaType) override;
  virtual HRESULT GetMediaType(TBCMediaType* pMediaType);
  HRESULT QueryId(LPWSTR* Id) override;

 protected:
  DWORD ThreadProc() override;
  TBCSource* FSourceFilter;
};
