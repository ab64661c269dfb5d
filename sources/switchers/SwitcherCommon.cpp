/*
 * Holds the checks and lookups the audio switchers use around a connection or a switch. The type
 * check reads the wave format block, the peer checks go by the neighbour's class or name, and the
 * naming walk follows connections upstream until it meets a file source. The graph helpers read
 * state and position and seek through the graph's own interfaces. No state is kept between calls.
 */
#include "sources/switchers/SwitcherCommon.h"

#include <QFileInfo>
#include <cstring>
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {

// The AVI splitter of the system and its twin: splitters whose idle outputs may wait.
constexpr GUID CLSID_SystemAviSplitter = "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}"_guid;
constexpr GUID CLSID_AviSplitterTwin = "{F07E245F-5A1F-4D1E-8BFF-DC31D84A55AB}"_guid;
constexpr GUID CLSID_OwnAviSource = "{D67684C2-21FF-4AC3-98BA-8D682310D495}"_guid;
constexpr GUID CLSID_RefusedRenderer = "{9BC1B780-85E3-11D2-98D0-0080C84E9C39}"_guid;
constexpr int kNameLimit = 50;

bool passableTag(WORD tag) { return tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || tag == 0x92 || tag == 0xFFFE; }

QString filterName(IBaseFilter* f) {
  FILTER_INFO info{};
  if (!f || FAILED(f->QueryFilterInfo(&info))) return {};
  // QueryFilterInfo hands out a counted reference to the graph, which would leak if it were not
  // released here.
  if (info.pGraph) info.pGraph->Release();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(info.achName));
}

}  // namespace

// The order of the checks decides which error the caller sees. Six channels under a plain PCM tag
// give VFW_E_INVALIDMEDIATYPE whatever the subtype, while stereo PCM of 12 bits gets as far as the
// last test and gives VFW_E_TYPE_NOT_ACCEPTED.
HRESULT CheckSwitcherAudioType(const AM_MEDIA_TYPE* mt, bool copySwitcher) {
  if (copySwitcher && (!mt || !mt->pbFormat)) return E_POINTER;
  if (!mt) return E_POINTER;
  const bool wave = mt->formattype == FORMAT_WaveFormatEx;
  if (wave && !mt->pbFormat) return VFW_E_TYPE_NOT_ACCEPTED;
  // The first 16 bytes hold the fields up to wBitsPerSample, which are all that is read here. A
  // shorter block would be read past its end, so it is refused on the next line.
  const auto* wf = wave && mt->cbFormat >= 16 ? reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat) : nullptr;
  if (wave && !wf) return VFW_E_TYPE_NOT_ACCEPTED;
  if (wf && wf->nChannels > 2 && wf->wFormatTag != 0xFFFE) return VFW_E_INVALIDMEDIATYPE;
  // These stricter limits apply to the copy switcher alone; the other one is content with any rate
  // but zero.
  if (copySwitcher && wf && (wf->nChannels == 0 || wf->wBitsPerSample < 8 || wf->nSamplesPerSec < 4000))
    return VFW_E_INVALIDMEDIATYPE;
  if (mt->majortype != MEDIATYPE_Audio || !wf) return VFW_E_TYPE_NOT_ACCEPTED;
  if (mt->subtype != MEDIASUBTYPE_PCM && mt->subtype != MEDIASUBTYPE_IEEE_FLOAT && mt->subtype != MEDIASUBTYPE_DOLBY_AC3_SPDIF)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const WORD bits = wf->wBitsPerSample;
  if ((bits == 8 || bits == 16 || bits == 24 || bits == 32) && wf->nSamplesPerSec != 0 && passableTag(wf->wFormatTag))
    return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CheckSwitcherInputPeer(IPin* pin) {
  if (!pin) return E_POINTER;
  const GUID g = GetPinFilterClassID(pin);
  return g == CLSID_AudioSwitcher || g == CLSID_MorganSwitcher ? E_FAIL : S_OK;
}

HRESULT CheckSwitcherOutputPeer(IPin* pin) {
  if (!pin) return E_POINTER;
  ComPtr<IBaseFilter> f = GetFilterFromPin(pin);
  // A peer whose filter or class cannot be found is refused, as its kind cannot be judged.
  if (!f) return VFW_E_CANNOT_CONNECT;
  CLSID clsid{};
  if (FAILED(f->GetClassID(&clsid))) return VFW_E_CANNOT_CONNECT;
  if (filterName(f.Get()).left(128).contains(QLatin1String("InterVideo")) || clsid == CLSID_RefusedRenderer)
    return VFW_E_CANNOT_CONNECT;
  return S_OK;
}

