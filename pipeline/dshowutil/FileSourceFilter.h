#pragma once
// The filter of the system's own one-pin file sources: loaded by file name (IFileSourceFilter),
// which the derived class opens in LoadFile.
#include <QString>
#include "platform/dshow/BCSource.h"
#include "platform/dshow/ControlInterfaces.h"

class TBCFileSource : public TBCSource, public IFileSourceFilter {
 public:
  TBCFileSource(const QString& pName, REFCLSID clsid);
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Keeps the name and opens it: S_OK, or E_FAIL when LoadFile refuses it.
  HRESULT Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
  // A task-memory copy of the name; a media type asked for comes back zeroed.
  HRESULT GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

  QString FFileName;

 protected:
  virtual bool LoadFile(const QString& FileName) = 0;
};
