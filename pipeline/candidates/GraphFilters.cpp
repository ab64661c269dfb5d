#include "pipeline/candidates/GraphFilters.h"

#include <cstring>
#include <map>
#include <mutex>
#include "foundation/baseutils/BaseUtils.h"
#include "pipeline/candidates/FilterDllList.h"
#include "pipeline/dshowutil/BagValues.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ClassesRootValues.h"
#include "platform/com/PropertyBag.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
bool SubtypesAgree(const GUID& own, const GUID& other) {
  if (own == GUID_NULL || other == GUID_NULL || own == other) return true;
  // FourCC subtypes that differ only in the letter case of their code.
  return SameFourCC(own.Data1, other.Data1) && own.Data2 == other.Data2 && own.Data3 == other.Data3 &&
         std::memcmp(own.Data4, other.Data4, sizeof(own.Data4)) == 0;
}

template <class F>
bool AnyPairOf(const TArrayOFGuid& list, F f) {
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (f(list[i], list[i + 1])) return true;
  return false;
}

// Little-endian reads that check the block holds them.
class TBlockReader {
 public:
  TBlockReader(const BYTE* p, ULONG size) : FData(p), FSize(size) {}
  bool Dword(ULONGLONG at, DWORD& v) const { return Read(at, &v, sizeof(v)); }
  bool Guid(ULONGLONG at, GUID& g) const { return Read(at, &g, sizeof(g)); }

 private:
  bool Read(ULONGLONG at, void* out, size_t n) const {
    if (!FData || at + n > FSize) return false;
    std::memcpy(out, FData + at, n);
    return true;
  }
  const BYTE* FData;
  ULONGLONG FSize;
};

QString ReadBagString(IPropertyBag* bag, const QString& name) {
  QString text;
  ReadBagText(bag, name, text);
  return text;
}

GUID ClassIdFromText(const QString& text) {
  GUID g = GUID_NULL;
  if (text.isEmpty() || !GuidFromString(text, g)) return GUID_NULL;
  return g;
}

// "{...}" in upper case, as the registry keys are named.
QString ClassIdKeyText(const GUID& clsid) { return GuidToString(clsid).toUpper(); }

template <class Self>
HRESULT BeginCreate(Self& self, IBaseFilter** Filter, IUnknown** Unk) {
  if (Filter) *Filter = nullptr;
  if (Unk) *Unk = nullptr;
  self.FTmpResult = E_FAIL;
  self.FTmpFilter.Reset();
  self.FTmpUnk.Reset();
  return Filter ? S_OK : E_FAIL;
}

template <class Self>
HRESULT EndCreate(Self& self, IBaseFilter** Filter, IUnknown** Unk) {
  self.FTmpFilter.CopyTo(Filter);
  if (Unk) self.FTmpUnk.CopyTo(Unk);
  return self.FTmpResult;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

TBaseGraphFilter::TBaseGraphFilter(const GUID& aClsID, LONGLONG aMerit) : FClsID(aClsID) { FMerit.Val = aMerit; }

bool TBaseGraphFilter::IsCompatible(const TArrayOFGuid& List) const {
  return AnyPairOf(FGuidList.List(), [&](const GUID& M, const GUID& S) {
    return AnyPairOf(List, [&](const GUID& m, const GUID& s) {
      bool majorAgrees = M == GUID_NULL || m == GUID_NULL || M == m;
      return majorAgrees && SubtypesAgree(S, s);
    });
  });
}

bool TBaseGraphFilter::IsExactMatch(const TArrayOFGuid& List) const {
  return AnyPairOf(FGuidList.List(), [&](const GUID& M, const GUID& S) {
    if (M == GUID_NULL || S == GUID_NULL) return false;
    return AnyPairOf(List, [&](const GUID& m, const GUID& s) { return M == m && S == s; });
  });
}

// ---------------------------------------------------------------------------------------------

bool ReadFilterDataInputTypes(const BYTE* p, ULONG size, DWORD& merit, bool& meritRead, TArrayOFGuid& pairs) {
  meritRead = false;
  pairs.clear();
  TBlockReader r(p, size);
  DWORD version = 0, pinCount = 0;
  if (!r.Dword(0, version) || version != 2) return false;
  if (!r.Dword(4, merit)) return false;
  meritRead = true;
  if (!r.Dword(8, pinCount) || size < 16) return false;
  ULONGLONG pos = 16;
  for (DWORD pin = 0; pin < pinCount; ++pin) {
    DWORD flags = 0, typeCount = 0;
    if (!r.Dword(pos + 4, flags) || !r.Dword(pos + 12, typeCount) || pos + 24 > size) break;
    pos += 24;
    bool output = (flags & REG_PINFLAG_B_OUTPUT) != 0;
    bool cut = false;
    for (DWORD t = 0; t < typeCount; ++t) {
      DWORD majorAt = 0, subAt = 0;
      if (!r.Dword(pos + 8, majorAt) || !r.Dword(pos + 12, subAt)) {
        cut = true;
        break;
      }
      pos += 16;
      if (majorAt < pos || subAt < pos || majorAt >= size || subAt >= size) continue;
      GUID major, sub;
      if (!r.Guid(majorAt, major) || !r.Guid(subAt, sub)) {
        cut = true;
        break;
      }
      if (!output) {
        pairs.push_back(major);
        pairs.push_back(sub);
      }
    }
    if (cut) break;
  }
  return !pairs.empty();
}

TRegGraphFilter::TRegGraphFilter(IMoniker* aMoniker, LONGLONG merit)
    : TBaseGraphFilter(GUID_NULL, merit), FMoniker(aMoniker) {
  if (FMoniker) FDisplayName = MonikerDisplayName(FMoniker.Get());
  ReadPropertyBag(merit);
}

TRegGraphFilter::TRegGraphFilter(const QString& adispname, LONGLONG merit)
    : TBaseGraphFilter(GUID_NULL, merit), FDisplayName(adispname) {
  ComPtr<IBindCtx> ctx;
  if (FAILED(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf())) || !ctx) return;
  ULONG eaten = 0;
  std::u16string name = adispname.toStdU16String();
  if (FAILED(MkParseDisplayName(ctx.Get(), reinterpret_cast<LPCOLESTR>(name.c_str()), &eaten,
                                FMoniker.ReleaseAndGetAddressOf())) ||
      !FMoniker) {
    FMoniker.Reset();
    return;
  }
  ReadPropertyBag(merit);
}

