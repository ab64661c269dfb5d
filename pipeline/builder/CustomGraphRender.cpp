// Rendering one output pin: the pin's own builder, cached filters, filters already in the graph,
// then the candidates in merit order.
#include <algorithm>
#include <string>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/options/SystemHelpers.h"
#include "foundation/settings/SettingsStore.h"
#include "pipeline/builder/BuilderInterfaces.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

namespace {
constexpr GUID CLSID_SkipAudioDecoder = "{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"_guid;
constexpr GUID CLSID_SkipAudioSwitch = "{3D446B6F-71DE-4437-BE15-8CE47174340F}"_guid;
constexpr GUID CLSID_SkipAudioFilter = "{A753A1EC-973E-4718-AF8E-A3F554D45C44}"_guid;
constexpr GUID CLSID_SkipPairedExtraA = "{E1E7653A-BB1F-4ABE-8CCF-1393AB093E49}"_guid;
constexpr GUID CLSID_SkipPairedExtraB = "{0F40E1E5-4F79-4988-B1A9-CC98794E6B55}"_guid;
constexpr GUID CLSID_SkipMpegVideoOnly = "{0246CA20-776D-11D2-8010-00104B9B8592}"_guid;
constexpr GUID CLSID_GraphSourceNoRenderer = "{04FE9017-F873-410E-871E-AB91661A4EF7}"_guid;
constexpr GUID CLSID_GraphSkippedByIt = "{E30629D2-27E5-11CE-875D-00608CB78066}"_guid;
constexpr GUID MEDIASUBTYPE_OggStream = "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid;
constexpr GUID MEDIASUBTYPE_Vgm2Stream = "{8F85C35B-FFCC-4B5A-A0C8-A84D7D379D54}"_guid;
constexpr GUID MEDIASUBTYPE_Tta1 = FourCCGuid("TTA1");

// A type list is flat: major type, subtype, major type, subtype. Two elements are therefore
// exactly one pair, and a list that offers the pair among others does not count.
bool IsOnly(const TArrayOFGuid& list, const GUID& major, const GUID& sub) {
  return list.size() == 2 && list[0] == major && list[1] == sub;
}

// COM promises a stable pointer for IUnknown alone, so both sides are asked for it before
// comparing; two IBaseFilter pointers to one object may differ. A null filter or pin gives false,
// which lets callers pass an absent Inpin unchecked.
bool OwnsPin(IBaseFilter* f, IPin* pin) {
  if (!f || !pin) return false;
  ComPtr<IBaseFilter> owner = GetFilterFromPin(pin);
  if (!owner) return false;
  ComPtr<IUnknown> a, b;
  f->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(a.ReleaseAndGetAddressOf()));
  owner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(b.ReleaseAndGetAddressOf()));
  return a && a == b;
}

// Both sides of the pin's connection.
void DisconnectBoth(IGraphBuilder* graph, IPin* pin) {
  // The peer is fetched first, because once the pin is disconnected it can no longer name it.
  ComPtr<IPin> peer;
  if (SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer) graph->Disconnect(peer.Get());
  graph->Disconnect(pin);
}
}  // namespace

// Appends one new TRegGraphFilter for each moniker the filter mapper returns and leaves ownership
// with the caller, who must delete them. Four GUIDs in pairs are sent as two types. With fewer
// than two GUIDs, or no mapper, out stays as it was.
void TCustomGraphBuilder::EnumRegistered(const TArrayOFGuid& pairs, bool render, bool outputNeeded,
                                         std::vector<TRegGraphFilter*>& out) {
  if (pairs.size() < 2 || !FpFM) return;
  ComPtr<IEnumMoniker> e;
  if (FAILED(FpFM->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0x200001, TRUE, DWORD(pairs.size() / 2),
                                       pairs.data(), nullptr, nullptr, render, outputNeeded, 0, nullptr, nullptr,
                                       nullptr)) ||
      !e)
    return;
  for (;;) {
    IMoniker* m = nullptr;
    ULONG got = 0;
    if (e->Next(1, &m, &got) != S_OK || !m) break;
    out.push_back(new TRegGraphFilter(m, MeritUseRegistered));
    m->Release();
  }
}

