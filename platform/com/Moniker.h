#pragma once
// Monikers, their enumerator, bind contexts and the running-object table interface, with the
// parts of IMoniker that are used here: binding, display names and comparison.
#include <QString>
#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"

struct IRunningObjectTable;
struct IMoniker;

struct IBindCtx : IUnknown {
  static constexpr GUID iid = "{0000000E-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT GetRunningObjectTable(IRunningObjectTable** rot) = 0;
};
inline constexpr const IID& IID_IBindCtx = IBindCtx::iid;

struct IMoniker : IUnknown {
  static constexpr GUID iid = "{0000000F-0000-0000-C000-000000000046}"_guid;
  // The object the moniker names, as riid.
  virtual HRESULT BindToObject(IBindCtx* ctx, IMoniker* toLeft, REFIID riid, void** ppv) = 0;
  // The storage of the object (a device's IPropertyBag); MK_E_NOSTORAGE when it has none.
  virtual HRESULT BindToStorage(IBindCtx* ctx, IMoniker* toLeft, REFIID riid, void** ppv) = 0;
  // S_OK when other names the same object, else S_FALSE.
  virtual HRESULT IsEqual(IMoniker* other) = 0;
  virtual HRESULT Hash(DWORD* hash) = 0;
  // Task memory, freed by the caller with CoTaskMemFree.
  virtual HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* toLeft, LPOLESTR* displayName) = 0;
};
inline constexpr const IID& IID_IMoniker = IMoniker::iid;

struct IEnumMoniker : IUnknown {
  static constexpr GUID iid = "{00000102-0000-0000-C000-000000000046}"_guid;
  // S_OK when count monikers were returned, S_FALSE when fewer.
  virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;  // S_FALSE when fewer than count were left
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** out) = 0;
};
inline constexpr const IID& IID_IEnumMoniker = IEnumMoniker::iid;

constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;
constexpr DWORD ROTFLAGS_ALLOWANYCLIENT = 0x2;

struct IRunningObjectTable : IUnknown {
  static constexpr GUID iid = "{00000010-0000-0000-C000-000000000046}"_guid;
  // MK_S_MONIKERALREADYREGISTERED (still registered, with a new cookie) when the name is taken.
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  virtual HRESULT Revoke(DWORD cookie) = 0;  // E_INVALIDARG for an unknown cookie
  virtual HRESULT IsRunning(IMoniker* name) = 0;  // S_OK or S_FALSE
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;  // MK_E_UNAVAILABLE when absent
};
inline constexpr const IID& IID_IRunningObjectTable = IRunningObjectTable::iid;

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** out);
// Understands device names ("@device:sw:{category}\instance", "@device:cm:...",
// "@device:dmo:{clsid}{category}") and item names ("!item"). MK_E_SYNTAX otherwise, with eaten 0.
HRESULT MkParseDisplayName(IBindCtx* ctx, LPCOLESTR displayName, ULONG* eaten, IMoniker** out);

// Shared by our monikers: equality and hash by display name, without regard to case.
class TMonikerBase : public TComObject<TBCUnknown, IMoniker> {
 public:
  using TComObject::TComObject;
  virtual QString DisplayName() const = 0;

  HRESULT BindToStorage(IBindCtx* ctx, IMoniker* toLeft, REFIID riid, void** ppv) override;
  HRESULT IsEqual(IMoniker* other) override;
  HRESULT Hash(DWORD* hash) override;
  HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* toLeft, LPOLESTR* displayName) override;
};

// A moniker's display name as text; empty on failure.
QString MonikerDisplayName(IMoniker* moniker);
