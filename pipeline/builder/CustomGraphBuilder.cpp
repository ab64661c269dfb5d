/*
 * Walks a DirectShow graph from a filter's free output pins towards the renderers and records the
 * pins nothing could take. The constructor must create the filter mapper before it measures the
 * merit ceilings, which are read from the mapper's registrations. Render adds a filter, renders
 * its free outputs one by one and sums up the results. The current stream number ties this
 * together: dead ends are stamped with it, and a chain that reaches its end discards those bearing
 * its number. SaveFilters and RestoreFilters let an attempt be undone by comparing the graph with
 * an earlier snapshot.
 */
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/builder/BuilderInterfaces.h"

#include <unistd.h>
#include <algorithm>
#include "foundation/settings/SettingsStore.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/com/DeviceEnum.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

bool OwnAsyncReaderInUse = false;
TFilterInfoDialogFunc CustomGraphFilterInfoDialog = nullptr;
TAskYesNoFunc CustomGraphAskYesNo = nullptr;
TCreateVMRFilterFunc CustomGraphCreateVMRFilter = nullptr;

namespace {
constexpr HRESULT NoCollectedInterface = HRESULT(0x80040400u);

// Outside filters that are never used by this builder.
constexpr GUID BlockedClassIds[] = {
    "{00A95963-3BE5-48C0-AD9F-3356D67EA09D}"_guid, "{48025243-2D39-11CE-875D-00608CB78066}"_guid,
    "{99EC0C72-4D1B-411B-AB1F-D561EE049D94}"_guid, "{9F711C60-0668-11D0-94D4-0000C02BA972}"_guid,
    "{BE2CF8A7-08CE-4A2C-9A25-FD726A999196}"_guid, "{E5F4E6E3-2158-4807-BAED-8D98B64C9DA3}"_guid,
    "{44239A46-A152-4382-83D2-2E318D7CF739}"_guid, "{2084189C-B81E-4341-B6B8-2DD2BC8207FF}"_guid,
    "{14EFD2B4-4327-4476-B4B5-ED461B12F1E1}"_guid, "{1DA08500-9EDC-11CF-BC10-00AA00AC74F6}"_guid,
    "{A6E80486-6455-4473-805C-39827BEA2B21}"_guid, "{53E2C040-D7FE-11D2-9049-CCC92A4C5537}"_guid,
    "{147D5962-3701-4F65-99B2-8D6C1DD50AE0}"_guid,
};

// COM promises the same pointer for every IUnknown query on one object, while its other interfaces
// may have different addresses. That makes this pointer the one to compare.
ComPtr<IUnknown> Identity(IUnknown* p) {
  ComPtr<IUnknown> unk;
  if (p) p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unk.ReleaseAndGetAddressOf()));
  return unk;
}

// Two nulls count as the same object; a null and a real object don't, because an empty identity
// never matches.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  ComPtr<IUnknown> ia = Identity(a), ib = Identity(b);
  return ia && ia == ib;
}

QString FixedName(const WCHAR* name) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(name)); }