bool TCustomGraphBuilder::IsBlockedByList(TRegGraphFilter* c) const {
  for (TBaseGraphFilter* base : FpMoreFilters) {
    auto* e = dynamic_cast<TRegGraphFilter*>(base);
    if (!e) continue;
    // The same moniker, or else the same class id (never the DirectSound renderer's); the first
    // such entry below the use-registered merit blocks, later ones are still looked at.
    const bool sameMoniker = e->GetMoniker() && c->GetMoniker() && c->GetMoniker()->IsEqual(e->GetMoniker()) == S_OK;
    // Null class ids are ruled out, otherwise two filters that both lack one would pass for the
    // same filter.
    const bool sameClass = e->FClsID != GUID_NULL && e->FClsID == c->FClsID && e->FClsID != CLSID_DSoundRender;
    if ((sameMoniker || sameClass) && e->FMerit.Val < MeritUseRegistered) return true;
  }
  return false;
}

// Rewrites List in place, so that the registry search, the sorting and the skip rules in Render
// all work on the adjusted types and not on what the pin literally offered.
void TCustomGraphBuilder::AdjustPinTypes(IPin* pPin, const GUID& P, TArrayOFGuid& List) const {
  if (IsPairedDecoder(P)) {
    // Subtypes sit at the odd indices, so {Audio, AC3, Audio, DTS} becomes {Audio, PCM, Audio,
    // PCM} and the major types stay.
    for (size_t i = 1; i < List.size(); i += 2) List[i] = MEDIASUBTYPE_PCM;
  } else if (IsOnly(List, MEDIATYPE_Stream, GUID_NULL)) {
    if (FDetailType == 71) {
      List[1] = MEDIASUBTYPE_MPEG2_TRANSPORT;
    } else {
      ComPtr<IAsyncReader> reader;
      BYTE head[4] = {};
      // A byte stream of unnamed subtype is identified by its first four bytes. Data beginning
      // with "OggS" turns {Stream, GUID_NULL} into {Stream, OggStream}. If the pin has no
      // IAsyncReader, the read fails or the tag is none of the three, GUID_NULL remains and
      // ConnectCandidate makes no typed attempt.
      if (SUCCEEDED(pPin->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf()))) &&
          reader && SUCCEEDED(reader->SyncRead(0, 4, head))) {
        const QByteArray tag(reinterpret_cast<const char*>(head), 4);
        if (tag == "OggS")
          List[1] = MEDIASUBTYPE_OggStream;
        else if (tag == "VGM2")
          List[1] = MEDIASUBTYPE_Vgm2Stream;
        else if (tag == "TTA1")
          List[1] = MEDIASUBTYPE_Tta1;
      }
    }
  } else if (IsOnly(List, MEDIATYPE_Video, FourCCGuid("DXGM"))) {
    List[1] = FourCCGuid("XVID");
  }
}

// Tells whether candidate C must not follow the filter P that owns the pin. The rules depend on
// both class ids and on the adjusted List, so this has to run after AdjustPinTypes.
bool TCustomGraphBuilder::SkipCandidate(const TBaseGraphFilter* c, const GUID& P, const TArrayOFGuid& List) const {
  const GUID& C = c->FClsID;
  const bool pairedSource = IsPairedDecoder(P);
  // A filter is not chained behind another of its own class.
  if (C == P) return true;
  if (C == CLSID_SkipAudioDecoder && (HasPcmAudioType(List) || pairedSource || P == CLSID_SkipAudioDecoder))
    return true;
  if (pairedSource && (C == CLSID_SkipAudioDecoder || IsPairedDecoder(C) || C == CLSID_SkipAudioSwitch ||
                       C == CLSID_SkipAudioFilter || C == CLSID_SkipPairedExtraA || C == CLSID_SkipPairedExtraB))
    return true;
  if (C == CLSID_SkipAudioFilter && (P == CLSID_SkipAudioFilter || pairedSource || P == CLSID_SkipAudioDecoder))
    return true;
  if (C == CLSID_SkipMpegVideoOnly && !HasMpegVideoType(List)) return true;
  if (C == CLSID_OverlayMixer && HasRgb8VideoType(List)) return true;
  if ((C == FourCCGuid("divx") || C == FourCCGuid("xvid")) && !AllDivxSubtypes(List)) return true;
  if (C == CLSID_SkipAudioSwitch) {
    // Here the candidate's own types are weighed against the pin's. A candidate listing MPEG audio
    // is skipped for a pin offering AC3 or DTS, and one listing DTS is skipped for a pin offering
    // AC3.
    const TArrayOFGuid& own = c->FGuidList.List();
    if ((HasMpegAudioType(own) && (HasDtsType(List) || HasAc3Type(List))) || (HasDtsType(own) && HasAc3Type(List)) ||
        (HasAc3Type(own) && HasDtsType(List)))
      return true;
  }
  return false;
}

