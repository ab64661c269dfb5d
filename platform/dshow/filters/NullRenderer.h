#pragma once
// The Null Renderer (CLSID_NullRenderer): takes any media type and drops every sample at its
// time (or at once without a clock).
#include "platform/dshow/BCRenderer.h"

class TSystemNullRenderer : public TBCBaseRenderer {
 public:
  explicit TSystemNullRenderer(IUnknown* outer = nullptr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override;
  HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};