// Every moniker an enumerator still gives.
std::vector<ComPtr<IMoniker>> Monikers(IEnumMoniker* e) {
  std::vector<ComPtr<IMoniker>> result;
  if (!e) return result;
  for (;;) {
    IMoniker* m = nullptr;
    ULONG got = 0;
    if (e->Next(1, &m, &got) != S_OK || !m) break;
    ComPtr<IMoniker> held;
    // Next has already handed over a reference, so the pointer is attached without adding another,
    // which would leak the moniker.
    held.Attach(m);
    result.push_back(std::move(held));
  }
  return result;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

HRESULT CheckPinConnected(IPin* pin) {
  if (!pin) return E_POINTER;
  ComPtr<IPin> peer;
  // A free pin normally fails ConnectedTo, and that is reported as S_FALSE. Since S_FALSE also
  // passes SUCCEEDED, callers have to compare with S_OK.
  return SUCCEEDED(pin->ConnectedTo(peer.ReleaseAndGetAddressOf())) && peer ? S_OK : S_FALSE;
}

HRESULT CheckPinDirection(IPin* pin, PIN_DIRECTION dir) {
  if (!pin) return E_POINTER;
  PIN_DIRECTION d;
  if (FAILED(pin->QueryDirection(&d))) return E_FAIL;
  return d == dir ? S_OK : S_FALSE;
}

QString GetFilterNameOrSpace(IBaseFilter* filter) {
  FILTER_INFO info{};
  if (!filter || FAILED(filter->QueryFilterInfo(&info))) return QStringLiteral(" ");
  // QueryFilterInfo returns the graph with a reference added; without this release every name
  // lookup would keep the graph alive. Pin queries do the same with their filter.
  if (info.pGraph) info.pGraph->Release();
  // Ends the fixed-size name by force, so that reading it can't run past the array.
  info.achName[MAX_FILTER_NAME - 1] = 0;
  QString name = FixedName(info.achName);
  return name.isEmpty() ? QStringLiteral(" ") : name;
}

QString GetPinNameOrSpace(IPin* pin) {
  PIN_INFO info{};
  if (!pin || FAILED(pin->QueryPinInfo(&info))) return QStringLiteral(" ");
  if (info.pFilter) info.pFilter->Release();
  info.achName[MAX_PIN_NAME - 1] = 0;
  QString name = FixedName(info.achName);
  return name.isEmpty() ? QStringLiteral(" ") : name;
}

// The list owns its entries, so each structure is freed along with its format block before the
// pointers are dropped.
void ClearMediaTypeList(std::vector<AM_MEDIA_TYPE*>& list) {
  for (AM_MEDIA_TYPE* mt : list) DeleteMediaType(mt);
  list.clear();
}

void FreeDeadEnd(PDeadEnd p) {
  if (!p) return;
  ClearMediaTypeList(p->mts);
  delete p;
}

// ---------------------------------------------------------------------------------------------

TCustomGraphBuilder::TCustomGraphBuilder(IGraphBuilder* pGB) : FpGB(pGB) {
  OpenFilterLog();
  // If the mapper can't be created, construction still succeeds: the merit search skips it, and
  // rendering a filter later returns E_FAIL.
  CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IFilterMapper2::iid,
                   reinterpret_cast<void**>(FpFM.ReleaseAndGetAddressOf()));
  // The margin of 256 puts both ceilings above the highest merit found among the system's
  // renderers.
  FMaxVRMerit = HighestRendererMerit(MEDIATYPE_Video, false) + 256;
  FMaxARMerit = HighestRendererMerit(MEDIATYPE_Audio, true) + 256;
  // Blocked ids share the list with the candidates given to AddFilter, so RemoveFilters deletes
  // them as well.
  for (const GUID& id : BlockedClassIds) FpMoreFilters.push_back(new TRegGraphFilter(id, MeritDoNotUse));
}

TCustomGraphBuilder::~TCustomGraphBuilder() {
  // Collected interfaces, dead ends and candidates go first, while the graph and the mapper are
  // still held.
  Reset();
  RemoveFilters();
  if (FFilterLog >= 0) ::close(FFilterLog);
  FpFM.Reset();
  FpGB.Reset();
}

LONGLONG TCustomGraphBuilder::HighestRendererMerit(const GUID& majorType, bool withAudioDevices) {
  // This is the floor: with no mapper, no devices or just lower merits, the result stays here.
  LONGLONG best = MakeLongMerit(0x800000);
  auto consider = [&](IMoniker* m) {
    TRegGraphFilter f(m, MeritUseRegistered);
    best = std::max(best, f.FMerit.Val);
  };
  if (FpFM) {
    // A single pair of types, with GUID_NULL as the subtype so that renderers of any subtype
    // match.
    GUID types[] = {majorType, GUID_NULL};
    ComPtr<IEnumMoniker> e;
    if (SUCCEEDED(FpFM->EnumMatchingFilters(e.ReleaseAndGetAddressOf(), 0, FALSE, 0x200001, TRUE, 1, types, nullptr,
                                            nullptr, TRUE, FALSE, 0, nullptr, nullptr, nullptr)))
      for (auto& m : Monikers(e.Get())) consider(m.Get());
  }
  if (withAudioDevices) {
    ComPtr<ICreateDevEnum> devices;
    ComPtr<IEnumMoniker> e;
    if (SUCCEEDED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::iid,
                                   reinterpret_cast<void**>(devices.ReleaseAndGetAddressOf()))) &&
        devices && devices->CreateClassEnumerator(CLSID_AudioRendererCategory, e.ReleaseAndGetAddressOf(), 0) == S_OK)
      for (auto& m : Monikers(e.Get())) consider(m.Get());
  }
  return best;
}

void TCustomGraphBuilder::AddFilter(TBaseGraphFilter* pFilter) {
  if (pFilter) FpMoreFilters.push_back(pFilter);
}