// Redirects a DirectSound candidate to another audio device by changing its name and moniker;
// FClsID stays that of DirectSound, so class comparisons still see the same filter. It must run
// before TryCandidate creates the filter. If no rule applies or no device matches, the candidate
// is left unchanged.
void TCustomGraphBuilder::SubstituteRenderer(TBaseGraphFilter* c, IPin* pPin, const GUID& P) {
  auto* reg = dynamic_cast<TRegGraphFilter*>(c);
  if (!reg || reg->FClsID != CLSID_DSoundRender) return;
  std::vector<QString> wanted;
  if (FUseDecoderRender && (FLinkedByCLDA || IsPairedDecoder(P))) {
    wanted = {QStringLiteral("CYBERLINK")};
  } else if (FUseWaveOutSPDIF) {
    // Only the first type the pin offers decides. Next hands over an allocated structure, which
    // DeleteMediaType frees whether or not it was AC3 over S/PDIF.
    ComPtr<IEnumMediaTypes> e;
    AM_MEDIA_TYPE* first = nullptr;
    ULONG got = 0;
    if (SUCCEEDED(pPin->EnumMediaTypes(e.ReleaseAndGetAddressOf())) && e && e->Next(1, &first, &got) == S_OK && first) {
      if (IsAc3SpdifWaveType(first)) wanted = {QStringLiteral("WAVEOUT"), GraphWaveOutName};
      DeleteMediaType(first);
    }
  }
  if (wanted.empty()) return;
  TSystemFilterList devices(CLSID_AudioRendererCategory);
  for (int i = 0; i < devices.Count(); ++i) {
    const QString name = devices.GetFilterName(i);
    const QString upper = name.toUpper();
    // Device names are compared in upper case, so "CyberLink Audio" matches "CYBERLINK". An empty
    // wanted name is ignored because every string contains it and the first device would win.
    if (std::none_of(wanted.begin(), wanted.end(), [&](const QString& w) { return !w.isEmpty() && upper.contains(w); }))
      continue;
    // The device's moniker from its display name: selecting it in the list would bind a filter.
    ComPtr<IBindCtx> ctx;
    ComPtr<IMoniker> m;
    ULONG eaten = 0;
    const std::u16string disp = devices.GetDisplayName(i).toStdU16String();
    if (FAILED(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf())) ||
        FAILED(MkParseDisplayName(ctx.Get(), reinterpret_cast<LPCOLESTR>(disp.c_str()), &eaten,
                                  m.ReleaseAndGetAddressOf())) ||
        !m)
      continue;
    reg->FFilterName = name;
    reg->FMoniker = m;
    return;
  }
}

// Asks the pin's own IStreamBuilder to render it. hr is written only on success; a false result
// sends Render on to its other methods.
bool TCustomGraphBuilder::TryStreamBuilder(IPin* pPin, HRESULT* hr) {
  ComPtr<IStreamBuilder> sb;
  if (FAILED(pPin->QueryInterface(IStreamBuilder::iid, reinterpret_cast<void**>(sb.ReleaseAndGetAddressOf()))) || !sb)
    return false;
  TBaseFilterList snapshot;
  SaveFilters(snapshot);
  if (SUCCEEDED(sb->Render(pPin, FpGB.Get()))) {
    *hr = S_OK;
    return true;
  }
  // The pin's builder undoes its own work first, and only then is the filter list put back to the
  // snapshot.
  sb->Backout(pPin, FpGB.Get());
  RestoreFilters(snapshot);
  return false;
}

// Tries each filter in the graph's cache and renders onward from the first that connects. deadEnd
// is cleared as soon as a connection succeeds, even if the rest of the path then fails, because
// the pin itself did find a taker.
bool TCustomGraphBuilder::TryCachedFilters(IPin* pPin, IPin* Inpin, bool& deadEnd, HRESULT* hr) {
  ComPtr<IGraphConfig> config;
  ComPtr<IEnumFilters> e;
  if (FAILED(pPin->QueryInterface(IGraphConfig::iid, reinterpret_cast<void**>(config.ReleaseAndGetAddressOf()))) ||
      !config || FAILED(config->EnumCacheFilter(e.ReleaseAndGetAddressOf())) || !e)
    return false;
  for (auto& f : RemainingItems<IBaseFilter>(e.Get())) {
    // The filter owning Inpin is the destination, so it cannot also be a step on the way there.
    if (OwnsPin(f.Get(), Inpin)) continue;
    TBaseFilterList snapshot;
    SaveFilters(snapshot);
    config->RemoveFilterFromCache(f.Get());
    if (SUCCEEDED(ConnectDirect(pPin, f.Get(), nullptr))) {
      deadEnd = false;
      HRESULT r = Render(f.Get(), Inpin);
      if (SUCCEEDED(r)) {
        *hr = r;
        return true;
      }
    }
    // A filter that led nowhere goes back to the cache, where later pins can still find it.
    config->AddFilterToCache(f.Get());
    RestoreFilters(snapshot);
  }
  return false;
}

