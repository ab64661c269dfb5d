#pragma once
// Embedding a control in a window: the container's site, the control's object and window, and
// the connection points through which the control's events reach their sinks. Only the calls
// a container of this program makes are declared.
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

struct MSG;

constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleClientSite : IUnknown {
  static constexpr GUID iid = "{00000118-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetContainer(IUnknown** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleObject : IUnknown {
  static constexpr GUID iid = "{00000112-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  // The control shows (OLEIVERB_SHOW, OLEIVERB_INPLACEACTIVATE) or hides its window inside the
  // parent window at the given place.
  virtual HRESULT DoVerb(LONG verb, const MSG* msg, IOleClientSite* site, LONG index, HWND parent,
                         const RECT* position) = 0;
};

// The window the in-place control draws into; E_FAIL while it has none.
struct IOleWindow : IUnknown {
  static constexpr GUID iid = "{00000114-0000-0000-C000-000000000046}"_guid;
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

struct IConnectionPoint : IUnknown {
  static constexpr GUID iid = "{B196B286-BAB4-101A-B69C-00AA00341D07}"_guid;
  // The sink must answer the point's event interface; CONNECT_E_CANNOTCONNECT otherwise.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr GUID iid = "{B196B284-BAB4-101A-B69C-00AA00341D07}"_guid;
  // CONNECT_E_NOCONNECTION for an event interface the object does not fire.
  virtual HRESULT FindConnectionPoint(REFIID events, IConnectionPoint** point) = 0;
};

constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);