// Follows one chain of connections up to the first filter that is a file source, or until the
// chain breaks. For a source with two outputs that reports /media/movie.mkv, an input on the pin
// "Audio 2" is named "movie.mkv / Audio 2" and may not block. With a single output the name is
// just "movie.mkv" and blocking is allowed.
TSwitcherInputName NameSwitcherInput(IPin* input) {
  TSwitcherInputName result;
  bool multiPin = false;
  QString streamName;
  ComPtr<IPin> pin(input);
  for (;;) {
    ComPtr<IPin> up;
    if (!pin || FAILED(pin->ConnectedTo(up.GetAddressOf())) || !up) break;
    ComPtr<IBaseFilter> f = GetFilterFromPin(up.Get());
    if (!f) break;
    int inputs = 0, outputs = 0, ci = 0, co = 0;
    CountFilterPins(f.Get(), inputs, outputs, ci, co);
    // Overwritten at each filter with several outputs, so the one nearest the source gives the
    // name.
    if (outputs > 1) streamName = GetPinName(up.Get());
    const GUID g = GetFilterClassID(f.Get());
    // This source's own pin count does not rule out blocking, unlike that of other filters with
    // several pins.
    if (g != CLSID_OwnAviSource) {
      if (g == CLSID_SystemAviSplitter || g == CLSID_AviSplitterTwin) result.mayBlock = true;
      if (inputs > 1 || outputs > 1) multiPin = true;
    }
    ComPtr<IFileSourceFilter> source = QueryAs<IFileSourceFilter>(f.Get());
    if (!source) {
      // Goes on through the filter's first input only. A filter without one leaves pin empty, and
      // the check at the top ends the walk.
      pin = GetInputPin(f.Get(), 0);
      continue;
    }
    LPOLESTR file = nullptr;
    if (SUCCEEDED(source->GetCurFile(&file, nullptr)) && file) {
      result.name = QFileInfo(QString::fromUtf16(reinterpret_cast<const char16_t*>(file))).fileName();
      CoTaskMemFree(file);
      if (!streamName.isEmpty()) result.name += QStringLiteral(" / ") + streamName;
    } else if (!streamName.isEmpty()) {
      result.name = streamName;
    }
    break;
  }
  // The limit covers the joined text, so a long file name can push the stream name out.
  result.name.truncate(kNameLimit);
  // On a chain without branches the held thread serves this input alone. Where a filter has
  // several pins, holding it could starve the other streams.
  if (!multiPin) result.mayBlock = true;
  return result;
}

void FillSwitcherStreamInfo(const AM_MEDIA_TYPE& outputType, bool selected, const QString& pinName, AM_MEDIA_TYPE** ppmt,
                            DWORD* pdwFlags, LCID* plcid, DWORD* pdwGroup, WCHAR** ppszName, IUnknown** ppObject,
                            IUnknown** ppUnk) {
  if (ppObject) *ppObject = nullptr;
  if (ppUnk) *ppUnk = nullptr;
  // The media type and the name below are allocated for the caller, who has to free them. Any
  // output may be null and is then skipped.
  if (ppmt) *ppmt = CreateMediaType(&outputType);
  if (pdwFlags) *pdwFlags = selected ? AMSTREAMSELECTINFO_EXCLUSIVE : 0;
  if (plcid) *plcid = 0;
  if (pdwGroup) *pdwGroup = 0;
  if (ppszName) *ppszName = reinterpret_cast<WCHAR*>(CoTaskMemAllocString(pinName));
}

TGraphPosition ReadGraphPosition(IFilterGraph* graph) {
  TGraphPosition p;
  if (!graph) return p;
  p.control = QueryAs<IMediaControl>(graph);
  if (p.control) {
    OAFilterState s = State_Running;
    // A timeout of 0 asks without waiting, so a graph still changing state does not delay the
    // switch. Running is assumed if no state is written.
    p.control->GetState(0, &s);
    p.state = FILTER_STATE(s);
  }
  if (ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(graph))
    p.havePosition = SUCCEEDED(seeking->GetCurrentPosition(&p.position));
  return p;
}

void SeekGraph(IFilterGraph* graph, LONGLONG position) {
  // The stop position is left as it is.
  if (ComPtr<IMediaSeeking> seeking = QueryAs<IMediaSeeking>(graph))
    seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}