bool TCustomGraphBuilder::TryGraphFilters(IPin* pPin, IPin* Inpin, const GUID& P, bool& deadEnd, HRESULT* hr) {
  TBaseFilterList snapshot;
  SaveFilters(snapshot);
  // The walk goes over a snapshot, since the nested Render calls add and remove filters in the
  // live graph.
  for (auto& f : snapshot) {
    if (OwnsPin(f.Get(), Inpin) || OwnsPin(f.Get(), pPin)) continue;
    if (P == CLSID_GraphSourceNoRenderer && GetFilterClassID(f.Get()) == CLSID_GraphSkippedByIt) continue;
    if (SUCCEEDED(ConnectDirect(pPin, f.Get(), nullptr))) {
      deadEnd = false;
      HRESULT r = Render(f.Get(), Inpin);
      if (SUCCEEDED(r)) {
        *hr = r;
        return true;
      }
    }
    // The graph's Disconnect is one-sided: both ends are freed so the peer's pin is usable again.
    DisconnectBoth(FpGB.Get(), pPin);
  }
  return false;
}

// Connects with up to three attempts, from most to least specific. {Stream, OggStream} is tried
// with FORMAT_None, then with a null format type, then with no type at all. {Stream, GUID_NULL} or
// a list of several pairs goes straight to the last, because hr starts as E_FAIL.
HRESULT TCustomGraphBuilder::ConnectCandidate(IPin* pPin, IBaseFilter* filter, const TArrayOFGuid& List) {
  HRESULT hr = E_FAIL;
  if (List.size() == 2 && List[0] == MEDIATYPE_Stream && List[1] != GUID_NULL) {
    AM_MEDIA_TYPE mt{};
    mt.majortype = List[0];
    mt.subtype = List[1];
    mt.formattype = FORMAT_None;
    hr = ConnectDirect(pPin, filter, &mt);
    if (FAILED(hr)) {
      mt.formattype = GUID_NULL;
      hr = ConnectDirect(pPin, filter, &mt);
    }
  }
  if (FAILED(hr)) hr = ConnectDirect(pPin, filter, nullptr);
  return hr;
}

void TCustomGraphBuilder::AfterConnected(TBaseGraphFilter* c, IPin* pPin) {
  if (FFixWMVCodec && c->FClsID == CLSID_AVIDec) {
    AM_MEDIA_TYPE mt{};
    // ConnectionMediaType fills mt with a format block that the caller owns, hence FreeMediaType
    // on every path after success.
    if (SUCCEEDED(pPin->ConnectionMediaType(&mt))) {
      BITMAPINFOHEADER bih{};
      if (mt.formattype == FORMAT_VideoInfo && mt.pbFormat && GetBitmapInfoHeader(&mt, bih)) {
        const QString name = GetCompressionName(bih.biCompression).toUpper();
        if (name.contains(QStringLiteral("WMV")) && CustomGraphAskYesNo &&
            CustomGraphAskYesNo(QString(GraphWMVFixQueryMsg).replace(QStringLiteral("%s"), name), WarningString))
          ReRegisterWindowsMediaDlls();
      }
      FreeMediaType(mt);
    }
  }
  // Mode 1 shows the candidate only after it connects, mode 2 also before it is created, and mode
  // 3 writes to the log instead.
  if ((FilterDebugMode == 1 || FilterDebugMode == 2) && !FIgnoreInfo) {
    Fbgf = c;
    FMode = 1;
    ShowFilterInfo();
  }
  if (FilterDebugMode == 3) LogCandidate("Connected Filter: ", c);
}

