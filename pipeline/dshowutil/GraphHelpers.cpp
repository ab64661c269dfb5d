#include "pipeline/dshowutil/GraphHelpers.h"

#include <cstring>
#include <functional>
#include "pipeline/dshowutil/DSMediaType.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/dshow/VideoPinInterfaces.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

ComPtr<IBaseFilter> CreateFilterInstance(REFCLSID clsid) {
  ComPtr<IBaseFilter> f;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IBaseFilter::iid,
                              reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()))))
    f.Reset();
  return f;
}

std::vector<ComPtr<IBaseFilter>> GraphFilters(IFilterGraph* graph) {
  std::vector<ComPtr<IBaseFilter>> filters;
  ComPtr<IEnumFilters> e;
  if (!graph || FAILED(graph->EnumFilters(e.ReleaseAndGetAddressOf())) || !e) return filters;
  filters = RemainingItems<IBaseFilter>(e.Get());
  return filters;
}

namespace {

ComPtr<IBaseFilter> FirstFilter(IFilterGraph* graph, const std::function<bool(IBaseFilter*)>& match) {
  for (auto& f : GraphFilters(graph))
    if (match(f.Get())) return f;
  return nullptr;
}

bool Supports(IBaseFilter* filter, REFIID riid) {
  ComPtr<IUnknown> unk;
  return filter && filter->QueryInterface(riid, reinterpret_cast<void**>(unk.ReleaseAndGetAddressOf())) == S_OK;
}

QString BareFileName(const QString& path) {
  qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
  return path.mid(cut + 1);
}

// What the AVI decompressor and the ACM wrapper append: the compression of their input.
QString InputCompressionSuffix(IBaseFilter* filter, REFCLSID clsid) {
  ComPtr<IPin> input = GetInputPin(filter, 0);
  if (!input) return QString();
  AM_MEDIA_TYPE mt{};
  if (FAILED(input->ConnectionMediaType(&mt))) return QString();
  QString suffix;
  if (mt.pbFormat) {
    if (clsid == CLSID_AVIDec && mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
      const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
      suffix = QStringLiteral("(") + GetCompressionName(vih->bmiHeader.biCompression) + QStringLiteral(")");
    } else if (clsid == CLSID_ACMWrapper && mt.formattype == FORMAT_WaveFormatEx && mt.cbFormat >= sizeof(WORD)) {
      WORD tag;
      std::memcpy(&tag, mt.pbFormat, sizeof(tag));
      suffix = QStringLiteral("(0x") + QStringLiteral("%1").arg(uint(tag), 8, 16, QChar(u'0')).toUpper() + u')';
    }
  }
  FreeMediaType(mt);
  return suffix;
}

// Disconnects pin (and its peer) through the graph and by itself; true when it had a peer.
bool CutPin(IFilterGraph* graph, IPin* pin) {
  ComPtr<IPin> peer = GetConnectedPin(nullptr, pin);
  graph->Disconnect(pin);
  pin->Disconnect();
  if (peer) {
    graph->Disconnect(peer.Get());
    peer->Disconnect();
  }
  return bool(peer);
}

bool DisconnectPins(PIN_DIRECTION direction, IFilterGraph* graph, IBaseFilter* filter, bool firstOnly) {
  if (!graph || !filter) return false;
  std::vector<ComPtr<IPin>> pins;
  if (!EnumFilterPins(filter, pins)) return false;
  for (auto& pin : pins) {
    PIN_DIRECTION d;
    if (!PinDirection(pin.Get(), d) || d != direction) continue;
    if (CutPin(graph, pin.Get()) && firstOnly) break;
  }
  return true;
}
}  // namespace

QString FilterName(IBaseFilter* filter) {
  FILTER_INFO info{};
  if (FAILED(filter->QueryFilterInfo(&info))) return QString();
  if (info.pGraph) info.pGraph->Release();
  int n = 0;
  while (n < MAX_FILTER_NAME && info.achName[n]) ++n;
  return QString::fromUtf16(info.achName, n);
}


