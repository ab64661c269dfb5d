#pragma once
// Fake filter registrations for the graph-building benchmarks: decoders and splitters for types
// no file has, and a few audio filters that match but whose classes cannot be made.
#include "platform/com/ClassTable.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"

// Registers fake filters until the mapper holds `count` of them; false when it holds more (the
// cases run in rising order).
inline bool registerFakes(int count) {
  static int registered = 0;
  ComPtr<IFilterMapper2> mapper;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                              reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()))))
    return false;
  static const GUID fakeBase = "{5A0E7C00-91D2-4C3B-8F61-3B2C9E000000}"_guid;
  for (; registered < count; ++registered) {
    const int i = registered;
    GUID clsid = fakeBase;
    clsid.Data1 += DWORD(i);
    GUID inSub = clsid;  // a subtype of its own, which nothing in the file offers
    inSub.Data2 ^= 0xFFFF;
    const GUID* inMajor = &MEDIATYPE_Video;
    const GUID* inMinor = &inSub;
    const GUID* outMajor = &MEDIATYPE_Video;
    DWORD merit = MERIT_NORMAL;
    const int kind = i % 20;
    if (kind == 1 || kind == 5 || kind == 9 || kind == 13) {  // audio decoders
      inMajor = outMajor = &MEDIATYPE_Audio;
    } else if (kind == 2 || kind == 6 || kind == 10) {  // splitters
      inMajor = &MEDIATYPE_Stream;
    } else if (kind == 3) {  // PCM processors, tried before the renderer
      inMajor = outMajor = &MEDIATYPE_Audio;
      inMinor = &MEDIASUBTYPE_PCM;
      merit = MERIT_PREFERRED;
    } else if (kind == 7) {  // any audio
      inMajor = outMajor = &MEDIATYPE_Audio;
      inMinor = &GUID_NULL;
      merit = MERIT_UNLIKELY;
    }
    const REGPINTYPES in[] = {{inMajor, inMinor}};
    const REGPINTYPES out[] = {{outMajor, &GUID_NULL}};
    const REGFILTERPINS2 pins[] = {{0, 1, 1, in, 0, nullptr, nullptr},
                                   {REG_PINFLAG_B_OUTPUT, 1, 1, out, 0, nullptr, nullptr}};
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = merit;
    rf.cPins2 = 2;
    rf.rgPins2 = pins;
    const QString name = QStringLiteral("Bench Fake %1").arg(i);
    if (FAILED(mapper->RegisterFilter(clsid, reinterpret_cast<LPCWSTR>(name.utf16()), nullptr, nullptr, nullptr, &rf)))
      return false;
  }
  return registered == count;
}