// Creates the candidate, adds it to the graph, connects it and calls Render on its outputs, which
// comes back here for each further filter. True means the whole path below was rendered and hr is
// set. On false the candidate has been given up and Render moves to the next one.
bool TCustomGraphBuilder::TryCandidate(TBaseGraphFilter* c, IPin* pPin, IPin* Inpin, const TArrayOFGuid& List,
                                       bool& deadEnd, HRESULT* hr) {
  if (FilterDebugMode == 2 && !FIgnoreInfo) {
    Fbgf = c;
    FMode = 0;
    ShowFilterInfo();
  }
  if (FilterDebugMode == 3) LogCandidate("Create Filter: ", c);

  ComPtr<IBaseFilter> filter;
  ComPtr<IUnknown> unk;
  try {
    // The hook may be absent or return null, in which case the candidate creates the filter
    // itself. A filter made by the hook leaves unk null, so the aspect ratio step further down
    // does not run for it.
    if ((c->FClsID == CLSID_VideoRendererDefault || c->FClsID == CLSID_VideoMixingRenderer) &&
        CustomGraphCreateVMRFilter)
      filter = CustomGraphCreateVMRFilter(FUse_CC);
    if (!filter && (FAILED(c->CreateFilter(filter.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf())) || !filter))
      return false;
  } catch (...) {
    return false;
  }

  // Taken before the candidate is added, so that restoring it does not bring the candidate back.
  TBaseFilterList snapshot;
  SaveFilters(snapshot);
  if (FAILED(SafeAddFilter(filter.Get(), reinterpret_cast<LPCWSTR>(c->FFilterName.utf16())))) return false;
  // An exception skips the pop_back below, so the depth and the stream number are kept here for
  // the handler to restore.
  const size_t chainDepth = Fchain.size();
  const int stream = FnCurrentStream;
  try {
    // The property is written while the filter is still unconnected, ahead of the type negotiation
    // in ConnectCandidate.
    if (FWMAAudioMulti && c->FClsID == CLSID_DMOWrapperFilter) {
      ComPtr<IPropertyBag> bag;
      if (SUCCEEDED(filter->QueryInterface(IPropertyBag::iid, reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()))) &&
          bag) {
        VARIANT v = VariantFromBool(true);
        bag->Write(reinterpret_cast<LPCOLESTR>(u"_HIRESOUTPUT"), &v);
        VariantClear(&v);
      }
    }
    if (SUCCEEDED(ConnectCandidate(pPin, filter.Get(), List))) {
      AfterConnected(c, pPin);
      deadEnd = false;
      // Fchain lists the candidates between the first pin and the current one. Nested Render calls
      // leave these out, which keeps a path such as A, B, A, B from growing without end.
      Fchain.push_back(c);
      HRESULT r = Render(filter.Get(), Inpin);
      Fchain.pop_back();
      if (SUCCEEDED(r)) {
        ComPtr<IAMLine21Decoder> line21;
        if (SUCCEEDED(filter->QueryInterface(IAMLine21Decoder::iid,
                                             reinterpret_cast<void**>(line21.ReleaseAndGetAddressOf()))) &&
            line21)
          FpUnks.push_back(ComPtr<IUnknown>(static_cast<IUnknown*>(filter.Get())));
        if (unk) {
          FpUnks.push_back(unk);
          ComPtr<IMixerPinConfig> mixer;
          ComPtr<IVMRAspectRatioControl> vmr;
          ComPtr<IVMRAspectRatioControl9> vmr9;
          // The interfaces are tried in order and the first one supported sets the mode; the
          // others are then not asked.
          if (SUCCEEDED(unk->QueryInterface(IMixerPinConfig::iid, reinterpret_cast<void**>(mixer.ReleaseAndGetAddressOf()))) && mixer)
            mixer->SetAspectRatioMode(AM_ARMODE_STRETCHED);
          else if (SUCCEEDED(unk->QueryInterface(IVMRAspectRatioControl::iid, reinterpret_cast<void**>(vmr.ReleaseAndGetAddressOf()))) && vmr)
            vmr->SetAspectRatioMode(VMR_ARMODE_NONE);
          else if (SUCCEEDED(unk->QueryInterface(IVMRAspectRatioControl9::iid, reinterpret_cast<void**>(vmr9.ReleaseAndGetAddressOf()))) && vmr9)
            vmr9->SetAspectRatioMode(0);
        }
        *hr = r;
        return true;
      }
      // Nested rendering may have advanced the stream number before failing; the next candidate
      // must start from the same one.
      FnCurrentStream = stream;
    }
    FpGB->RemoveFilter(filter.Get());
    filter.Reset();
    RestoreFilters(snapshot);
  } catch (...) {
    CreateSettingsStore();
    ReaderFailure();
    // The abandoned candidate leaves neither the chain nor the graph changed.
    Fchain.resize(chainDepth);
    FnCurrentStream = stream;
    // A failure during cleanup is swallowed, so that the remaining candidates still get their
    // turn.
    try {
      FpGB->RemoveFilter(filter.Get());
      RestoreFilters(snapshot);
    } catch (...) {
    }
  }
  return false;
}

