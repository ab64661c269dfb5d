/*
 * Accepts text, script command, subtitle and DVD sub-picture connections and lets their samples
 * end here, as Receive does no more than the base pin. The filter owns one pin, made in its
 * constructor and sharing the filter's lock.
 */
#include "platform/dshow/MediaGuids.h"
#include "subtitles/filters/CaptionRenderFilter.h"

namespace {
constexpr GUID kScriptSubtypeA = "{7B57308F-5154-4C36-B903-52FE76E184FC}"_guid;
constexpr GUID kScriptSubtypeB = "{DA5B82EE-6BD2-426F-BF1E-30112DA78AE1}"_guid;
}  // namespace

class TNullTextRenderer::TTextInputPin : public TBCBaseInputPin {
 public:
  TTextInputPin(TNullTextRenderer* filter, TBCCritSec* lock, HRESULT* hr)
      : TBCBaseInputPin("Text Input", filter, lock, hr, QStringLiteral("Input")) {}
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* mt) override {
    if (!mt) return E_POINTER;
    if (mt->majortype == MEDIATYPE_Text || mt->majortype == MEDIATYPE_ScriptCommand ||
        mt->majortype == MEDIATYPE_Subtitle)
      return S_OK;
    // These subtypes are taken under any major type, so a video type with the DVD sub-picture
    // subtype connects too.
    if (mt->subtype == MEDIASUBTYPE_DVD_SUBPICTURE || mt->subtype == kScriptSubtypeA || mt->subtype == kScriptSubtypeB)
      return S_OK;
    return E_FAIL;
  }
  // Samples nobody shows are dropped.
  HRESULT Receive(IMediaSample* pSample) override { return TBCBaseInputPin::Receive(pSample); }
};

TNullTextRenderer::TNullTextRenderer() : TBCBaseFilter("  ", nullptr, &FLock, CLSID_NullTextRenderer) {
  HRESULT hr = S_OK;
  FInput = std::make_unique<TTextInputPin>(this, &FLock, &hr);
  // Without a working pin, GetPin(0) returns null.
  if (FAILED(hr)) FInput.reset();
}

TNullTextRenderer::~TNullTextRenderer() {
  TBCAutoLock lock(&FLock);
  FInput.reset();
}

TBCBasePin* TNullTextRenderer::GetPin(int n) { return n == 0 ? FInput.get() : nullptr; }
