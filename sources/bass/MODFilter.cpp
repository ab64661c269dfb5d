/*
 * Puts a source filter with one output pin around a module decoder. Load builds the pin, whose
 * constructor opens the decoder and gives its duration to the base stream, and the file name is
 * recorded once that has worked. Title requests go from the filter through the pin to the decoder,
 * so they find nothing before Load. The function at the end of the file connects the filter to the
 * built-in factory.
 */
#include "sources/bass/MODFilter.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"

namespace {
constexpr int kBufferSize = 5000;
}  // namespace

TMODSourceStream::TMODSourceStream(const char* ObjectName, HRESULT& hr, TMODSource* Filter, const QString& Name,
                                   const QString& Filename)
    : TBassPcmStream(ObjectName, hr, Filter, Name, 1, kBufferSize, true) {
  if (FAILED(hr)) return;
  HRESULT opened = E_FAIL;
  FDecoder = std::make_unique<TMODDecoder>(Filename, opened);
  // Success codes other than S_OK count as failure too. Load tests with FAILED, so they are turned
  // into E_FAIL here.
  if (opened != S_OK) {
    hr = E_FAIL;
    return;
  }
  startStream(FDecoder->Duration());
}

TMODSourceStream::~TMODSourceStream() { FDecoder.reset(); }

// The class id asked for is not kept: the filter is always the module source.
TMODSource::TMODSource(const QString& Name, HRESULT* hr) : TBCSource(Name.toUtf8().constData(), nullptr, CLSID_MODSource, hr) {}

HRESULT TMODSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  if (riid == IAMMediaContent::iid) return GetInterface(static_cast<IAMMediaContent*>(this), ppv);
  // Refused before the base class is asked, so its answer for this interface never reaches the
  // caller.
  if (riid == IAMFilterMiscFlags::iid) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TMODSource::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  // FPin stays set after a failed Load as well, so a filter object takes one attempt.
  if (FPin) return VFW_E_ALREADY_CONNECTED;
  if (!pszFileName) return E_POINTER;
  const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  HRESULT hr = S_OK;
  FPin = new TMODSourceStream("MOD Source Stream", hr, this, QStringLiteral("Output"), name);
  // FFileName is still empty here, which makes GetCurFile return E_FAIL after a failed Load.
  if (FAILED(hr)) return hr;
  FFileName = name;
  return S_OK;
}

HRESULT TMODSource::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE*) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = nullptr;
  if (FFileName.isEmpty()) return E_FAIL;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}

HRESULT TMODSource::get_Title(BSTR* pbstrTitle) {
  if (!pbstrTitle) return E_POINTER;
  if (!FPin || !FPin->Decoder() || FPin->Decoder()->Title.isEmpty()) return VFW_E_NOT_FOUND;
  *pbstrTitle = SysAllocString(FPin->Decoder()->Title);
  return S_OK;
}

namespace {
HRESULT create(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  auto* source = new TMODSource(args.name, &hr);
  if (FAILED(hr)) {
    // The filter has not been handed out yet, so this function still owns it and must delete it.
    delete source;
    return hr;
  }
  return HandOutBuiltInFilter(source, filter);
}
}  // namespace

void RegisterModSource() { RegisterBuiltInFilter(CLSID_MODSource, &create); }
