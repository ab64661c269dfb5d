/*
 * Writes filter registrations and categories below HKEY_CLASSES_ROOT, reads them back and picks
 * those that fit a media type request. Registering packs a REGFILTER2 into one FilterData blob
 * beside the name and class id; a search decodes the blobs of a category, scores each against the
 * request, sorts by merit and turns the survivors into monikers. Decoded lists sit in a
 * process-wide cache, one per category, and are valid for one registry change stamp. Nothing here
 * clears that cache after a write: a different stamp is what makes the next reader decode again.
 */
#include "platform/dshow/graph/FilterMapper.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include "platform/com/ClassesRootValues.h"
#include "platform/com/DeviceEnum.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
// Spelled here: MediaGuids.h and DeviceEnum.h cannot be included together yet.
constexpr GUID CLSID_LegacyAmFilterCategory = "{083863F1-70DE-11D0-BD40-00A0C911CE86}"_guid;
constexpr GUID CLSID_ActiveMovieCategories = "{DA4E3DA0-D07D-11D0-BD50-00A0C911CE86}"_guid;

// The path is relative to HKEY_CLASSES_ROOT and has no trailing backslash, so callers add one
// before an instance name.
QString instanceRoot(REFCLSID category) {
  return QStringLiteral("CLSID\\") + GuidToString(category) + QStringLiteral("\\Instance");
}

// Creates the key below HKEY_CLASSES_ROOT and sets the values; a Win32 error code.
struct TRegValue {
  // An empty name stands for the key's default value.
  QString name;
  DWORD type;
  QByteArray data;
};
// An existing key is opened rather than replaced, so values missing from the list stay as they
// were. An empty list just makes sure that the key exists. Values written before a failing one are
// not taken back.
LONG writeKey(const QString& path, const std::vector<TRegValue>& values) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  for (const auto& v : values) {
    rc = RegSetValueEx(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.data.constData()), DWORD(v.data.size()));
    // Leaves the loop instead of returning, so that the key is still closed below.
    if (rc != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return rc;
}
QByteArray dwordData(DWORD v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// Sets usedWildcard but never clears it, so one flag can gather the result of a major type and a
// subtype comparison. The caller must start it at false.
bool guidMatches(const GUID& requested, const GUID& registered, bool exact, bool& usedWildcard) {
  if (requested == GUID_NULL) {
    usedWildcard = true;
    return true;
  }
  // A registered wildcard counts only in a loose search, while a requested one, handled above,
  // counts in an exact search too.
  if (registered == GUID_NULL && !exact) {
    usedWildcard = true;
    return true;
  }
  return requested == registered;
}

// Best match of a pin's types against the requested pairs: 0 none, 1 wildcard, 2 exact.
int typesMatch(const TFilterDataPin& pin, const std::vector<std::pair<GUID, GUID>>& wanted, bool exact) {
  // Without requested types any pin fits in full, and only the caller's checks of direction,
  // renderer flag and category decide.
  if (wanted.empty()) return 2;
  int best = 0;
  for (const auto& w : wanted)
    for (const auto& t : pin.types) {
      // Starts afresh for each combination. A request for {Video, GUID_NULL} against a registered
      // {Video, RGB24} scores 1; if a later combination is equal in both parts, best rises to 2
      // and stays there.
      bool wildcard = false;
      if (guidMatches(w.first, t.first, exact, wildcard) && guidMatches(w.second, t.second, exact, wildcard))
        best = std::max(best, wildcard ? 1 : 2);
    }
  return best;
}

// Puts the low 16 bits of the code into the Win32 facility: rc 5 becomes 0x80070005.
HRESULT hresultFromWin32(LONG rc) {
  return rc == ERROR_SUCCESS ? S_OK : HRESULT(0x80070000u | (DWORD(rc) & 0xFFFF));
}

// The registrations as the registry holds them now.
std::vector<TMapperEntry> decodeCategory(REFCLSID category) {
  std::vector<TMapperEntry> out;
  const QString root = instanceRoot(category);
  for (const QString& name : ClassesRootSubKeys(root)) {
    const QString path = root + QLatin1Char('\\') + name;
    DWORD type = REG_NONE;
    QByteArray blob;
    // Instance keys without FilterData are left out, as are those whose blob does not decode, so
    // one bad registration does not spoil the category.
    if (!ReadClassesRootValue(path, QStringLiteral("FilterData"), type, blob)) continue;
    auto data = DecodeFilterData(reinterpret_cast<const BYTE*>(blob.constData()), size_t(blob.size()));
    if (!data) continue;
    TMapperEntry e;
    e.instance = name;
    // A disabled registration (":" + class id) has no readable class id and is passed over.
    if (!GuidFromString(ReadClassesRootString(path, QStringLiteral("CLSID")), e.clsid)) continue;
    e.friendlyName = ReadClassesRootString(path, QStringLiteral("FriendlyName"));
    e.data = std::move(*data);
    out.push_back(std::move(e));
  }
  return out;
}
}  // namespace

