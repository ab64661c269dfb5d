/*
 * Registers the system filters, then the renderers, and last lists the renderers with the filter
 * mapper so that graph building can find them. Only a failure of the first step is reported to the
 * caller; if the mapper cannot be created, the renderers stay unlisted and the result is still
 * S_OK.
 */
#include "platform/dshow/system/DirectShowPlatform.h"
#include "platform/dshow/graph/FilterMapper.h"
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/renderers/RendererFilters.h"

namespace {
// The renderers are listed with the mapper so that intelligent connect can end a stream in them.
void registerRenderersWithMapper() {
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return;
  // The category of categories lists the two the start-up registrations fill.
  mapper->CreateCategory(CLSID_LegacyAmFilterCategory, MERIT_NORMAL, u"DirectShow Filters");
  mapper->CreateCategory(CLSID_AudioRendererCategory, MERIT_NORMAL, u"Audio Renderers");
  for (const auto& info : RendererFilterInfos()) {
    std::vector<REGPINTYPES> types;
    for (const auto& t : info.types) types.push_back({t.major, t.minor});
    // The pin points into types, and rf into the pin, so both must stay alive and unchanged until
    // the registration call below. Adding to types after this line could move its storage and
    // leave the pin with a stale pointer.
    REGFILTERPINS2 pin{REG_PINFLAG_B_RENDERER, 1, UINT(types.size()), types.data(), 0, nullptr, nullptr};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = info.merit;
    rf.cPins2 = 1;
    rf.rgPins2 = &pin;
    const bool legacy = *info.category == CLSID_LegacyAmFilterCategory;
    RegisterFilterKeepingMerit(mapper.Get(), *info.clsid, info.name, info.category, legacy ? nullptr : info.categoryName, &rf);
  }
}
}  // namespace

HRESULT RegisterDirectShowPlatform() {
  const HRESULT hr = RegisterSystemFilters();
  if (FAILED(hr)) return hr;
  RegisterRendererFilters();
  registerRenderersWithMapper();
  return S_OK;
}