namespace {
// What the registry says of a class: its name and its filter data (empty when it has none).
struct TClassRegistration {
  QString name;
  QByteArray filterData;
  bool hasFilterData = false;
  GUID clsid = GUID_NULL;  // read from a moniker's property bag
  bool bagOpened = false;
};

TClassRegistration readClassRegistration(const GUID& clsid) {
  TClassRegistration r;
  const QString id = ClassIdKeyText(clsid);
  r.name = ReadClassesRootString(QStringLiteral("CLSID\\") + id, QString());
  const QString instance = QStringLiteral("CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\") + id;
  DWORD type = 0;
  QByteArray data;
  if (ReadClassesRootValue(instance, QStringLiteral("FriendlyName"), type, data)) r.name = RegistryStringFromData(data);
  r.hasFilterData = ReadClassesRootValue(instance, QStringLiteral("FilterData"), type, r.filterData);
  return r;
}

// A graph build reads the same registrations again and again (by class id and by moniker);
// they are kept while the registry is unchanged.
template <class Read>
TClassRegistration cachedRegistration(const QString& key, Read read) {
  static std::mutex lock;
  static std::map<QString, TClassRegistration> cache;
  static TRegistryStamp cachedStamp;
  TRegistryStamp stamp;
  const bool keep = RegistryChangeStamp(&stamp);
  if (keep) {
    std::lock_guard<std::mutex> g(lock);
    if (!(stamp == cachedStamp)) {
      cache.clear();
      cachedStamp = stamp;
    }
    const auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  TClassRegistration r = read();
  if (keep) {
    std::lock_guard<std::mutex> g(lock);
    if (stamp == cachedStamp) cache[key] = r;
  }
  return r;
}

TClassRegistration classRegistration(const GUID& clsid) {
  return cachedRegistration(QStringLiteral("clsid:") + GuidToString(clsid), [&] { return readClassRegistration(clsid); });
}
}  // namespace

TRegGraphFilter::TRegGraphFilter(const GUID& aClsid, LONGLONG merit) : TBaseGraphFilter(aClsid, merit) {
  TClassRegistration r = classRegistration(aClsid);
  FFilterName = r.name;
  if (r.hasFilterData) {
    ULONG size = ULONG(r.filterData.size());
    // Parsed from a zero-padded copy, as a reader that overshoots must find zeros.
    r.filterData.append(10, '\0');
    ParseFilterData(reinterpret_cast<const BYTE*>(r.filterData.constData()), size);
  }
  if (merit != MeritUseRegistered) FMerit.Val = merit;
}

void TRegGraphFilter::ReadPropertyBag(LONGLONG merit) {
  auto read = [this] {
    TClassRegistration r;
    ComPtr<IPropertyBag> bag;
    if (FMoniker && SUCCEEDED(FMoniker->BindToStorage(nullptr, nullptr, IPropertyBag::iid,
                                                       reinterpret_cast<void**>(bag.ReleaseAndGetAddressOf()))) &&
        bag) {
      r.bagOpened = true;
      r.name = ReadBagString(bag.Get(), QStringLiteral("FriendlyName"));
      r.clsid = ClassIdFromText(ReadBagString(bag.Get(), QStringLiteral("CLSID")));
      std::vector<BYTE> data;
      r.hasFilterData = ReadBagBytes(bag.Get(), QStringLiteral("FilterData"), data) && !data.empty();
      r.filterData = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    }
    return r;
  };
  const TClassRegistration r =
      FDisplayName.isEmpty() ? read() : cachedRegistration(QStringLiteral("moniker:") + FDisplayName, read);
  if (r.bagOpened) {
    FFilterName = r.name;
    FClsID = r.clsid;
    if (r.hasFilterData) ParseFilterData(reinterpret_cast<const BYTE*>(r.filterData.constData()), ULONG(r.filterData.size()));
  }
  if (merit != MeritUseRegistered) FMerit.Val = merit;
}

void TRegGraphFilter::ParseFilterData(const BYTE* p, ULONG size) {
  try {
    DWORD merit = 0;
    bool meritRead = false;
    TArrayOFGuid pairs;
    bool found = ReadFilterDataInputTypes(p, size, merit, meritRead, pairs);
    if (meritRead) {
      FMerit.SetMid(merit);
      FGuidList.Clear();
    }
    if (found) {
      FGuidList.AddArray(pairs);
      return;
    }
    ParseWithSystemDecoder(p, size);
  } catch (...) {
  }
}

void TRegGraphFilter::ParseWithSystemDecoder(const BYTE* p, ULONG size) {
  ComPtr<IAMFilterData> decoder;
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IAMFilterData::iid,
                              reinterpret_cast<void**>(decoder.ReleaseAndGetAddressOf()))) ||
      !decoder)
    return;
  BYTE* block = nullptr;
  if (FAILED(decoder->ParseFilterData(const_cast<BYTE*>(p), size, &block)) || !block) return;
  const auto* rf2 = reinterpret_cast<const REGFILTER2*>(block);
  FMerit.SetMid(rf2->dwMerit);
  auto addTypes = [&](UINT n, const REGPINTYPES* types) {
    for (UINT i = 0; types && i < n; ++i) {
      if (!types[i].clsMajorType || !types[i].clsMinorType) break;
      FGuidList.Add(*types[i].clsMajorType);
      FGuidList.Add(*types[i].clsMinorType);
    }
  };
  if (rf2->dwVersion == 1) {
    for (ULONG i = 0; rf2->rgPins && i < rf2->cPins; ++i)
      if (!rf2->rgPins[i].bOutput) addTypes(rf2->rgPins[i].nMediaTypes, rf2->rgPins[i].lpMediaType);
  } else if (rf2->dwVersion == 2) {
    for (ULONG i = 0; rf2->rgPins2 && i < rf2->cPins2; ++i)
      if (!(rf2->rgPins2[i].dwFlags & REG_PINFLAG_B_OUTPUT))
        addTypes(rf2->rgPins2[i].nMediaTypes, rf2->rgPins2[i].lpMediaType);
  }
  CoTaskMemFree(block);
}