std::shared_ptr<const std::vector<TMapperEntry>> ReadCategoryRegistrations(REFCLSID category) {
  // Decoding every registration takes a few registry reads each, and a graph build asks many times.
  static std::mutex mutex;
  // Maps a category to the stamp it was read under and its list. Callers share ownership of the
  // list, so replacing an entry here does not pull it from under someone still reading the old
  // one.
  static std::unordered_map<GUID, std::pair<TRegistryStamp, std::shared_ptr<const std::vector<TMapperEntry>>>> cache;
  TRegistryStamp stamp;
  const bool keep = RegistryChangeStamp(&stamp);  // taken before reading, so a change meanwhile is seen next time
  // Without a stamp there is no telling whether a cached list is current, so the cache is neither
  // read nor filled.
  if (keep) {
    std::lock_guard lock(mutex);
    auto it = cache.find(category);
    if (it != cache.end() && it->second.first == stamp) return it->second.second;
  }
  // Decoded outside the lock, so slow registry reads do not hold up other categories. Two threads
  // may decode the same category at once; the later one simply replaces the entry.
  auto entries = std::make_shared<const std::vector<TMapperEntry>>(decodeCategory(category));
  if (keep) {
    std::lock_guard lock(mutex);
    cache[category] = {std::move(stamp), entries};
  }
  return entries;
}

// Scores the input and output sides apart and lets the weaker one decide. A side the request says
// nothing about keeps its 2 and cannot lower the result: a wildcard input with no demand on
// outputs gives min(1, 2) = 1, and a missing input pin gives 0.
int MatchRegistration(const TFilterData& data, const TMatchRequest& rq) {
  // A merit equal to the minimum still passes.
  if (data.merit < rq.minMerit) return 0;
  int inputScore = 2, outputScore = 2;
  // Naming types, a category or a renderer demands an input pin even when inputNeeded is false.
  if (rq.inputNeeded || !rq.inputTypes.empty() || rq.render || rq.inputCategory) {
    inputScore = 0;
    for (const auto& pin : data.pins) {
      if (pin.IsOutput()) continue;
      if (rq.render && !pin.IsRenderer()) continue;
      // A pin registered without a category fails once one is asked for. Renderer flag, category
      // and types must all be met by the same pin.
      if (rq.inputCategory && (!pin.category || *pin.category != *rq.inputCategory)) continue;
      inputScore = std::max(inputScore, typesMatch(pin, rq.inputTypes, rq.exactMatch));
    }
  }
  if (rq.outputNeeded || !rq.outputTypes.empty() || rq.outputCategory) {
    outputScore = 0;
    for (const auto& pin : data.pins) {
      if (!pin.IsOutput()) continue;
      if (rq.outputCategory && (!pin.category || *pin.category != *rq.outputCategory)) continue;
      outputScore = std::max(outputScore, typesMatch(pin, rq.outputTypes, rq.exactMatch));
    }
  }
  return std::min(inputScore, outputScore);
}

std::vector<TMapperEntry> MatchingRegistrations(REFCLSID category, const TMatchRequest& request) {
  struct Scored {
    TMapperEntry entry;
    int score;
  };
  std::vector<Scored> found;
  const auto registrations = ReadCategoryRegistrations(category);
  for (const auto& e : *registrations) {
    int score = MatchRegistration(e.data, request);
    // Copied, because the list belongs to the cache and may be in use elsewhere.
    if (score > 0) found.push_back({e, score});
  }
  // Merit outranks the quality of the match: merit 5 with score 1 comes before merit 4 with score
  // 2. The sort must be stable to keep registry order among equals.
  std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
    if (a.entry.data.merit != b.entry.data.merit) return a.entry.data.merit > b.entry.data.merit;
    return a.score > b.score;
  });
  std::vector<TMapperEntry> out;
  for (auto& s : found) out.push_back(std::move(s.entry));
  return out;
}

