#pragma once
// The source filter of the BASS audio library: a file source (IFileSourceFilter) or a parser
// behind an asynchronous reader ("MP3In"), with one PCM output pin over a decoder. One class
// under the class ids of the formats it stands for.
#include <QString>
#include <memory>
#include "pipeline/dshowutil/BroadcastStatus.h"
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/BCSource.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/bass/BassPcmStream.h"
#include "sources/bass/MP3Decoder.h"

class TMP3Source;

class TMP3SourceStream : public TBassPcmStream {
 public:
  TMP3SourceStream(const char* ObjectName, HRESULT& hr, TMP3Source* Filter, const QString& Name, const QString& Filename);
  TMP3SourceStream(const char* ObjectName, HRESULT& hr, TMP3Source* Filter, IAsyncReader* Stream);
  ~TMP3SourceStream() override;

  HRESULT ChangeStop() override { return S_OK; }
  TMP3Decoder* Decoder() const { return fDecoder.get(); }

 protected:
  bool hasDecoder() const override { return fDecoder != nullptr; }
  TBassPcmFormat format() const override { return PcmFormatOf(*fDecoder); }
  int decode(void* buffer, int size) override { return fDecoder->GetBuffer(buffer, size); }
  void reposition(std::int64_t start) override;

 private:
  void finishCreate(HRESULT& hr);

  std::unique_ptr<TStream> FStream;  // the upstream reader in parser mode
  std::unique_ptr<TMP3Decoder> fDecoder;
};

class TMP3SourceInput : public TBCBasePin {
 public:
  TMP3SourceInput(TMP3Source* Filter, TBCCritSec* Lock, HRESULT* phr);
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT CheckConnect(IPin* pPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* pReceivePin) override;

 private:
  TMP3Source* FOwner;
  ComPtr<IAsyncReader> FpAsyncReader;
};

class TMP3Source : public TBCSource, public IZuvGetTitle, public IZuvGetAudioInfo, public TBroadcastStatus, public IFileSourceFilter {
 public:
  TMP3Source(const QString& Name, REFCLSID clsid, HRESULT* hr);
  ~TMP3Source() override;
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override;
  TBCBasePin* GetPin(int n) override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // IZuvGetTitle, IZuvGetAudioInfo
  QString GetTitle() override;
  void GetInfo(std::int32_t& Bitrate, std::int32_t& NumCh) override;
  // IAMNetworkStatus: always buffered.
  HRESULT get_BufferingProgress(LONG* p) override;

  const GUID& ClassId() const { return FClassId; }
  TMP3SourceStream* FPin = nullptr;  // the pin Load made (kept also when it failed)

 private:
  friend class TMP3SourceInput;
  GUID FClassId;
  QString FFileName;
  std::unique_ptr<TMP3SourceInput> FInput;
};

// Installs the class ids of the BASS family (the module source too) in the built-in filter factory.
void RegisterBassSources();
