/*
 * Supplies do-nothing bodies for two large automation interfaces, so that a deriving class
 * overrides just the calls it can answer. Neither class has data members, so calls share no state
 * and may come in any order. E_NOTIMPL is a failure code, so a caller testing with SUCCEEDED or
 * FAILED sees at once that there is no result. Apart from the caption getter, the getters leave
 * the caller's variable as it was, so its content means nothing after the call. The IUnknown
 * methods and the IDispatch methods are still pure here, which keeps both classes abstract.
 */
#pragma once
// The video-window faces (IVideoWindow, IBasicVideo2) with every operation answering E_NOTIMPL,
// for objects that stand in for a renderer's window and answer only some of them. IUnknown and
// IDispatch stay with the object.
#include "platform/dshow/ControlInterfaces.h"

// An override in a deriving class must match the signature here exactly; marking it override too
// turns a mismatch into a compile error instead of a second method that callers through the
// interface never reach.
class TBasicVideoDefaults : public IBasicVideo2 {
 public:
  HRESULT get_AvgTimePerFrame(REFTIME*) override { return E_NOTIMPL; }
  HRESULT get_BitRate(LONG*) override { return E_NOTIMPL; }
  HRESULT get_BitErrorRate(LONG*) override { return E_NOTIMPL; }
  HRESULT get_VideoWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT get_VideoHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceLeft(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceLeft(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceWidth(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceTop(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceTop(LONG*) override { return E_NOTIMPL; }
  HRESULT put_SourceHeight(LONG) override { return E_NOTIMPL; }
  HRESULT get_SourceHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationLeft(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationLeft(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationWidth(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationTop(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationTop(LONG*) override { return E_NOTIMPL; }
  HRESULT put_DestinationHeight(LONG) override { return E_NOTIMPL; }
  HRESULT get_DestinationHeight(LONG*) override { return E_NOTIMPL; }
  // Refusing here does not touch the single-edge setters above: a class that supports a source
  // rectangle has to override both forms, since neither is built on the other.
  HRESULT SetSourcePosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetSourcePosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetDefaultSourcePosition() override { return E_NOTIMPL; }
  HRESULT SetDestinationPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetDestinationPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetDefaultDestinationPosition() override { return E_NOTIMPL; }
  HRESULT GetVideoSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetVideoPaletteEntries(LONG, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  // Callers usually ask first for the size, with a null image pointer, and then for the image.
  // Both calls fail here and the size is not written, so no buffer should be allocated from it.
  HRESULT GetCurrentImage(LONG*, LONG*) override { return E_NOTIMPL; }
  // This question is answered by the return code itself, S_OK for yes and S_FALSE for no.
  // E_NOTIMPL is neither, so a caller comparing with S_OK takes it as "not default".
  HRESULT IsUsingDefaultSource() override { return E_NOTIMPL; }
  HRESULT IsUsingDefaultDestination() override { return E_NOTIMPL; }
  HRESULT GetPreferredAspectRatio(LONG*, LONG*) override { return E_NOTIMPL; }
};

// An object deriving from this class and from the one above has two IUnknown bases. One set of
// IUnknown methods overrides both, but a cast to IUnknown must name the path it takes.
class TVideoWindowDefaults : public IVideoWindow {
 public:
  HRESULT put_Caption(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Caption(BSTR* s) override {
    // The caller owns a returned BSTR and may free it without looking at the result. Null makes
    // that harmless, as SysFreeString ignores it, where an untouched variable could hold a stray
    // pointer.
    if (s) *s = nullptr;
    return E_NOTIMPL;
  }
  HRESULT put_WindowStyle(LONG) override { return E_NOTIMPL; }
  HRESULT get_WindowStyle(LONG*) override { return E_NOTIMPL; }
  HRESULT put_WindowStyleEx(LONG) override { return E_NOTIMPL; }
  HRESULT get_WindowStyleEx(LONG*) override { return E_NOTIMPL; }
  HRESULT put_AutoShow(LONG) override { return E_NOTIMPL; }
  HRESULT get_AutoShow(LONG*) override { return E_NOTIMPL; }
  HRESULT put_WindowState(LONG) override { return E_NOTIMPL; }
  HRESULT get_WindowState(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BackgroundPalette(LONG) override { return E_NOTIMPL; }
  HRESULT get_BackgroundPalette(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Visible(LONG) override { return E_NOTIMPL; }
  HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Left(LONG) override { return E_NOTIMPL; }
  HRESULT get_Left(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Width(LONG) override { return E_NOTIMPL; }
  HRESULT get_Width(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Top(LONG) override { return E_NOTIMPL; }
  HRESULT get_Top(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Height(LONG) override { return E_NOTIMPL; }
  HRESULT get_Height(LONG*) override { return E_NOTIMPL; }
  // OAHWND is an integer wide enough for a window handle, so an override has to cast it back to
  // HWND before use.
  HRESULT put_Owner(OAHWND) override { return E_NOTIMPL; }
  HRESULT get_Owner(OAHWND*) override { return E_NOTIMPL; }
  HRESULT put_MessageDrain(OAHWND) override { return E_NOTIMPL; }
  HRESULT get_MessageDrain(OAHWND*) override { return E_NOTIMPL; }
  HRESULT get_BorderColor(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BorderColor(LONG) override { return E_NOTIMPL; }
  HRESULT get_FullScreenMode(LONG*) override { return E_NOTIMPL; }
  HRESULT put_FullScreenMode(LONG) override { return E_NOTIMPL; }
  HRESULT SetWindowForeground(LONG) override { return E_NOTIMPL; }
  HRESULT NotifyOwnerMessage(OAHWND, LONG, LONG_PTR, LONG_PTR) override { return E_NOTIMPL; }
  HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetMinIdealImageSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetMaxIdealImageSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetRestorePosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT HideCursor(LONG) override { return E_NOTIMPL; }
  HRESULT IsCursorHidden(LONG*) override { return E_NOTIMPL; }
};
