#pragma once
// A file source for the source-chain tests: loads the names it is told to accept, records every
// Load, and has no pins (so a chosen source is added and needs no rendering).
#include <QStringList>
#include "pipeline/dshowutil/ZuvSourceInterfaces.h"
#include "pipeline/factory/SourceReaders.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/BCBaseFilter.h"

struct TLoadRecord {
  QString maker;  // the class or reader kind that made the source
  QString file;
  int cache = 0;
};

inline std::vector<TLoadRecord>& Loads() {
  static std::vector<TLoadRecord> l;
  return l;
}
inline QStringList& Accepted() {
  static QStringList a;
  return a;
}

class TFakeFileSource : public TBCBaseFilter, public IFileSourceFilter, public IZuvDetectedSubtype {
 public:
  TFakeFileSource(const QString& maker, int cache, const GUID& clsid = GUID_NULL)
      : TBCBaseFilter("FakeFileSource", nullptr, &FLock, clsid), FMaker(maker), FCache(cache) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    if (riid == IZuvDetectedSubtype::iid) return GetInterface(static_cast<IZuvDetectedSubtype*>(this), ppv);
    return TBCBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 0; }
  TBCBasePin* GetPin(int) override { return nullptr; }
  HRESULT Load(LPCOLESTR name, const AM_MEDIA_TYPE*) override {
    const QString file = WCharsToString(name);
    Loads().push_back({FMaker, file, FCache});
    return Accepted().contains(file) || Accepted().contains(QStringLiteral("*")) ? S_OK : E_FAIL;
  }
  HRESULT GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  GUID DetectedSubtype() override { return Detected; }
  static inline GUID Detected = GUID_NULL;

 private:
  TBCCritSec FLock;
  QString FMaker;
  int FCache;
};

inline HRESULT HandOutFakeSource(TFakeFileSource* s, REFIID riid, void** ppv) {
  s->NonDelegatingAddRef();
  const HRESULT hr = s->NonDelegatingQueryInterface(riid, ppv);
  s->NonDelegatingRelease();
  return hr;
}

// A reader of one kind, named by the kind's number.
template <TSourceReaderKind K>
HRESULT FakeReader(const TSourceReaderArgs& args, IBaseFilter** filter) {
  return HandOutFakeSource(new TFakeFileSource(QStringLiteral("reader %1:%2").arg(int(K)).arg(args.name), args.cacheSize),
                           IBaseFilter::iid, reinterpret_cast<void**>(filter));
}

// A class in the class table, as a registered filter of another maker would be.
template <const GUID* Clsid>
HRESULT FakeClass(IUnknown*, REFIID riid, void** ppv) {
  return HandOutFakeSource(new TFakeFileSource(GuidToString(*Clsid), 0, *Clsid), riid, ppv);
}