TFilterMapper::TFilterMapper(IUnknown* outer) : TComObject(QStringLiteral("FilterMapper2"), outer) {}

// A category takes two keys: an entry in the list of categories, named by its class id, and its
// own Instance key for later registrations. If the second cannot be made, the first remains.
HRESULT TFilterMapper::CreateCategory(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) {
  const QString cat = GuidToString(clsidCategory);
  LONG rc = writeKey(instanceRoot(CLSID_ActiveMovieCategories) + QLatin1Char('\\') + cat,
                     {{QStringLiteral("FriendlyName"), REG_SZ, RegistryDataFromString(FromOleStr(Description))},
                      {QStringLiteral("CLSID"), REG_SZ, RegistryDataFromString(cat)},
                      {QStringLiteral("Merit"), REG_DWORD, dwordData(dwCategoryMerit)}});
  if (rc == ERROR_SUCCESS) rc = writeKey(instanceRoot(clsidCategory), {});
  return hresultFromWin32(rc);
}

HRESULT TFilterMapper::UnregisterFilter(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) {
  const CLSID& category = pclsidCategory ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
  // Null and empty instance names both fall back to the class id text, the same default
  // RegisterFilter uses, so a filter registered without a name is found again here.
  const QString instance = szInstance && *szInstance ? FromOleStr(szInstance) : GuidToString(Filter);
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(HKEY_CLASSES_ROOT, instanceRoot(category), 0, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return hresultFromWin32(rc);
  // Removes the instance only; the filter's own CLSID key with its name stays.
  rc = RegDeleteKey(key, instance);
  RegCloseKey(key);
  return hresultFromWin32(rc);
}

HRESULT TFilterMapper::RegisterFilter(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                                      const CLSID* pclsidCategory, const OLECHAR* szInstance,
                                      const REGFILTER2* prf2) {
  if (ppMoniker) *ppMoniker = nullptr;
  if (!prf2) return E_POINTER;
  // Converted before the first registry write, so input that cannot be encoded leaves the registry
  // untouched.
  auto data = FilterDataFromRegFilter2(prf2);
  if (!data) return E_INVALIDARG;
  const CLSID& category = pclsidCategory ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
  const QString clsidText = GuidToString(clsidFilter);
  const QString name = FromOleStr(Name);
  const QString instance = szInstance && *szInstance ? FromOleStr(szInstance) : clsidText;
  LONG rc = writeKey(QStringLiteral("CLSID\\") + clsidText, {{QString(), REG_SZ, RegistryDataFromString(name)}});
  if (rc != ERROR_SUCCESS) return hresultFromWin32(rc);
  const std::vector<BYTE> blob = EncodeFilterData(*data);
  rc = writeKey(instanceRoot(category) + QLatin1Char('\\') + instance,
                {{QStringLiteral("FriendlyName"), REG_SZ, RegistryDataFromString(name)},
                 {QStringLiteral("CLSID"), REG_SZ, RegistryDataFromString(clsidText)},
                 {QStringLiteral("FilterData"), REG_BINARY,
                  QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()))}});
  if (rc != ERROR_SUCCESS) return hresultFromWin32(rc);
  // The registration is already written at this point, so a failure returned from here concerns
  // the moniker alone.
  if (ppMoniker) return CreateDeviceMoniker(category, TDeviceInstance{TDeviceKind::Software, instance}, ppMoniker);
  return S_OK;
}