// With Inpin the goal is to reach that pin, so a direct connection is tried first and the stream
// builder is not asked. Without it the stream is rendered to its end. Success at any step returns
// at once. The pin must be an unconnected output.
HRESULT TCustomGraphBuilder::Render(IPin* pPin, IPin* Inpin) {
  if (!FpGB || !FpFM || !pPin) return E_FAIL;
  PIN_DIRECTION dir;
  if (FAILED(pPin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return E_UNEXPECTED;
  if (CheckPinConnected(pPin) == S_OK) return E_UNEXPECTED;
  if (CheckPinDirection(pPin, PINDIR_OUTPUT) != S_OK || (Inpin && CheckPinDirection(Inpin, PINDIR_INPUT) != S_OK))
    return VFW_E_INVALID_DIRECTION;
  if (CheckPinConnected(pPin) == S_OK || (Inpin && CheckPinConnected(Inpin) == S_OK)) return VFW_E_ALREADY_CONNECTED;

  const GUID P = GetPinFilterClassID(pPin);
  // Stays true only while no filter has accepted this pin. If a decoder connects but its output
  // finds nothing, the dead end belongs to the decoder's pin and not to this one.
  bool deadEnd = true;
  HRESULT hr = S_OK;
  if (Inpin) {
    HRESULT r = FpGB->ConnectDirect(pPin, Inpin, nullptr);
    if (SUCCEEDED(r)) return r;
  } else if (TryStreamBuilder(pPin, &hr)) {
    return hr;
  }
  if (TryCachedFilters(pPin, Inpin, deadEnd, &hr)) return hr;
  if (TryGraphFilters(pPin, Inpin, P, deadEnd, &hr)) return hr;

  TArrayOFGuid List;
  ExtractMediaTypes(pPin, List);
  AdjustPinTypes(pPin, P, List);

  // These objects belong to this call: blocked ones are deleted at once, the rest after the
  // candidate loop. Fchain may point at them meanwhile, but TryCandidate has taken them off again
  // before they are deleted.
  std::vector<TRegGraphFilter*> registered;
  if (!List.empty()) {
    std::vector<TRegGraphFilter*> found;
    // When an input pin must be reached, the mapper is asked only for filters with an output, as
    // others could not lead there.
    EnumRegistered(List, false, Inpin != nullptr, found);
    for (TRegGraphFilter* c : found) {
      if (IsBlockedByList(c))
        delete c;
      else
        registered.push_back(c);
    }
  }
  std::vector<TBaseGraphFilter*> candidates;
  // List entries persist, so comparing pointers is enough for them. Registered candidates are
  // created anew in each Render call, so the next loop compares class ids; a pointer would never
  // match.
  auto inChain = [&](const TBaseGraphFilter* f) { return std::find(Fchain.begin(), Fchain.end(), f) != Fchain.end(); };
  for (TRegGraphFilter* c : registered)
    if (std::none_of(Fchain.begin(), Fchain.end(), [&](TBaseGraphFilter* f) { return f->FClsID == c->FClsID; }))
      candidates.push_back(c);
  // Entries below MeritUseRegistered are not candidates; the registered ones among them act as
  // blocks in IsBlockedByList.
  for (auto it = FpMoreFilters.rbegin(); it != FpMoreFilters.rend(); ++it)
    if ((*it)->FMerit.Val >= MeritUseRegistered && !inChain(*it) && (*it)->IsCompatible(List)) candidates.push_back(*it);

  bool done = false;
  for (const TSortFilter& entry : SortedCandidates(candidates, List)) {
    TBaseGraphFilter* c = entry.pFilter;
    if (SkipCandidate(c, P, List)) continue;
    SubstituteRenderer(c, pPin, P);
    if (TryCandidate(c, pPin, Inpin, List, deadEnd, &hr)) {
      done = true;
      break;
    }
  }
  for (TRegGraphFilter* c : registered) delete c;
  if (done) return hr;

  if (deadEnd) RecordDeadEnd(pPin, P);
  return Inpin ? VFW_E_CANNOT_CONNECT : VFW_E_CANNOT_RENDER;
}
