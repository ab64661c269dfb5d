/*
 * Makes four filters creatable by class id and known to the filter mapper. Both steps work from
 * the table built by systemFilters: the first registers a class factory for each entry, the second
 * describes each entry's merit and pins to the mapper. RegisterGraphClasses must come first,
 * because the mapper itself is then created through CoCreateInstance.
 */
#include "platform/dshow/filters/SystemFilters.h"
#include "platform/dshow/graph/FilterMapper.h"

#include <mutex>
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/SystemFileSource.h"
#include "platform/dshow/filters/FileWriter.h"
#include "platform/dshow/filters/NullRenderer.h"
#include "platform/dshow/filters/WaveParser.h"
#include "platform/dshow/graph/GraphClasses.h"

namespace {
// The pin entries point at the constant type arrays below, which live as long as the program, so
// copies of an entry stay valid.
struct TSystemFilter {
  const CLSID* clsid;
  const char16_t* name;
  TComCreateFunction create;
  DWORD merit;
  std::vector<REGFILTERPINS2> pins;
};

const REGPINTYPES kStreamAny[] = {{&MEDIATYPE_Stream, &GUID_NULL}};
const REGPINTYPES kStreamWave[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_WAVE}};
const REGPINTYPES kAudioAny[] = {{&MEDIATYPE_Audio, &GUID_NULL}};
const REGPINTYPES kAny[] = {{&GUID_NULL, &GUID_NULL}};

std::vector<TSystemFilter> systemFilters() {
  return {
      {&CLSID_AsyncReader, u"File Source (Async.)", &CreateInstanceOf<TSystemFileSource>, MERIT_UNLIKELY,
       {{REG_PINFLAG_B_OUTPUT, 1, 1, kStreamAny, 0, nullptr, nullptr}}},
      {&CLSID_WAVEParser, u"Wave Parser", &CreateInstanceOf<TWaveParser>, MERIT_UNLIKELY,
       {{0, 1, 1, kStreamWave, 0, nullptr, nullptr}, {REG_PINFLAG_B_OUTPUT, 1, 1, kAudioAny, 0, nullptr, nullptr}}},
      // Never picked by intelligent connect: only asked for by class id.
      {&CLSID_NullRenderer, u"Null Renderer", &CreateInstanceOf<TSystemNullRenderer>, MERIT_DO_NOT_USE,
       {{REG_PINFLAG_B_RENDERER, 1, 1, kAny, 0, nullptr, nullptr}}},
      {&CLSID_FileWriter, u"File writer", &CreateInstanceOf<TFileWriter>, MERIT_DO_NOT_USE,
       {{REG_PINFLAG_B_RENDERER, 1, 1, kAny, 0, nullptr, nullptr}}},
  };
}
}  // namespace

HRESULT RegisterSystemFilters() {
  RegisterGraphClasses();
  static std::once_flag once;
  // The factories are registered once per process, even with several threads calling; the mapper
  // entries below are written again on each call.
  std::call_once(once, [] {
    for (const auto& f : systemFilters()) RegisterClassFactory(*f.clsid, f.create);
  });
  ComPtr<IFilterMapper2> mapper;
  HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IFilterMapper2::iid,
                                reinterpret_cast<void**>(mapper.ReleaseAndGetAddressOf()));
  if (FAILED(hr)) return hr;
  // rgPins2 points into the entry's own vector. The table is a temporary that the loop keeps
  // alive, so the pointer holds during the call. The first failure ends the loop, and entries
  // already registered stay.
  for (const auto& f : systemFilters()) {
    REGFILTER2 rf{};
    rf.dwVersion = 2;
    rf.dwMerit = f.merit;
    rf.cPins2 = ULONG(f.pins.size());
    rf.rgPins2 = f.pins.data();
    hr = RegisterFilterKeepingMerit(mapper.Get(), *f.clsid, reinterpret_cast<LPCWSTR>(f.name), nullptr, nullptr, &rf);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
