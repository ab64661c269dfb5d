#include "pipeline/dshowutil/FilterConfigDialog.h"
#include "platform/com/ComPtr.h"
#include "platform/com/PropertyFrame.h"
#include "platform/com/PropertyPages.h"
#include "platform/dshow/VfwDialogInterfaces.h"

namespace {

// S_FALSE when the filter names no page.
HRESULT showPages(HWND owner, IBaseFilter* filter) {
  ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(filter);
  CAUUID ids{};
  if (!specify || FAILED(specify->GetPages(&ids))) return S_FALSE;
  struct TFree {
    CAUUID& ids;
    ~TFree() { CoTaskMemFree(ids.pElems); }
  } freeIds{ids};
  if (ids.cElems == 0) return S_FALSE;
  FILTER_INFO info{};
  if (SUCCEEDED(filter->QueryFilterInfo(&info)) && info.pGraph) info.pGraph->Release();
  IUnknown* object = filter;
  return OleCreatePropertyFrame(owner, 0, 0, info.achName, 1, &object, ids.cElems, ids.pElems, 0, 0, nullptr);
}

}  // namespace

HRESULT ShowFilterConfigDialog(HWND owner, IBaseFilter* filter) {
  if (!filter) return S_FALSE;
  const HRESULT pages = showPages(owner, filter);
  if (pages != S_FALSE) return pages;
  if (ComPtr<IAMVfwCaptureDialogs> capture = QueryAs<IAMVfwCaptureDialogs>(filter))
    for (int d : {VfwCaptureDialog_Display, VfwCaptureDialog_Format, VfwCaptureDialog_Source})
      if (capture->HasDialog(d) == S_OK) return capture->ShowDialog(d, owner);
  if (ComPtr<IAMVfwCompressDialogs> compress = QueryAs<IAMVfwCompressDialogs>(filter)) {
    if (compress->ShowDialog(VfwCompressDialog_QueryConfig, nullptr) == S_OK)
      return compress->ShowDialog(VfwCompressDialog_Config, owner);
    if (compress->ShowDialog(VfwCompressDialog_QueryAbout, nullptr) == S_OK)
      return compress->ShowDialog(VfwCompressDialog_About, owner);
  }
  return S_FALSE;
}