void TCustomGraphBuilder::RemoveFilters() {
  for (TBaseGraphFilter* f : FpMoreFilters) {
    try {
      delete f;
    } catch (...) {
    }
  }
  FpMoreFilters.clear();
}

PDeadEnd TCustomGraphBuilder::GetDeadEnd(int i) const {
  return i >= 0 && i < int(FDeadEnds.size()) ? FDeadEnds[size_t(i)] : nullptr;
}

// Clears the results of a rendering run but keeps the candidates and FReaderFailed, so a reader
// failure stays visible after a reset.
void TCustomGraphBuilder::Reset() {
  FnTotalStreams = 0;
  FnCurrentStream = 0;
  FpUnks.clear();
  for (PDeadEnd d : FDeadEnds) FreeDeadEnd(d);
  FDeadEnds.clear();
}

// Asks the collected objects in the order they were added, and the first one that supports the
// interface wins. Empty entries are skipped, and the caller owns the returned reference.
HRESULT TCustomGraphBuilder::FindInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (auto& unk : FpUnks)
    if (unk && SUCCEEDED(unk->QueryInterface(iid, ppv)) && *ppv) return S_OK;
  return NoCollectedInterface;
}

// ---------------------------------------------------------------------------------------------

HRESULT TCustomGraphBuilder::SafeAddFilter(IBaseFilter* pBF, LPCWSTR pName) {
  // Adding is idempotent: a filter already in this graph, or one that reports a graph of its own,
  // gives S_OK and keeps its name. Otherwise the name comes from the caller, then from the file a
  // source filter has open, then from the class id.
  if (!FpGB || !pBF) return E_FAIL;
  TBaseFilterList present;
  SaveFilters(present);
  for (auto& f : present)
    if (SameObject(f.Get(), pBF)) return S_OK;
  FILTER_INFO info{};
  if (FAILED(pBF->QueryFilterInfo(&info))) return E_FAIL;
  if (info.pGraph) {
    info.pGraph->Release();
    return S_OK;
  }
  QString name = pName ? FixedName(pName) : QString();
  if (name.isEmpty()) {
    ComPtr<IFileSourceFilter> source;
    if (SUCCEEDED(pBF->QueryInterface(IFileSourceFilter::iid, reinterpret_cast<void**>(source.ReleaseAndGetAddressOf()))) &&
        source) {
      LPOLESTR file = nullptr;
      AM_MEDIA_TYPE mt{};
      if (SUCCEEDED(source->GetCurFile(&file, &mt))) {
        if (file) name = FixedName(file);
        // The structure itself is on the stack, so just its format block is freed; the file name
        // is a separate COM allocation.
        FreeMediaType(mt);
      }
      if (file) CoTaskMemFree(file);
    }
  }
  if (name.isEmpty()) {
    const GUID clsid = GetFilterClassID(pBF);
    name = clsid == GUID_NULL ? QStringLiteral("Unknown Filter") : GuidToString(clsid);
  }
  return FpGB->AddFilter(pBF, reinterpret_cast<LPCWSTR>(name.utf16()));
}

// The snapshot holds references, so its filters stay alive even if the graph drops them. On
// failure the list is empty.
void TCustomGraphBuilder::SaveFilters(TBaseFilterList& bfl) {
  bfl.clear();
  ComPtr<IEnumFilters> e;
  if (!FpGB || FAILED(FpGB->EnumFilters(e.ReleaseAndGetAddressOf())) || !e) return;
  bfl = RemainingItems<IBaseFilter>(e.Get());
}

// Removes what was added since the snapshot but doesn't put back what was taken out. With A and B
// saved and A, B, C and D present, the first pass removes C, the second D, and the third finds
// nothing.
void TCustomGraphBuilder::RestoreFilters(TBaseFilterList& bfl) {
  if (!FpGB) return;
  for (;;) {
    TBaseFilterList now;
    // The graph is listed anew after each removal, because a removal changes the set being walked.
    // A removal that fails ends the loop, which would otherwise pick the same filter forever.
    SaveFilters(now);
    auto extra = std::find_if(now.begin(), now.end(), [&](const ComPtr<IBaseFilter>& f) {
      return std::none_of(bfl.begin(), bfl.end(), [&](const ComPtr<IBaseFilter>& s) { return SameObject(s.Get(), f.Get()); });
    });
    if (extra == now.end() || FAILED(FpGB->RemoveFilter(extra->Get()))) return;
  }
}

