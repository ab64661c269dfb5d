#pragma once
// Candidates whose filter is one of the system's own classes, made in-process from the class id
// through a fixed table. The subsystems that own the classes register their constructors at
// start-up; a class whose constructor is not registered fails cleanly (E_FAIL, no object).
#include <QString>
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/factory/BuiltInClassIds.h"

// The program-wide prefix of the names of the system's own filters and candidates.
inline const QString FilterNamePrefix = QStringLiteral("Zuv");

struct TBuiltInFilterArgs {
  GUID clsid = GUID_NULL;
  QString name;           // the object's name, as the table gives it
  bool allCodec = false;  // decoders: take every format (and, for the AC-3 compressor, its flag)
  HWND window = nullptr;  // the main window, for filters that notify it
  QString fileName;       // the driver file of the VfW and ACM bridges
};
// Makes the object; its result is the creation's result (a failure hands out no object).
using TBuiltInFilterConstructor = HRESULT (*)(const TBuiltInFilterArgs& args, IBaseFilter** filter);

// Installs (or, with nil, withdraws) the constructor of one class id.
void RegisterBuiltInFilter(REFCLSID clsid, TBuiltInFilterConstructor create);
TBuiltInFilterConstructor FindBuiltInFilter(REFCLSID clsid);

// The multi-format splitter for a container family, given the window that receives its
// notifications; E_FAIL when that family has no parser here.
HRESULT CreateMultiSplitter(REFCLSID family, HWND window, IBaseFilter** filter);

class TBuiltInGraphFilter : public TBaseGraphFilter {
 public:
  // aList (may be nil) is copied and stays the caller's.
  TBuiltInGraphFilter(const GUID& aClsid, const TGUIDArray* aList, const QString& aName, LONGLONG merit,
                      const QString& FileName = QString());

  HRESULT CreateFilter(IBaseFilter** Filter, IUnknown** Unk) override;

  HRESULT FTmpResult = E_FAIL;
  ComPtr<IBaseFilter> FTmpFilter;
  ComPtr<IUnknown> FTmpUnk;
  QString FFileName;

 private:
  void InstantiateFilter();
};

// Hands out a newly made filter object's IBaseFilter; the object dies when that fails.
template <class T>
HRESULT HandOutBuiltInFilter(T* object, IBaseFilter** filter) {
  object->NonDelegatingAddRef();
  const HRESULT hr = object->NonDelegatingQueryInterface(IBaseFilter::iid, reinterpret_cast<void**>(filter));
  object->NonDelegatingRelease();
  return hr;
}