HRESULT TRegGraphFilter::CreateFilter(IBaseFilter** Filter, IUnknown** Unk) {
  if (FAILED(BeginCreate(*this, Filter, Unk))) return E_FAIL;
  if (FMoniker) {
    FTmpResult = FMoniker->BindToObject(nullptr, nullptr, IBaseFilter::iid,
                                        reinterpret_cast<void**>(FTmpFilter.ReleaseAndGetAddressOf()));
    if (FTmpFilter) {
      GUID clsid = GetFilterClassID(FTmpFilter.Get());
      if (clsid != GUID_NULL) FClsID = clsid;
    }
  }
  if (!FTmpFilter && FClsID != GUID_NULL) {
    FTmpResult = CoCreateInstance(FClsID, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IBaseFilter::iid,
                                  reinterpret_cast<void**>(FTmpFilter.ReleaseAndGetAddressOf()));
  }
  return EndCreate(*this, Filter, Unk);
}

TRenGraphFilter::TRenGraphFilter(const GUID& aClsid, LONGLONG merit) : TRegGraphFilter(aClsid, merit) {
  FGuidList.Add(MEDIATYPE_Video);
  FGuidList.Add(GUID_NULL);
}

// ---------------------------------------------------------------------------------------------

TDLLGraphFilter::TDLLGraphFilter(const GUID& aClsid, const TGUIDArray* aList, const QString& aName,
                                 const QString& aDLL, LONGLONG merit)
    : TBaseGraphFilter(aClsid, merit), FDLLName(aDLL) {
  FFilterName = aName;
  AddGuid(aList);
}

HRESULT TDLLGraphFilter::CreateFilter(IBaseFilter** Filter, IUnknown** Unk) {
  if (FAILED(BeginCreate(*this, Filter, Unk))) return E_FAIL;
  CreateFromFilterDll(FDLLName, FClsID, IBaseFilter::iid, reinterpret_cast<void**>(FTmpFilter.ReleaseAndGetAddressOf()));
  if (!FTmpFilter) {
    PDllModuleRecord module = CreateObjectFromDll(false, FDLLName, FClsID, IBaseFilter::iid,
                                                  reinterpret_cast<void**>(FTmpFilter.ReleaseAndGetAddressOf()));
    if (module) AddFilterDll(FDLLName, module);
  }
  if (FTmpFilter) FTmpResult = S_OK;
  return EndCreate(*this, Filter, Unk);
}