void TCustomGraphBuilder::FreeFilters(TBaseFilterList& bfl) { bfl.clear(); }

// The result is a flat array with major types at even positions and their subtypes right after, so
// two distinct types give four entries. The pin's order is kept.
void TCustomGraphBuilder::ExtractMediaTypes(IPin* pPin, TArrayOFGuid& guids) {
  guids.clear();
  ComPtr<IEnumMediaTypes> e;
  if (!pPin || FAILED(pPin->EnumMediaTypes(e.ReleaseAndGetAddressOf())) || !e) return;
  try {
    for (;;) {
      AM_MEDIA_TYPE* mt = nullptr;
      ULONG got = 0;
      if (e->Next(1, &mt, &got) != S_OK || !mt) break;
      bool known = false;
      for (size_t i = 0; i + 1 < guids.size(); i += 2)
        if (guids[i] == mt->majortype && guids[i + 1] == mt->subtype) known = true;
      if (!known) {
        guids.push_back(mt->majortype);
        guids.push_back(mt->subtype);
      }
      DeleteMediaType(mt);
    }
  } catch (...) {
  }
}

void TCustomGraphBuilder::ExtractMediaTypes(IPin* pPin, std::vector<AM_MEDIA_TYPE*>& mts) {
  // Frees the old entries first, so the list passed in must be empty or own what it holds.
  ClearMediaTypeList(mts);
  ComPtr<IEnumMediaTypes> e;
  if (!pPin || FAILED(pPin->EnumMediaTypes(e.ReleaseAndGetAddressOf())) || !e) return;
  try {
    for (;;) {
      AM_MEDIA_TYPE* mt = nullptr;
      ULONG got = 0;
      if (e->Next(1, &mt, &got) != S_OK || !mt) break;
      // Types that differ just in their format block count as one: the first is kept and later
      // ones are freed here.
      bool known = std::any_of(mts.begin(), mts.end(), [&](const AM_MEDIA_TYPE* k) {
        return k->majortype == mt->majortype && k->subtype == mt->subtype;
      });
      if (known)
        DeleteMediaType(mt);
      else
        mts.push_back(mt);
    }
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------

HRESULT TCustomGraphBuilder::Render(IBaseFilter* pBF, IPin* Inpin) {
  if (!FpGB || !FpFM || !pBF || FAILED(SafeAddFilter(pBF, nullptr))) return E_FAIL;
  // The free pins are gathered before any is rendered, since their number decides both the stream
  // numbering and the final result.
  std::vector<ComPtr<IPin>> all, pins;
  EnumFilterPins(pBF, all);
  for (auto& pin : all) {
    PIN_DIRECTION d;
    if (FAILED(pin->QueryDirection(&d)) || d != PINDIR_OUTPUT) continue;
    if (CheckPinConnected(pin.Get()) == S_OK) continue;
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info))) continue;
    if (info.pFilter) info.pFilter->Release();
    info.achName[MAX_PIN_NAME - 1] = 0;
    const QString name = FixedName(info.achName);
    // Pins whose name starts with a tilde are taken only with FUse_CC set; the subpicture output
    // is left out even then.
    if (name.startsWith(u'~') && !FUse_CC) continue;
    if (name == QStringLiteral("~Subpicture Output")) continue;
    pins.push_back(pin);
  }
  // No free output means the chain has reached its end. The stream counts as complete, and dead
  // ends left by failed attempts on the same stream no longer matter.
  if (pins.empty()) {
    ++FnTotalStreams;
    // A partition keeps every pointer, so the tail can still be freed. With remove_if the tail
    // would hold unspecified values, and owned entries could leak or be freed twice.
    auto ended = std::stable_partition(FDeadEnds.begin(), FDeadEnds.end(),
                                       [&](PDeadEnd d) { return d->nStream != FnCurrentStream; });
    std::for_each(ended, FDeadEnds.end(), FreeDeadEnd);
    FDeadEnds.erase(ended, FDeadEnds.end());
    return S_FALSE;
  }
  size_t rendered = 0;
  bool readerFailed = false;
  for (auto& pin : pins) {
    if (SUCCEEDED(Render(pin.Get(), Inpin))) {
      ++rendered;
    } else {
      CreateSettingsStore();
      // A reader failure doesn't stop the loop; the remaining pins are still tried, and the flag
      // decides the result afterwards.
      if (AsyncFilterReaderError()) readerFailed = true;
    }
    // Only a branching filter moves the number on, so a straight chain keeps one number
    // throughout. A splitter with three pins uses 0, 1 and 2 if nothing further down branches.
    if (pins.size() > 1) ++FnCurrentStream;
  }
  // With the own reader switched off the open fails, so it can be tried again without it.
  if (readerFailed) {
    FReaderFailed = true;
    return VFW_E_CANNOT_RENDER;
  }
  if (rendered == 0) return VFW_E_CANNOT_RENDER;
  // Two of three pins rendered is a partial result. So is three of three when a dead end was
  // recorded further down.
  if (rendered < pins.size()) return VFW_S_PARTIAL_RENDER;
  return FDeadEnds.empty() ? S_OK : VFW_S_PARTIAL_RENDER;
}

