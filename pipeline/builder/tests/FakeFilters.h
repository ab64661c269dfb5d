/*
 * Turns a plain description into a working filter with pins. Add stores the description under its
 * class id and registers a factory for that id; on a creation call the factory copies the
 * description, logs its name and has MakeFakeFilter build the filter, whose pins each keep a copy
 * of their own part. The descriptions and the log are process-wide and outlast a single test; Add
 * and the factory take FakeLock around them. RegisterFakeInMapper informs only the mapper, so Add
 * is still needed for the class table to create the class.
 */
#pragma once
// Filters described by a table: output pins offering fixed media types and input pins accepting
// (major type, subtype) patterns (GUID_NULL matches anything). Each class is put into the class
// table, and can be registered with the filter mapper, so builders create them as they would
// any filter. Every creation is logged by filter name.
#include <QByteArray>
#include <QString>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCBasePin.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"

using TGuidPair = std::pair<GUID, GUID>;

struct TFakePinDesc {
  QString name;
  std::vector<TGuidPair> types;  // offered (output) or accepted (input)
  QByteArray head = {};          // output: when set, the pin reads these bytes as an IAsyncReader
};

struct TFakeFilterDesc {
  GUID clsid = GUID_NULL;
  QString name;
  std::vector<TFakePinDesc> outputs;
  std::vector<TFakePinDesc> inputs;
};

inline std::mutex& FakeLock() {
  static std::mutex m;
  return m;
}
inline std::map<GUID, TFakeFilterDesc>& FakeDescs() {
  static std::map<GUID, TFakeFilterDesc> descs;
  return descs;
}
inline std::vector<QString>& FakeCreations() {
  static std::vector<QString> log;
  return log;
}

// The two halves are tested separately: (MEDIATYPE_Video, GUID_NULL) takes video of whichever
// subtype. Only the pattern's side is a wildcard; a GUID_NULL inside mt matches nothing but a
// GUID_NULL in the pattern.
inline bool PairAccepts(const TGuidPair& pattern, const AM_MEDIA_TYPE* mt) {
  return (pattern.first == GUID_NULL || pattern.first == mt->majortype) &&
         (pattern.second == GUID_NULL || pattern.second == mt->subtype);
}

// An empty type list accepts nothing, since there is no pattern to match.
inline HRESULT DescAccepts(const TFakePinDesc& desc, const AM_MEDIA_TYPE* mt) {
  for (auto& t : desc.types)
    if (PairAccepts(t, mt)) return S_OK;
  return VFW_E_TYPE_NOT_ACCEPTED;
}

class TFakeGraphFilter;

class TFakeOutPin : public TBCBaseOutputPin, public IAsyncReader {
 public:
  TFakeOutPin(TFakeGraphFilter* f, TBCCritSec* lock, const TFakePinDesc& desc, HRESULT* hr);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The reader interface exists only when there are bytes to read; otherwise the query goes on
    // to the base pin like one for an interface this class does not add.
    if (riid == IAsyncReader::iid && !FDesc.head.isEmpty()) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
    return TBCBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG pos, LONG length, BYTE* buffer) override {
    // Reads are all or nothing: with 10 bytes in head, 4 bytes at position 8 would end at 12, so
    // the call gives S_FALSE and leaves buffer untouched, while 2 bytes at 8 succeed.
    if (pos < 0 || length < 0 || pos + length > FDesc.head.size()) return S_FALSE;
    memcpy(buffer, FDesc.head.constData() + pos, size_t(length));
    return S_OK;
  }
  HRESULT Length(LONGLONG* total, LONGLONG* available) override {
    *total = *available = FDesc.head.size();
    return S_OK;
  }
  // IAsyncReader declares the flush calls as well, so this override answers callers of that
  // interface and hands them to the base pin's version.
  HRESULT BeginFlush() override { return TBCBaseOutputPin::BeginFlush(); }
  HRESULT EndFlush() override { return TBCBaseOutputPin::EndFlush(); }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return DescAccepts(FDesc, pmt); }
  HRESULT GetMediaType(int i, TBCMediaType* mt) override {
    if (i < 0) return E_INVALIDARG;
    // This is a success code, so a caller that tests only SUCCEEDED would miss the end of the
    // list.
    if (size_t(i) >= FDesc.types.size()) return VFW_S_NO_MORE_ITEMS;
    mt->majortype = FDesc.types[size_t(i)].first;
    mt->subtype = FDesc.types[size_t(i)].second;
    return S_OK;
  }
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override {
    props->cBuffers = 1;
    props->cbBuffer = 1024;
    ALLOCATOR_PROPERTIES actual{};
    return alloc->SetProperties(props, &actual);
  }
  TFakePinDesc FDesc;
};

class TFakeInPin : public TBCBaseInputPin {
 public:
  TFakeInPin(TFakeGraphFilter* f, TBCCritSec* lock, const TFakePinDesc& desc, HRESULT* hr);
  HRESULT CheckMediaType(const AM_MEDIA_TYPE* pmt) override { return DescAccepts(FDesc, pmt); }
  TFakePinDesc FDesc;
};

