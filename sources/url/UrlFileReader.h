#pragma once
// The source filter over a network address: an asynchronous reader whose stream is a
// TUrlFileStream, with download progress (IAMOpenProgress) and buffering (IAMNetworkStatus).
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/BCPosPassThru.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/async/AsyncReader.h"

class TUrlFileStream;
class TURLFileReader;

// The program's own: the reader behind a filter.
struct IGetZuvURLReader : IUnknown {
  static constexpr GUID iid = "{6B1E5A31-3C2D-4F7B-9E2A-8D0C4A7F1E52}"_guid;
  virtual TURLFileReader* GetZuvUrlReader() = 0;
};

class TURLFileReader : public TAsyncFileReader,
                       public IAMOpenProgress,
                       public IAMNetworkStatus,
                       public IGetZuvURLReader,
                       public IZuvDetectedSubtype {
 public:
  TURLFileReader(const char* pName, IUnknown* pUnk, TAsyncIo* aStream, HRESULT* phr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT Run(REFERENCE_TIME tStart) override;
  HRESULT Stop() override;

  HRESULT QueryProgress(LONGLONG* pllTotal, LONGLONG* pllCurrent) override;
  HRESULT AbortOperation() override { return S_OK; }

  ZUV_DECLARE_IDISPATCH
  HRESULT get_ReceivedPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_RecoveredPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_LostPackets(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ReceptionQuality(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BufferingCount(LONG*) override { return E_NOTIMPL; }
  HRESULT get_IsBroadcast(VARIANT_BOOL* pIsBroadcast) override;
  HRESULT get_BufferingProgress(LONG* pBufferingProgress) override;

  TURLFileReader* GetZuvUrlReader() override { return this; }
  GUID DetectedSubtype() override { return FxSubtype; }
  // The stream when its size is known, else nil.
  TStream* GetStream();

  GUID FxSubtype{};

 private:
  TUrlFileStream* FStream = nullptr;  // owned by the engine's stream
};

// Registers the reader for the source chain and the graph's URL reader class.
void RegisterUrlReader();