ComPtr<IBaseFilter> FindFilterByCLSID(IFilterGraph* graph, REFCLSID clsid) {
  return FirstFilter(graph, [&](IBaseFilter* f) { return GetFilterClassID(f) == clsid; });
}

bool FindFilterInterface(IFilterGraph* graph, REFIID riid, void** ppv) {
  if (!ppv) return false;
  *ppv = nullptr;
  for (auto& f : GraphFilters(graph)) {
    if (f->QueryInterface(riid, ppv) == S_OK && *ppv) return true;
    *ppv = nullptr;
  }
  return false;
}

bool IsVideoRenderer(IBaseFilter* filter) {
  if (!filter) return false;
  if (Supports(filter, IBasicVideo::iid)) return true;
  GUID clsid = GetFilterClassID(filter);
  return clsid == CLSID_VideoMixingRenderer || clsid == CLSID_VideoMixingRenderer9 ||
         clsid == CLSID_EnhancedVideoRenderer || clsid == CLSID_VideoRendererExtra;
}

ComPtr<IBaseFilter> FindVideoRenderer(IFilterGraph* graph) { return FirstFilter(graph, IsVideoRenderer); }

ComPtr<IBaseFilter> FindAudioRenderer(IFilterGraph* graph) {
  return FirstFilter(graph, [](IBaseFilter* f) { return Supports(f, IBasicAudio::iid); });
}

ComPtr<IBaseFilter> FindOverlayMixer(IFilterGraph* graph) {
  return FirstFilter(graph, [](IBaseFilter* f) { return Supports(f, IDDrawExclModeVideo::iid); });
}

void GetGraphFilterNames(IFilterGraph* graph, std::vector<TGraphFilterName>& list, bool includeCaptionRenderer) {
  list.clear();
  for (auto& f : GraphFilters(graph)) {
    GUID clsid = GetFilterClassID(f.Get());
    if (clsid == CLSID_NullTextRenderer) continue;
    if (clsid == CLSID_CaptionRenderFilter && !includeCaptionRenderer) continue;
    QString name = FilterName(f.Get());
    if (Supports(f.Get(), IFileSourceFilter::iid)) {
      name = BareFileName(name);
    } else if (clsid == CLSID_AVIDec || clsid == CLSID_ACMWrapper) {
      name += InputCompressionSuffix(f.Get(), clsid);
    }
    list.push_back({name, f.Get()});
  }
}

void GetCaptionRendererList(IFilterGraph* graph, std::vector<TCaptionRenderFilter*>& list) {
  list.clear();
  for (auto& f : GraphFilters(graph)) {
    if (GetFilterClassID(f.Get()) != CLSID_CaptionRenderFilter) continue;
    ComPtr<IZuvGetCaptionRender> get;
    if (f->QueryInterface(IZuvGetCaptionRender::iid, reinterpret_cast<void**>(get.ReleaseAndGetAddressOf())) == S_OK &&
        get)
      list.push_back(get->GetFilter());
  }
}

