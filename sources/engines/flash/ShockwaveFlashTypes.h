#pragma once
// The Flash player control as its type library describes it: the automation interface of the
// movie, the events it fires, and its registered names. No player comes with the system; the
// class resolves only when a player module has registered it.
#include "platform/com/Bstr.h"
#include "platform/com/OleControl.h"
#include "platform/com/Variant.h"
#include "platform/dshow/ControlInterfaces.h"

inline constexpr GUID CLSID_ShockwaveFlash = "{D27CDB6E-AE6D-11CF-96B8-444553540000}"_guid;
inline constexpr const char16_t* ShockwaveFlashProgID = u"ShockwaveFlash.ShockwaveFlash";

// The movie's ready state that means loading has finished.
constexpr LONG FlashReadyStateComplete = 4;

struct IShockwaveFlash : IDispatch {
  static constexpr GUID iid = "{D27CDB6C-AE6D-11CF-96B8-444553540000}"_guid;
  using BaseInterface = IDispatch;
  virtual HRESULT get_ReadyState(LONG* state) = 0;
  virtual HRESULT get_TotalFrames(LONG* frames) = 0;
  virtual HRESULT get_FrameNum(LONG* frame) = 0;
  virtual HRESULT put_FrameNum(LONG frame) = 0;
  virtual HRESULT put_Quality(int quality) = 0;
  virtual HRESULT put_BackgroundColor(LONG colour) = 0;
  virtual HRESULT put_WMode(BSTR mode) = 0;
  virtual HRESULT put_AllowScriptAccess(BSTR access) = 0;
  virtual HRESULT put_AllowNetworking(BSTR networking) = 0;
  virtual HRESULT put_AllowFullScreen(BSTR allow) = 0;
  virtual HRESULT LoadMovie(int layer, BSTR url) = 0;
  virtual HRESULT Play() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT IsPlaying(VARIANT_BOOL* playing) = 0;
  virtual HRESULT DisableLocalSecurity() = 0;
  // The external-interface request (XML) to the movie; its answer (XML) comes back.
  virtual HRESULT CallFunction(BSTR request, BSTR* response) = 0;
};

// The movie's calls out: fscommand() and the external interface's calls to the container.
struct IShockwaveFlashEvents : IUnknown {
  static constexpr GUID iid = "{D27CDB6D-AE6D-11CF-96B8-444553540000}"_guid;
  virtual HRESULT FSCommand(BSTR command, BSTR args) = 0;
  virtual HRESULT FlashCall(BSTR request) = 0;
};
