#pragma once
// IPersist and IPersistStream; ISpecifyPropertyPages with its counted GUID array.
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

// pElems is task memory that the receiver frees with CoTaskMemFree.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  static constexpr GUID iid = "{B196B28B-BAB4-101A-B69C-00AA00341D07}"_guid;
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};
inline constexpr const IID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::iid;