HRESULT SafeConnect(IGraphBuilder* graph, IPin* output, IPin* input) {
  if (!graph) return E_POINTER;
  try {
    return graph->Connect(output, input);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT SafeConnectDirect(IFilterGraph* graph, IPin* output, IPin* input) {
  if (!graph) return E_POINTER;
  try {
    return graph->ConnectDirect(output, input, nullptr);
  } catch (...) {
    return E_FAIL;
  }
}

bool ConnectFilters(IGraphBuilder* graph, IBaseFilter* upstream, IBaseFilter* downstream) {
  try {
    ComPtr<IPin> out = GetUnconnectedPin(PINDIR_OUTPUT, upstream);
    ComPtr<IPin> in = GetUnconnectedPin(PINDIR_INPUT, downstream);
    return out && in && SafeConnect(graph, out.Get(), in.Get()) == S_OK;
  } catch (...) {
    return false;
  }
}

bool ConnectFiltersDirect(IFilterGraph* graph, IBaseFilter* upstream, IBaseFilter* downstream) {
  try {
    ComPtr<IPin> out = GetUnconnectedPin(PINDIR_OUTPUT, upstream);
    ComPtr<IPin> in = GetUnconnectedPin(PINDIR_INPUT, downstream);
    if (!out || !in) return false;
    if (GetFilterClassID(downstream) == CLSID_OverlayMixer) {
      // The overlay mixer cannot take palettised video.
      ComPtr<IEnumMediaTypes> types;
      if (SUCCEEDED(out->EnumMediaTypes(types.ReleaseAndGetAddressOf())) && types) {
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG fetched = 0;
        bool rgb8 = types->Next(1, &mt, &fetched) == S_OK && mt && mt->subtype == MEDIASUBTYPE_RGB8;
        DSDeleteMediaType(mt);
        if (rgb8) return false;
      }
    }
    return SafeConnectDirect(graph, out.Get(), in.Get()) == S_OK;
  } catch (...) {
    return false;
  }
}

bool DisconnectPinsByDirection(PIN_DIRECTION direction, IFilterGraph* graph, IBaseFilter* filter) {
  return DisconnectPins(direction, graph, filter, false);
}

bool DisconnectFirstConnectedPin(PIN_DIRECTION direction, IFilterGraph* graph, IBaseFilter* filter) {
  return DisconnectPins(direction, graph, filter, true);
}

bool DisconnectAllPins(IFilterGraph* graph, IBaseFilter* filter) {
  return DisconnectPins(PINDIR_INPUT, graph, filter, false) && DisconnectPins(PINDIR_OUTPUT, graph, filter, false);
}

bool DisconnectFilter(IFilterGraph* graph, IBaseFilter* filter) {
  if (!graph || !filter) return false;
  // A snapshot: a neighbour may drop pins as it loses its connections.
  std::vector<ComPtr<IPin>> pins;
  if (!EnumFilterPins(filter, pins)) return false;
  for (auto& pin : pins) {
    ComPtr<IPin> peer = GetConnectedPin(nullptr, pin.Get());
    PIN_DIRECTION peerDir;
    if (peer && PinDirection(peer.Get(), peerDir)) {
      ComPtr<IBaseFilter> neighbour = GetFilterFromPin(peer.Get());
      if (neighbour && neighbour.Get() != filter)
        DisconnectPinsByDirection(peerDir == PINDIR_INPUT ? PINDIR_OUTPUT : PINDIR_INPUT, graph, neighbour.Get());
    }
    CutPin(graph, pin.Get());
  }
  return true;
}

void RemoveAllFilters(IFilterGraph* graph) {
  if (!graph) return;
  ComPtr<IEnumFilters> e;
  try {
    if (FAILED(graph->EnumFilters(e.ReleaseAndGetAddressOf())) || !e) return;
  } catch (...) {
    return;
  }
  int rounds = 1000;
  for (;;) {
    ComPtr<IBaseFilter> filter;
    try {
      filter = NextItem<IBaseFilter>(e.Get());
    } catch (...) {
    }
    if (!filter) break;
    if (--rounds == 0) break;
    try {
      DisconnectFilter(graph, filter.Get());
    } catch (...) {
    }
    try {
      graph->RemoveFilter(filter.Get());
    } catch (...) {
    }
    filter.Reset();
    try {
      e->Reset();
    } catch (...) {
    }
  }
}

std::uint32_t SetOverlayMixerColorKey(IBaseFilter* filter, std::uint32_t colour) {
  constexpr std::uint32_t kNoKey = 0x1FFFFFFF;
  constexpr DWORD kIndexAndRgb = 1 | 2;  // CK_INDEX | CK_RGB
  ComPtr<IPin> pin = GetInputPin(filter, 0);
  ComPtr<IMixerPinConfig> config;
  if (!pin || FAILED(pin->QueryInterface(IMixerPinConfig::iid, reinterpret_cast<void**>(config.ReleaseAndGetAddressOf()))) ||
      !config)
    return kNoKey;
  try {
    if (colour != kNoKey) {
      const COLORREF rgb = colour & 0xFFFFFF;
      COLORKEY key{kIndexAndRgb, 129, rgb, rgb};
      config->SetColorKey(&key);
    }
    COLORKEY key{};
    DWORD value = 0;
    if (FAILED(config->GetColorKey(&key, &value))) return kNoKey;
    config->SetColorKey(&key);
    config->SetAspectRatioMode(AM_ARMODE_STRETCHED);
    return key.LowColorValue;
  } catch (...) {
    return kNoKey;
  }
}

void AccessOverlayColorControls(bool read, IBaseFilter* filter, DDCOLORCONTROL& controls) {
  ComPtr<IPin> pin = GetInputPin(filter, 0);
  ComPtr<IMixerPinConfig2> config;
  if (!pin || pin->QueryInterface(IMixerPinConfig2::iid, reinterpret_cast<void**>(config.ReleaseAndGetAddressOf())) !=
                  S_OK ||
      !config)
    return;
  struct Control {
    DWORD flag;
    LONG DDCOLORCONTROL::*field;
    LONG byDefault;
  };
  static const Control controlsInOrder[] = {{DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness, 750},
                                            {DDCOLOR_CONTRAST, &DDCOLORCONTROL::lContrast, 10000},
                                            {DDCOLOR_HUE, &DDCOLORCONTROL::lHue, 0},
                                            {DDCOLOR_SATURATION, &DDCOLORCONTROL::lSaturation, 10000},
                                            {DDCOLOR_GAMMA, &DDCOLORCONTROL::lGamma, 1}};
  for (const Control& c : controlsInOrder) {
    DDCOLORCONTROL one = read ? DDCOLORCONTROL{} : controls;
    one.dwSize = sizeof(DDCOLORCONTROL);
    one.dwFlags = c.flag;
    if (!read) {
      config->SetOverlaySurfaceColorControls(&one);
    } else {
      controls.*c.field = SUCCEEDED(config->GetOverlaySurfaceColorControls(&one)) ? one.*c.field : c.byDefault;
    }
  }
}

QString GetPhysicalConnectorName(LONG connectorType) {
  static const char* const video[] = {"Video Tuner",        "Video Composite",      "Video SVideo",
                                      "Video RGB",          "Video YRYBY",          "Video SerialDigital",
                                      "Video ParallelDigital", "Video SCSI",        "Video AUX",
                                      "Video 1394",         "Video USB",            "Video VideoDecoder",
                                      "Video VideoEncoder", "Video SCART",          "Video Black"};
  static const char* const audio[] = {"Audio Tuner", "Audio Line",        "Audio Mic",          "Audio AESDigital",
                                      "Audio SPDIFDigital", "Audio SCSI", "Audio AUX",          "Audio 1394",
                                      "Audio USB",   "Audio AudioDecoder"};
  if (connectorType >= 1 && connectorType <= 15) return QString::fromLatin1(video[connectorType - 1]);
  if (connectorType >= 0x1000 && connectorType <= 0x1009) return QString::fromLatin1(audio[connectorType - 0x1000]);
  return QString();
}

std::vector<TSelectableStream> SelectableStreams(IAMStreamSelect* select) {
  std::vector<TSelectableStream> out;
  DWORD count = 0;
  if (!select || FAILED(select->Count(&count))) return out;
  for (DWORD i = 0; i < count; ++i) {
    TSelectableStream s;
    s.index = long(i);
    WCHAR* name = nullptr;
    if (FAILED(select->Info(long(i), nullptr, &s.flags, nullptr, &s.group, &name, nullptr, nullptr))) continue;
    s.name = name ? QString::fromUtf16(name) : QStringLiteral("Unknown Stream %1").arg(i + 1);
    if (name) CoTaskMemFree(name);
    out.push_back(s);
  }
  return out;
}
