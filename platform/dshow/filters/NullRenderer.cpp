#include "platform/dshow/filters/NullRenderer.h"

#include "platform/dshow/MediaGuids.h"

TNullRenderer::TNullRenderer(IUnknown* outer) : TBCBaseRenderer(CLSID_NullRenderer, "NullRenderer", outer, nullptr) {}

HRESULT TNullRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }
