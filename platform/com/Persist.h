#pragma once
// IPersist and IPersistStream.
#include "platform/com/ComStream.h"

struct IPersist : IUnknown {
  static constexpr GUID iid = "{0000010C-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT GetClassID(CLSID* classId) = 0;
};
inline constexpr const IID& IID_IPersist = IPersist::iid;

struct IPersistStream : IPersist {
  static constexpr GUID iid = "{00000109-0000-0000-C000-000000000046}"_guid;
  using BaseInterface = IPersist;
  virtual HRESULT IsDirty() = 0;  // S_OK when changed since the last save, else S_FALSE
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
};
inline constexpr const IID& IID_IPersistStream = IPersistStream::iid;