HRESULT TFilterMapper::EnumMatchingFilters(IEnumMoniker** ppEnum, DWORD, BOOL bExactMatch, DWORD dwMerit,
                                           BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                           const REGPINMEDIUM*, const CLSID* pPinCategoryIn, BOOL bRender,
                                           BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                           const REGPINMEDIUM*, const CLSID* pPinCategoryOut) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  if ((cInputTypes && !pInputTypes) || (cOutputTypes && !pOutputTypes)) return E_POINTER;
  TMatchRequest rq;
  rq.exactMatch = bExactMatch != FALSE;
  rq.minMerit = dwMerit;
  rq.inputNeeded = bInputNeeded != FALSE;
  // The counts are in pairs, so the array holds twice as many GUIDs: pair 1 is major type [2] and
  // subtype [3].
  for (DWORD i = 0; i < cInputTypes; ++i) rq.inputTypes.emplace_back(pInputTypes[2 * i], pInputTypes[2 * i + 1]);
  // The category pointers are borrowed from the caller, which suffices because rq does not outlive
  // this call.
  rq.inputCategory = pPinCategoryIn;
  rq.render = bRender != FALSE;
  rq.outputNeeded = bOutputNeeded != FALSE;
  for (DWORD i = 0; i < cOutputTypes; ++i) rq.outputTypes.emplace_back(pOutputTypes[2 * i], pOutputTypes[2 * i + 1]);
  rq.outputCategory = pPinCategoryOut;

  std::vector<ComPtr<IMoniker>> monikers;
  // Matches arrive best first and keep that order as monikers; one whose moniker cannot be made is
  // skipped without failing the search.
  for (const auto& e : MatchingRegistrations(CLSID_LegacyAmFilterCategory, rq)) {
    ComPtr<IMoniker> m;
    if (SUCCEEDED(CreateDeviceMoniker(CLSID_LegacyAmFilterCategory, TDeviceInstance{TDeviceKind::Software, e.instance},
                                      m.ReleaseAndGetAddressOf())))
      monikers.push_back(m);
  }
  return CreateMonikerEnumerator(std::move(monikers), ppEnum);
}

HRESULT TFilterMapper::ParseFilterData(BYTE* rgbFilterData, ULONG cb, BYTE** prgbRegFilter2) {
  if (!prgbRegFilter2) return E_POINTER;
  *prgbRegFilter2 = nullptr;
  if (!rgbFilterData) return E_POINTER;
  auto data = DecodeFilterData(rgbFilterData, cb);
  if (!data) return VFW_E_INVALID_FILE_FORMAT;
  *prgbRegFilter2 = AllocRegFilter2(*data);
  return *prgbRegFilter2 ? S_OK : E_OUTOFMEMORY;
}

HRESULT TFilterMapper::CreateFilterData(REGFILTER2* prf2, BYTE** prgbFilterData, ULONG* pcb) {
  if (!prgbFilterData || !pcb) return E_POINTER;
  *prgbFilterData = nullptr;
  *pcb = 0;
  auto data = FilterDataFromRegFilter2(prf2);
  // Tells the two reasons for having no data apart: a null structure or one that cannot be
  // converted.
  if (!data) return prf2 ? E_INVALIDARG : E_POINTER;
  const std::vector<BYTE> blob = EncodeFilterData(*data);
  // The block goes to the caller, who frees it with CoTaskMemFree. Both outputs stay null and zero
  // until the copy is complete.
  BYTE* out = static_cast<BYTE*>(CoTaskMemAlloc(blob.size()));
  if (!out) return E_OUTOFMEMORY;
  std::copy(blob.begin(), blob.end(), out);
  *prgbFilterData = out;
  *pcb = ULONG(blob.size());
  return S_OK;
}

HRESULT CreateFilterMapper(IUnknown* outer, REFIID riid, void** ppv) { return CreateInstanceOf<TFilterMapper>(outer, riid, ppv); }

HRESULT RegisterFilterKeepingMerit(IFilterMapper2* mapper, REFCLSID clsidFilter, LPCWSTR Name, const CLSID* pclsidCategory,
                                   const OLECHAR* szInstance, const REGFILTER2* prf2) {
  if (!mapper || !prf2) return E_POINTER;
  // Category and instance must default exactly as in RegisterFilter, or the merit would be looked
  // up under a different key from the one about to be written.
  const CLSID& category = pclsidCategory ? *pclsidCategory : CLSID_LegacyAmFilterCategory;
  const QString instance = szInstance && *szInstance ? FromOleStr(szInstance) : GuidToString(clsidFilter);
  DWORD type = 0;
  QByteArray stored;
  // A shallow copy: only the merit changes, the caller's structure is left alone, and the pin
  // arrays are still the caller's.
  REGFILTER2 rf = *prf2;
  // The merit is bytes 4 to 7 of the blob, hence the minimum of 8. With nothing usable stored, the
  // merit passed in stands.
  if (ReadClassesRootValue(instanceRoot(category) + QLatin1Char('\\') + instance, QStringLiteral("FilterData"), type, stored) &&
      type == REG_BINARY && stored.size() >= 8)
    std::memcpy(&rf.dwMerit, stored.constData() + 4, 4);
  return mapper->RegisterFilter(clsidFilter, Name, nullptr, pclsidCategory, szInstance, &rf);
}
