/*
 * Makes the audio decoder available in two ways: class factories and built-in creators keyed by
 * class id, and an entry in the filter mapper that describes the pins. The class factories are
 * added once per process, while the built-in creators and the mapper entry are set on every call.
 * The pin tables are locals, so they need to live only until the final call returns.
 */
#include "audio/decoder/AudioDecoderRegistration.h"
#include "platform/dshow/graph/FilterMapper.h"

#include "audio/decoder/FFAudioCodec.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/Interfaces.h"
#include "platform/dshow/MediaGuids.h"

HRESULT RegisterAudioDecoder() {
  static bool registered = false;
  // A second call skips the class factories but still runs the rest.
  if (!registered) {
    RegisterClassFactory(CLSID_ZuvAudioCodec, &CreateFFAudioCodec);
    RegisterClassFactory(CLSID_ZuvAudioCodec2, &CreateFFAudioCodec2);  // made by name only, not listed
  }
  registered = true;
  RegisterBuiltInFilter(CLSID_ZuvAudioCodec, &CreateBuiltInAudioCodec);
  RegisterBuiltInFilter(CLSID_ZuvAudioCodec2, &CreateBuiltInAudioCodec);
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return E_FAIL;
  REGPINTYPES inputs[] = {{&MEDIATYPE_Audio, &GUID_NULL},
                          {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DOLBY_AC3},
                          {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DTS},
                          {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_MPEG2_AUDIO},
                          {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DVD_LPCM_AUDIO}};
  REGPINTYPES output{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
  // The counts 5 and 1 must match the type arrays they point to.
  REGFILTERPINS2 pins[2] = {{0, 1, 5, inputs, 0, nullptr, nullptr},
                            {REG_PINFLAG_B_OUTPUT, 1, 1, &output, 0, nullptr, nullptr}};
  REGFILTER2 rf{};
  rf.dwVersion = 2;
  rf.dwMerit = MERIT_PREFERRED;
  rf.cPins2 = 2;
  rf.rgPins2 = pins;
  return RegisterFilterKeepingMerit(mapper.Get(), CLSID_ZuvAudioCodec, u"Zuv Audio Codec", &CLSID_LegacyAmFilterCategory,
                                nullptr, &rf);
}