// Offers the pin to each free input of the filter until one accepts. If none does, the filter
// stays in the graph and the caller has to take it out; only an exception makes this method remove
// it.
HRESULT TCustomGraphBuilder::ConnectDirect(IPin* pPin, IBaseFilter* pBF, const AM_MEDIA_TYPE* pmt) {
  if (!pPin || !pBF) return E_INVALIDARG;
  if (FAILED(SafeAddFilter(pBF, nullptr))) return E_FAIL;
  std::vector<ComPtr<IPin>> pins;
  if (!EnumFilterPins(pBF, pins)) return VFW_E_CANNOT_CONNECT;
  for (auto& pin : pins) {
    try {
      PIN_DIRECTION d;
      if (FAILED(pin->QueryDirection(&d)) || d != PINDIR_INPUT) continue;
      if (CheckPinConnected(pin.Get()) == S_OK) continue;
      if (SUCCEEDED(FpGB->ConnectDirect(pPin, pin.Get(), pmt))) {
        // Looks at the filter upstream, not the one just added, and overwrites the flag on every
        // successful connection.
        FLinkedByCLDA = IsPairedDecoder(GetPinFilterClassID(pPin));
        return S_OK;
      }
    } catch (...) {
      CreateSettingsStore();
      ReaderFailure();
      // Both ends are disconnected before the filter is removed. The cleanup has its own try
      // because a filter that has just thrown may throw again.
      try {
        FpGB->Disconnect(pPin);
        FpGB->Disconnect(pin.Get());
        FpGB->RemoveFilter(pBF);
      } catch (...) {
      }
      return VFW_E_CANNOT_CONNECT;
    }
  }
  return VFW_E_CANNOT_CONNECT;
}

void TCustomGraphBuilder::ReaderFailure() {
  if (AsyncFilterReaderError()) FReaderFailed = true;
}

// Describes the pin in text and owned media types, holding no reference to it, so the entry stays
// valid after the filters leave the graph.
void TCustomGraphBuilder::RecordDeadEnd(IPin* pPin, const GUID& P) {
  auto* d = new TDeadEnd;
  d->nStream = FnCurrentStream;
  d->clsid = GuidToString(P);
  ComPtr<IBaseFilter> owner = GetFilterFromPin(pPin);
  d->filter = GetFilterNameOrSpace(owner.Get());
  d->pin = GetPinNameOrSpace(pPin);
  ExtractMediaTypes(pPin, d->mts);
  const bool rawStreamOnly = d->mts.size() == 1 && d->mts[0]->majortype == MEDIATYPE_Stream &&
                             d->mts[0]->subtype == GUID_NULL;
  static const GUID subtitleSplitterA = "{1365BE7A-C86A-473C-9A41-C0A6E82C9FA3}"_guid;
  static const GUID subtitleSplitterB = "{DC257063-045F-4BE2-BD5B-E12279C464F0}"_guid;
  // Two cases aren't worth reporting: a bare byte stream straight from the source, with no filter
  // in the chain yet, and the Subtitle pin of either splitter. The entry already owns media types,
  // so it is dropped through FreeDeadEnd.
  if ((Fchain.empty() && rawStreamOnly) ||
      ((P == subtitleSplitterA || P == subtitleSplitterB) && d->pin == QStringLiteral("Subtitle"))) {
    FreeDeadEnd(d);
    return;
  }
  d->path << QStringLiteral("Stream %1").arg(d->nStream);
  // For stream 0 with two filters in the chain, the path reads Stream 0, the first filter's name,
  // then the second's.
  for (TBaseGraphFilter* c : Fchain) d->path << c->FFilterName;
  FDeadEnds.push_back(d);
}
