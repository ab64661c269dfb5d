/*
 * Registers the decoder's class id as a COM class and as a built-in filter, then describes its two
 * pins to the system's filter mapper. The first two steps do not depend on the mapper, so they
 * stand even when the call returns a failure.
 */
#include "codecs/video/VideoDecoderRegistration.h"
#include "platform/dshow/graph/FilterMapper.h"

#include "codecs/video/FFVideoCodec.h"
#include "pipeline/factory/BuiltInGraphFilter.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"

namespace {
HRESULT createBuiltIn(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  return HandOutBuiltInFilter(new TFFVideoCodec(args.name, args.allCodec), filter);
}
}  // namespace

HRESULT RegisterVideoDecoder() {
  static bool registered = false;
  // The class factory goes in on the first call, while the built-in entry is set on each call.
  if (!registered) RegisterClassFactory(CLSID_ZuvVideoCodec, &CreateFFVideoCodec);
  RegisterBuiltInFilter(CLSID_ZuvVideoCodec, &createBuiltIn);
  registered = true;
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return E_FAIL;
  REGPINTYPES inputs[] = {{&MEDIATYPE_Video, &GUID_NULL},
                          {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_MPEG2_VIDEO},
                          {&MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_MPEG2_VIDEO}};
  REGPINTYPES output{&MEDIATYPE_Video, &GUID_NULL};
  // The 3 is the length of the inputs array and must change with it.
  REGFILTERPINS2 pins[2] = {{0, 1, 3, inputs, 0, nullptr, nullptr},
                            {REG_PINFLAG_B_OUTPUT, 1, 1, &output, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  // Version 2 tells the mapper to read the REGFILTERPINS2 members set below.
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_PREFERRED;
  rf.cPins2 = 2;
  rf.rgPins2 = pins;
  return RegisterFilterKeepingMerit(mapper.Get(), CLSID_ZuvVideoCodec, u"Zuv Video Codec", &CLSID_LegacyAmFilterCategory,
                                nullptr, &rf);
}
