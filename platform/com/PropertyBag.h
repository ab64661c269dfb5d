#pragma once
// IPropertyBag and a bag held in memory.
#include <QString>
#include <map>
#include <mutex>
#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

struct IErrorLog : IUnknown {
  static constexpr GUID iid = "{3127CA40-446E-11CE-8135-00AA004BB851}"_guid;
};

struct IPropertyBag : IUnknown {
  static constexpr GUID iid = "{55272A00-42CB-11CE-8135-00AA004BB851}"_guid;
  // value->vt on entry is the kind wanted (VT_EMPTY: the stored kind). A missing property gives
  // E_INVALIDARG, a value without a form of the wanted kind DISP_E_TYPEMISMATCH.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};
inline constexpr const IID& IID_IPropertyBag = IPropertyBag::iid;

// Gives stored to a reader, converted to the kind the reader's value asks for.
HRESULT ReadPropertyInto(const VARIANT& stored, VARIANT* value);

// Property names compare without regard to case.
class TMemoryPropertyBag : public TComObject<TBCUnknown, IPropertyBag> {
 public:
  TMemoryPropertyBag() : TComObject(QStringLiteral("PropertyBag")) {}
  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* errorLog) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

  void Set(const QString& name, const VARIANT& value);
  bool Get(const QString& name, VARIANT& value) const;

 private:
  mutable std::mutex FLock;
  std::map<QString, std::pair<QString, VARIANT>> FValues;  // folded name -> (name, value)
};
