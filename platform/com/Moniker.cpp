#include "platform/com/Moniker.h"

#include <QHash>

#include "platform/com/DeviceEnum.h"
#include "platform/com/RunningObjectTable.h"

namespace {
class TBindCtx final : public TComObject<TBCUnknown, IBindCtx> {
 public:
  TBindCtx() : TComObject(QStringLiteral("BindCtx")) {}
  HRESULT GetRunningObjectTable(IRunningObjectTable** rot) override { return ::GetRunningObjectTable(0, rot); }
};
}  // namespace

HRESULT CreateBindCtx(DWORD, IBindCtx** out) {
  if (!out) return E_POINTER;
  return CreateComObject<TBindCtx>(IID_IBindCtx, reinterpret_cast<void**>(out));
}

HRESULT MkParseDisplayName(IBindCtx* ctx, LPCOLESTR displayName, ULONG* eaten, IMoniker** out) {
  if (eaten) *eaten = 0;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!ctx || !displayName || !eaten) return E_INVALIDARG;
  const QString text = FromOleStr(displayName);
  HRESULT hr = MK_E_SYNTAX;
  GUID category;
  TDeviceInstance instance;
  if (ParseDeviceDisplayName(text, category, instance)) {
    hr = CreateDeviceMoniker(category, instance, out);
  } else if (text.size() > 1 && text.front() == QLatin1Char('!')) {
    const QString item = text.mid(1);
    hr = CreateItemMoniker(u"!", reinterpret_cast<LPCOLESTR>(item.utf16()), out);
  }
  if (SUCCEEDED(hr)) *eaten = ULONG(text.size());
  return hr;
}

HRESULT TMonikerBase::BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  return MK_E_NOSTORAGE;
}

HRESULT TMonikerBase::IsEqual(IMoniker* other) {
  if (!other) return S_FALSE;
  return DisplayName().compare(MonikerDisplayName(other), Qt::CaseInsensitive) == 0 ? S_OK : S_FALSE;
}

HRESULT TMonikerBase::Hash(DWORD* hash) {
  if (!hash) return E_POINTER;
  *hash = DWORD(qHash(DisplayName().toCaseFolded()));
  return S_OK;
}

HRESULT TMonikerBase::GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* displayName) {
  if (!displayName) return E_POINTER;
  *displayName = CoTaskMemAllocString(DisplayName());
  return *displayName ? S_OK : E_OUTOFMEMORY;
}

QString MonikerDisplayName(IMoniker* moniker) {
  if (!moniker) return QString();
  LPOLESTR name = nullptr;
  if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &name)) || !name) return QString();
  QString text = FromOleStr(name);
  CoTaskMemFree(name);
  return text;
}
