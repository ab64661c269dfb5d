#include "pipeline/dshowutil/FileSourceFilter.h"

#include <cstring>
#include "platform/com/ComApi.h"

TBCFileSource::TBCFileSource(const QString& pName, REFCLSID clsid) : TBCSource(pName.toUtf8().constData(), nullptr, clsid) {}

HRESULT TBCFileSource::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IFileSourceFilter::iid) return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
  return TBCSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT TBCFileSource::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*) {
  if (!pszFileName) return E_POINTER;
  FFileName = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFileName));
  return LoadFile(FFileName) ? S_OK : E_FAIL;
}

HRESULT TBCFileSource::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) {
  if (!ppszFileName) return E_POINTER;
  *ppszFileName = CoTaskMemAllocString(FFileName);
  if (pmt) std::memset(pmt, 0, sizeof *pmt);
  return S_OK;
}
