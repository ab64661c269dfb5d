/*
 * Declares a source filter and its single output pin, which feeds PCM from a module decoder into
 * the shared BASS stream base class. The base class drives the work through the protected
 * overrides: it asks for the format, pulls bytes with decode and moves the decoder with
 * reposition. The filter reaches the decoder through the pin that Load creates, so file name and
 * title requests depend on Load having run.
 */
#pragma once
// The tracker-module file source: one PCM output pin over a module decoder.
#include <QString>
#include <memory>
#include "platform/dshow/BCSource.h"
#include "platform/dshow/ControlInterfaces.h"
#include "sources/bass/BassPcmStream.h"
#include "sources/bass/MODDecoder.h"

// Declared early because the pin's constructor takes a pointer to the filter, which is defined
// further down.
class TMODSource;

class TMODSourceStream : public TBassPcmStream {
 public:
  TMODSourceStream(const char* ObjectName, HRESULT& hr, TMODSource* Filter, const QString& Name, const QString& Filename);
  ~TMODSourceStream() override;

  // Only the stop changed: delivery restarts from the current start.
  HRESULT ChangeStop() override {
    Restart();
    return S_OK;
  }
  TMODDecoder* Decoder() const { return FDecoder.get(); }

 protected:
  // Tells that the decoder object exists, not that the file opened: the constructor keeps the
  // object after a failure too.
  bool hasDecoder() const override { return FDecoder != nullptr; }
  // Uses the decoder without a null test, as decode and reposition do, so hasDecoder must be true
  // before any of the three is called.
  TBassPcmFormat format() const override { return PcmFormatOf(*FDecoder); }
  int decode(void* buffer, int size) override { return FDecoder->GetBuffer(buffer, size); }
  // The start time goes through unscaled, because this decoder seeks by time in 100 ns units and
  // not by byte.
  void reposition(std::int64_t start) override { FDecoder->SetPosition(start); }

 private:
  std::unique_ptr<TMODDecoder> FDecoder;
};

class TMODSource : public TBCSource, public IAMMediaContent, public IFileSourceFilter {
 public:
  TMODSource(const QString& Name, HRESULT* hr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFileSourceFilter
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
  // IAMMediaContent: only the title is known, and nothing fills it.
  HRESULT get_Title(BSTR* pbstrTitle) override;
  HRESULT get_AuthorName(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Rating(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_Copyright(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_BaseURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_LogoURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_LogoIconURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_WatermarkURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_MoreInfoURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_MoreInfoBannerImage(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_MoreInfoBannerURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_MoreInfoText(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  TMODSourceStream* FPin = nullptr;  // the pin Load made (kept also when it failed)

 private:
  // Empty until a Load succeeds; GetCurFile takes the empty string to mean that no file is loaded.
  QString FFileName;
};

// Installs the module source in the built-in filter factory.
void RegisterModSource();
