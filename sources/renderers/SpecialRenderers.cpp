/*
 * Registers a factory function for each of five renderer class ids, so that graph building can
 * create the filters by id. The four null outputs share one template, which passes the requested
 * class id on to the object; the caption renderer takes its name and window from the arguments
 * instead. Both factories return what HandOutBuiltInFilter reports.
 */
#include "sources/renderers/SpecialRenderers.h"

#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "sources/renderers/CCRenderer.h"
#include "sources/renderers/NullRenderers.h"

namespace {

// The null outputs hand out their object whatever the base renderer reported.
template <class T>
HRESULT createNull(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  HRESULT hr = S_OK;
  return HandOutBuiltInFilter(new T(args.clsid, "Null", nullptr, &hr), filter);
}

HRESULT createCC(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TCCRendererFilter(args.name, args.window), filter);
}

}  // namespace

void RegisterSpecialRenderers() {
  RegisterBuiltInFilter(CLSID_NullVideoRenderer, &createNull<TNullVideoRenderer>);
  RegisterBuiltInFilter(CLSID_NullUVideoRenderer, &createNull<TNullUVideoRenderer>);
  RegisterBuiltInFilter(CLSID_NullAudioRenderer, &createNull<TNullAudioRenderer>);
  RegisterBuiltInFilter(CLSID_NullUAudioRenderer, &createNull<TNullUAudioRenderer>);
  RegisterBuiltInFilter(CLSID_CCRendererFilter, &createCC);
}
