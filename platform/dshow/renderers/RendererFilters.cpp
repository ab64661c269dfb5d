/*
 * Lists the system renderers for the filter mapper and registers the factories that create them.
 * Both go by class id, so a renderer the mapper is to offer needs an entry in RendererFilterInfos
 * and a factory in RegisterRendererFilters. The video renderers' ids share one class,
 * TVideoRenderer, which is told the id it was created for.
 */
#include "platform/dshow/renderers/RendererFilters.h"

#include <mutex>
#include "platform/com/ClassTable.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/DSoundRenderer.h"
#include "platform/dshow/renderers/VMRAllocPresenter.h"
#include "platform/dshow/renderers/VideoRenderer.h"

namespace {

// The id is a template argument so that each instantiation is a function of its own, with the
// plain factory signature.
template <const GUID& Clsid>
HRESULT createVideoRenderer(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // COM lets an aggregating object ask only for IUnknown at creation.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TVideoRenderer>(riid, ppv, outer, Clsid);
}

const std::vector<TRendererMediaType> kAudioTypes{{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM},
                                                  {&MEDIATYPE_Audio, &MEDIASUBTYPE_IEEE_FLOAT}};
const std::vector<TRendererMediaType> kVideoTypes{{&MEDIATYPE_Video, &GUID_NULL}};

}  // namespace

const std::vector<TRendererFilterInfo>& RendererFilterInfos() {
  // Built at the first call, copying the type lists above, so that call must come after this
  // file's globals are constructed. MERIT_PREFERRED + 1 ranks the default video renderer ahead of
  // the plain one; MERIT_DO_NOT_USE keeps the others out of automatic connection.
  static const std::vector<TRendererFilterInfo> infos{
      {&CLSID_DSoundRender, u"DirectSound Renderer", MERIT_PREFERRED, &CLSID_LegacyAmFilterCategory,
       u"DirectSound Renderer", u"Audio Input pin (rendered)", kAudioTypes},
      {&CLSID_DSoundRender, u"DirectSound Renderer", MERIT_PREFERRED, &CLSID_AudioRendererCategory,
       u"Default DirectSound Device", u"Audio Input pin (rendered)", kAudioTypes},
      {&CLSID_VideoRendererDefault, u"Video Renderer", MERIT_PREFERRED + 1, &CLSID_LegacyAmFilterCategory,
       u"Video Renderer", u"VMR Input0", kVideoTypes},
      {&CLSID_VideoRenderer, u"Video Renderer", MERIT_PREFERRED, &CLSID_LegacyAmFilterCategory, u"Video Renderer",
       u"Input", kVideoTypes},
      {&CLSID_VideoMixingRenderer, u"Video Mixing Renderer Filter", MERIT_DO_NOT_USE, &CLSID_LegacyAmFilterCategory,
       u"Video Mixing Renderer Filter", u"VMR Input0", kVideoTypes},
      {&CLSID_VideoMixingRenderer9, u"Video Mixing Renderer 9", MERIT_DO_NOT_USE, &CLSID_LegacyAmFilterCategory,
       u"Video Mixing Renderer 9", u"VMR Input0", kVideoTypes},
      {&CLSID_EnhancedVideoRenderer, u"Enhanced Video Renderer", MERIT_DO_NOT_USE, &CLSID_LegacyAmFilterCategory,
       u"Enhanced Video Renderer", u"EVR Input0", kVideoTypes},
  };
  return infos;
}

void RegisterRendererFilters() {
  static std::once_flag once;
  // Threads that call at the same time wait until the first has registered everything.
  // CLSID_AllocPresenter gets a factory but has no entry in the list above, so it is created by id
  // only.
  std::call_once(once, [] {
    RegisterClassFactory(CLSID_DSoundRender, &CreateInstanceOf<TDSoundRenderer>);
    RegisterClassFactory(CLSID_VideoRendererDefault, &createVideoRenderer<CLSID_VideoRendererDefault>);
    RegisterClassFactory(CLSID_VideoRenderer, &createVideoRenderer<CLSID_VideoRenderer>);
    RegisterClassFactory(CLSID_VideoMixingRenderer, &createVideoRenderer<CLSID_VideoMixingRenderer>);
    RegisterClassFactory(CLSID_VideoMixingRenderer9, &createVideoRenderer<CLSID_VideoMixingRenderer9>);
    RegisterClassFactory(CLSID_EnhancedVideoRenderer, &createVideoRenderer<CLSID_EnhancedVideoRenderer>);
    RegisterClassFactory(CLSID_AllocPresenter, &CreateInstanceOf<TVMRAllocPresenter>);
  });
}
