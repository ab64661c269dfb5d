#pragma once
// The DVD navigator's control and information interfaces, as far as graph building uses them.
#include "platform/dshow/DShowTypes.h"

enum DVD_OPTION_FLAG : int {
  DVD_ResetOnStop = 1,
  DVD_NotifyParentalLevelChange = 2,
  DVD_HMSF_TimeCodeEvents = 3,
};

struct IDvdControl : IUnknown {
  static constexpr GUID iid = "{A70EFE61-E2A3-11D0-A9BE-00AA0061BE93}"_guid;
  virtual HRESULT SetRoot(LPCWSTR pszPath) = 0;
};

struct IDvdControl2 : IUnknown {
  static constexpr GUID iid = "{33BC7430-EEC0-11D2-8201-00A0C9D74842}"_guid;
  virtual HRESULT SetDVDDirectory(LPCWSTR pszwPath) = 0;
  virtual HRESULT SetOption(DVD_OPTION_FLAG flag, BOOL fState) = 0;
};

struct IDvdInfo : IUnknown {
  static constexpr GUID iid = "{A70EFE60-E2A3-11D0-A9BE-00AA0061BE93}"_guid;
};

struct IDvdInfo2 : IUnknown {
  static constexpr GUID iid = "{34151510-EEC0-11D2-8201-00A0C9D74842}"_guid;
  virtual HRESULT GetDVDDirectory(LPWSTR pszwPath, ULONG cbMaxSize, ULONG* pcbActualSize) = 0;
};
