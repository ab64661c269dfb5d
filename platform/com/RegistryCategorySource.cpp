#include "platform/com/RegistryCategorySource.h"

#include <cstring>
#include "platform/com/ClassesRootValues.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
QString instanceRoot(REFCLSID category) {
  return QStringLiteral("CLSID\\") + GuidToString(category) + QStringLiteral("\\Instance");
}

class TRegistryPropertyBag final : public TComObject<TBCUnknown, IPropertyBag> {
 public:
  explicit TRegistryPropertyBag(QString keyPath)
      : TComObject(QStringLiteral("RegistryPropertyBag")), FKeyPath(std::move(keyPath)) {}

  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (!name || !value) return E_POINTER;
    DWORD type = REG_NONE;
    QByteArray data;
    if (!ReadClassesRootValue(FKeyPath, FromOleStr(name), type, data)) return E_INVALIDARG;
    VARIANT stored;
    switch (type) {
      case REG_SZ:
      case REG_EXPAND_SZ:
        stored = VariantFromString(RegistryStringFromData(data));
        break;
      case REG_DWORD:
        if (data.size() != 4) return E_FAIL;
        stored.vt = VT_I4;
        std::memcpy(&stored.lVal, data.constData(), 4);
        break;
      case REG_BINARY:
      case REG_NONE:
        stored = VariantFromBytes(std::vector<BYTE>(data.begin(), data.end()));
        break;
      default:
        return DISP_E_TYPEMISMATCH;
    }
    return ReadPropertyInto(stored, value);
  }

  HRESULT Write(LPCOLESTR name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    DWORD type;
    QByteArray data;
    if (value->vt == VT_BSTR) {
      type = REG_SZ;
      data = RegistryDataFromString(value->bstrVal);
    } else if (value->vt == (VT_ARRAY | VT_UI1)) {
      type = REG_BINARY;
      data = QByteArray(reinterpret_cast<const char*>(value->byteArray.data()), qsizetype(value->byteArray.size()));
    } else {
      VARIANT number;
      number.vt = VT_I4;
      if (value->vt == VT_BOOL) number.lVal = value->boolVal ? 1 : 0;
      else if (FAILED(VariantChangeType(&number, value, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
      type = REG_DWORD;
      data = QByteArray(reinterpret_cast<const char*>(&number.lVal), 4);
    }
    const LONG rc = WriteClassesRootValue(FKeyPath, FromOleStr(name), type, data);
    return rc == LONG(ERROR_SUCCESS) ? S_OK : HRESULT_FROM_WIN32(DWORD(rc));
  }

 private:
  QString FKeyPath;
};
}  // namespace

QString TRegistryCategorySource::InstanceKeyPath(REFCLSID category, const QString& instance) {
  return instanceRoot(category) + QLatin1Char('\\') + instance;
}

std::vector<TDeviceInstance> TRegistryCategorySource::Instances(REFCLSID category) {
  std::vector<TDeviceInstance> out;
  for (const QString& name : ClassesRootSubKeys(instanceRoot(category))) out.push_back({TDeviceKind::Software, name});
  return out;
}

HRESULT TRegistryCategorySource::OpenPropertyBag(REFCLSID category, const TDeviceInstance& instance, IPropertyBag** bag) {
  if (!bag) return E_POINTER;
  *bag = nullptr;
  if (instance.kind != TDeviceKind::Software || instance.name.isEmpty() || instance.name.contains(QLatin1Char('\\')))
    return MK_E_NOSTORAGE;
  const QString path = InstanceKeyPath(category, instance.name);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != LONG(ERROR_SUCCESS)) return MK_E_NOSTORAGE;
  RegCloseKey(key);
  return CreateComObject<TRegistryPropertyBag>(IID_IPropertyBag, reinterpret_cast<void**>(bag), path);
}
