/*
 * Takes any media type, refusing only a null pointer, and adds nothing else to the base renderer.
 */
#include "platform/dshow/filters/NullRenderer.h"

#include "platform/dshow/MediaGuids.h"

TSystemNullRenderer::TSystemNullRenderer(IUnknown* outer) : TBCBaseRenderer(CLSID_NullRenderer, "NullRenderer", outer, nullptr) {}

HRESULT TSystemNullRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) { return pmt ? S_OK : E_POINTER; }