class TFakeGraphFilter : public TBCBaseFilter {
 public:
  explicit TFakeGraphFilter(const TFakeFilterDesc& desc) : TBCBaseFilter("FakeGraphFilter", nullptr, &FLockObj, desc.clsid) {
    HRESULT hr = S_OK;
    // Outputs go in first, so with one output and two inputs GetPin(0) is the output and GetPin(1)
    // and GetPin(2) are the inputs.
    for (auto& p : desc.outputs) FPins.push_back(std::make_unique<TFakeOutPin>(this, &FLockObj, p, &hr));
    for (auto& p : desc.inputs) FPins.push_back(std::make_unique<TFakeInPin>(this, &FLockObj, p, &hr));
  }
  int GetPinCount() override { return int(FPins.size()); }
  TBCBasePin* GetPin(int n) override { return n >= 0 && n < int(FPins.size()) ? FPins[size_t(n)].get() : nullptr; }

 private:
  // Declared before FPins so that it is destroyed after the pins, which were given its address.
  TBCCritSec FLockObj;
  std::vector<std::unique_ptr<TBCBasePin>> FPins;
};

// The pin constructors are defined down here because passing f on as a base-class pointer needs
// the complete TFakeGraphFilter.
inline TFakeOutPin::TFakeOutPin(TFakeGraphFilter* f, TBCCritSec* lock, const TFakePinDesc& desc, HRESULT* hr)
    : TBCBaseOutputPin("FakeOut", f, lock, hr, desc.name), FDesc(desc) {}
inline TFakeInPin::TFakeInPin(TFakeGraphFilter* f, TBCCritSec* lock, const TFakePinDesc& desc, HRESULT* hr)
    : TBCBaseInputPin("FakeIn", f, lock, hr, desc.name), FDesc(desc) {}

inline ComPtr<IBaseFilter> MakeFakeFilter(const TFakeFilterDesc& desc) {
  ComPtr<IBaseFilter> f;
  auto* obj = new TFakeGraphFilter(desc);
  obj->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(f.ReleaseAndGetAddressOf()));
  return f;
}

class TFakeClasses {
 public:
  // Describes the class and puts it into the class table; returns the cookie.
  static DWORD Add(const TFakeFilterDesc& desc) {
    std::lock_guard g(FakeLock());
    // Stored before the factory is registered, so that a creation finds it. Adding the same class
    // id again also changes what earlier factories for it build, since they look the description
    // up at each creation.
    FakeDescs()[desc.clsid] = desc;
    return RegisterClassFactory(desc.clsid, MakeComObject<IClassFactory, TFakeClassFactory>(desc.clsid).Get());
  }

 private:
  class TFakeClassFactory : public TComObject<TBCUnknown, IClassFactory> {
   public:
    explicit TFakeClassFactory(const GUID& clsid) : TComObject(QStringLiteral("FakeFactory")), FClsid(clsid) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      *ppv = nullptr;
      if (outer) return CLASS_E_NOAGGREGATION;
      TFakeFilterDesc desc;
      {
        // The lock covers just the lookup and the log entry; the filter is built from the copy
        // afterwards. The name is logged before the interface query, so a creation that fails on
        // an unsupported riid still counts, while an aggregated one does not.
        std::lock_guard g(FakeLock());
        desc = FakeDescs()[FClsid];
        FakeCreations().push_back(desc.name);
      }
      ComPtr<IBaseFilter> f = MakeFakeFilter(desc);
      return f->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

   private:
    GUID FClsid;
  };
};

// Registers the class with the filter mapper: one input pin per input desc, one output pin per
// output desc; input pins are flagged as renderer pins when the filter has no outputs.
inline HRESULT RegisterFakeInMapper(IFilterMapper2* fm, const TFakeFilterDesc& desc, DWORD merit) {
  // REGFILTERPINS2 holds only pointers, so these arrays must live until RegisterFilter returns;
  // their entries point in turn at the GUIDs inside desc.
  std::vector<std::vector<REGPINTYPES>> types;
  std::vector<REGFILTERPINS2> pins;
  auto add = [&](const TFakePinDesc& p, DWORD flags) {
    std::vector<REGPINTYPES> t;
    for (auto& pair : p.types) t.push_back({&pair.first, &pair.second});
    types.push_back(std::move(t));
    pins.push_back({flags, 1, UINT(p.types.size()), nullptr, 0, nullptr, nullptr});
  };
  for (auto& p : desc.inputs) add(p, desc.outputs.empty() ? REG_PINFLAG_B_RENDERER : 0);
  for (auto& p : desc.outputs) add(p, REG_PINFLAG_B_OUTPUT);
  for (size_t i = 0; i < pins.size(); ++i) pins[i].lpMediaType = types[i].data();
  REGFILTER2 rf{};
  // Version 2 tells the mapper to read cPins2 and rgPins2 from the structure's union.
  rf.dwVersion = 2;
  rf.dwMerit = merit;
  rf.cPins2 = ULONG(pins.size());
  rf.rgPins2 = pins.data();
  std::u16string name = desc.name.toStdU16String();
  return fm->RegisterFilter(desc.clsid, reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, nullptr, nullptr, &rf);
}
