/*
 * Replaces the Flash control by a recording COM object that a test drives from the other side.
 * TFakeFlashRegistration registers the class factory and the ProgID; code that then creates the
 * control gets a TFakeFlash, which the test reaches through Last. Commands from the host end up in
 * Calls, Loads and plain fields, and the test writes fields such as ReadyState and TotalFrames for
 * the host to read back. DoVerb makes the window that GetWindow reports, and Advise stores the
 * sink that FireFlashCall needs.
 */
#pragma once
// A Flash player for tests: registered under the player's ProgID while a TFakeFlashRegistration
// lives, it records what it is told, plays and stops on command, shows a window inside its
// container and fires its events on request. A movie's frames and load state are set by the test.
#include <QString>
#include <QStringList>
#include <QWidget>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/vcl/WidgetWindow.h"
#include "platform/win32/registry/RegistryApi.h"
#include "sources/engines/flash/ShockwaveFlashTypes.h"

namespace fakeflash {

// The movie's window: it counts the presses that reach it.
class TMovieWindow : public QWidget {
 public:
  using QWidget::QWidget;
  int Presses = 0;

 protected:
  // The base handler is not called, so the press stays accepted and does not travel on to the
  // container.
  void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

// The object is its own connection point, so it has room for one sink at a time.
class TFakeFlash final
    : public TComObject<TBCUnknown, IShockwaveFlash, IOleObject, IOleWindow, IConnectionPointContainer, IConnectionPoint> {
 public:
  TFakeFlash() { Last = this; }
  ~TFakeFlash() override {
    delete FWindow;
    // A newer player may have taken Last over, and destroying an older one must not clear it.
    if (Last == this) Last = nullptr;
  }
  // The most recently created player (nil once it is gone).
  static inline TFakeFlash* Last = nullptr;
  // Every load fails while set.
  static inline bool FailLoads = false;

  // The commands in call order: loads, plays, stops, frame jumps and function calls. The other
  // setters leave just their last value in the fields below.
  QStringList Calls;
  // Every movie loaded, as "layer url".
  QStringList Loads;
  QString Url, Networking, ScriptAccess, FullScreen, WMode;
  bool LocalSecurityDisabled = false, Playing = false, Closed = false;
  // Nothing in this class moves ReadyState or TotalFrames. Quality stays -1 until the host sets
  // one.
  LONG ReadyState = 0, TotalFrames = 0, FrameNum = 0, Quality = -1;
  // The reply CallFunction gives; while it is empty the call fails.
  QString Answer;
  ComPtr<IShockwaveFlashEvents> Sink;
  // Null until the first DoVerb with a valid parent.
  TMovieWindow* FWindow = nullptr;

  // IDispatch
  HRESULT GetTypeInfoCount(UINT* c) override { return c ? (*c = 0, S_OK) : E_POINTER; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // IShockwaveFlash
  HRESULT get_ReadyState(LONG* v) override { return *v = ReadyState, S_OK; }
  HRESULT get_TotalFrames(LONG* v) override { return *v = TotalFrames, S_OK; }
  HRESULT get_FrameNum(LONG* v) override { return *v = FrameNum, S_OK; }
  // The frame is stored as given, without a check against TotalFrames.
  HRESULT put_FrameNum(LONG v) override {
    Calls << QStringLiteral("FrameNum=%1").arg(v);
    FrameNum = v;
    return S_OK;
  }
  HRESULT put_Quality(int v) override { return Quality = v, S_OK; }
  HRESULT put_BackgroundColor(LONG) override { return S_OK; }
  HRESULT put_WMode(BSTR v) override { return WMode = BstrToQString(v), S_OK; }
  HRESULT put_AllowScriptAccess(BSTR v) override { return ScriptAccess = BstrToQString(v), S_OK; }
  HRESULT put_AllowNetworking(BSTR v) override { return Networking = BstrToQString(v), S_OK; }
  HRESULT put_AllowFullScreen(BSTR v) override { return FullScreen = BstrToQString(v), S_OK; }
  HRESULT LoadMovie(int layer, BSTR url) override {
    // Fails before anything is recorded, so Url, Calls and Loads keep their state from before the
    // attempt.
    if (FailLoads) return E_FAIL;
    Url = BstrToQString(url);
    Calls << QStringLiteral("LoadMovie");
    // Layer 0 with the address a.swf becomes "0 a.swf".
    Loads << QStringLiteral("%1 %2").arg(layer).arg(Url);
    return S_OK;
  }
  HRESULT Play() override {
    Calls << QStringLiteral("Play");
    Playing = true;
    return S_OK;
  }
  HRESULT Stop() override {
    Calls << QStringLiteral("Stop");
    Playing = false;
    return S_OK;
  }
  HRESULT IsPlaying(VARIANT_BOOL* v) override { return *v = Playing ? VARIANT_TRUE : VARIANT_FALSE, S_OK; }
  HRESULT DisableLocalSecurity() override { return LocalSecurityDisabled = true, S_OK; }
  HRESULT CallFunction(BSTR request, BSTR* response) override {
    Calls << QStringLiteral("CallFunction ") + BstrToQString(request);
    // The request is already in Calls, even when it fails here. On success the caller owns the new
    // string and frees it.
    if (Answer.isEmpty()) return E_FAIL;
    *response = SysAllocString(Answer);
    return S_OK;
  }
  // IOleObject: the movie's window lies in the container's window.
  HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
  HRESULT GetClientSite(IOleClientSite** s) override { return *s = nullptr, E_NOTIMPL; }
  // Merely noted: the window stays until the player is destroyed.
  HRESULT Close(DWORD) override { return Closed = true, S_OK; }
  HRESULT DoVerb(LONG verb, const MSG*, IOleClientSite*, LONG, HWND parent, const RECT* r) override {
    QWidget* host = WindowWidget(parent);
    // Without a host widget no window is made and an existing one is left alone.
    if (!host) return E_FAIL;
    if (!FWindow) FWindow = new TMovieWindow(host);
    else if (FWindow->parentWidget() != host) FWindow->setParent(host);
    // The rectangle holds edges, not a size: left 10 and right 110 give a width of 100. A null
    // rectangle keeps the present geometry.
    if (r) FWindow->setGeometry(r->left, r->top, r->right - r->left, r->bottom - r->top);
    // Verbs other than hide show the window. This must follow setParent, which hides a widget in
    // Qt.
    FWindow->setVisible(verb != OLEIVERB_HIDE);
    return S_OK;
  }
  // IOleWindow
  HRESULT GetWindow(HWND* w) override {
    if (!FWindow) return E_FAIL;
    *w = WidgetWindow(FWindow);
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IConnectionPointContainer and its one point
  HRESULT FindConnectionPoint(REFIID events, IConnectionPoint** point) override {
    if (events != IShockwaveFlashEvents::iid) return CONNECT_E_NOCONNECTION;
    return GetInterface(static_cast<IConnectionPoint*>(this), reinterpret_cast<void**>(point));
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    // The previous sink is released before the query, so a second Advise replaces the first.
    if (FAILED(sink->QueryInterface(IID_PPV_ARGS(Sink.ReleaseAndGetAddressOf())))) return CONNECT_E_CANNOTCONNECT;
    *cookie = 1;
    return S_OK;
  }
  // The cookie is ignored, as there is just one sink to drop.
  HRESULT Unadvise(DWORD) override {
    Sink.Reset();
    return S_OK;
  }

  // Calls the sink directly, so its handler has run by the time this returns. The string belongs
  // to this method, and a sink that wants it for longer must copy it.
  void FireFlashCall(const QString& request) {
    if (!Sink) return;
    BSTR b = SysAllocString(request);
    Sink->FlashCall(b);
    SysFreeString(b);
  }
};

inline HRESULT CreateFakeFlash(IUnknown* outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return CreateComObject<TFakeFlash>(riid, ppv);
}

// The fake answers the Flash ProgID while this lives.
class TFakeFlashRegistration {
 public:
  TFakeFlashRegistration() {
    FCookie = RegisterClassFactory(CLSID_ShockwaveFlash, &CreateFakeFlash);
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("ShockwaveFlash.ShockwaveFlash\\CLSID"), 0, QString(), 0,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      const std::u16string clsid = GuidToString(CLSID_ShockwaveFlash).toStdU16String();
      // The size is in bytes and includes the terminating null: a text of 38 characters takes 78
      // bytes.
      RegSetValueEx(key, QString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                    DWORD((clsid.size() + 1) * sizeof(char16_t)));
      RegCloseKey(key);
    }
  }
  ~TFakeFlashRegistration() {
    RevokeClassFactory(FCookie);
    // The subkey goes first, because RegDeleteKey on Windows refuses a key that still has subkeys.
    RegDeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("ShockwaveFlash.ShockwaveFlash\\CLSID"));
    RegDeleteKey(HKEY_CLASSES_ROOT, QStringLiteral("ShockwaveFlash.ShockwaveFlash"));
    // The flag is static and would otherwise make loads fail in the next test.
    TFakeFlash::FailLoads = false;
  }

 private:
  DWORD FCookie = 0;
};

}  // namespace fakeflash
