/*
 * Creates the Flash control in the constructor and gives it a site object that also receives its
 * events. The property and playback wrappers pass their result to check(), which turns a failure
 * into an exception. Moving, resizing, showing or hiding the widget ends in Resize(), which places
 * the control and then makes sure the event filter sits on the window it draws into. Mouse events
 * of that window become a TFlashMessage for WindowProc, and eventFilter() withholds those that
 * come back undelivered. The sink keeps a plain pointer to the widget, so the destructor has to
 * cut it.
 */
#include "sources/engines/flash/ShockwaveFlash.h"

#include <QEvent>
#include <QMouseEvent>
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/ProgId.h"
#include "platform/vcl/WidgetWindow.h"
#include "platform/win32/messages/WindowMessages.h"

// The cast to quint32 prints the code as eight unsigned hex digits: E_FAIL from LoadMovie reads
// "LoadMovie: OLE error 80004005".
EOleException::EOleException(const QString& call, HRESULT code)
    : Exception(QStringLiteral("%1: OLE error %2").arg(call).arg(quint32(code), 8, 16, QLatin1Char('0'))), FCode(code) {}

// The control's site in this widget and the sink of its events.
class TFlashEventSink final : public TComObject<TBCUnknown, IOleClientSite, IShockwaveFlashEvents> {
 public:
  explicit TFlashEventSink(TShockwaveFlash* owner) : FOwner(owner) {}
  // The sink is reference counted and can outlive the widget while the control still holds it.
  // With a null owner, late events do nothing.
  void Detach() { FOwner = nullptr; }

  HRESULT SaveObject() override { return E_NOTIMPL; }
  HRESULT GetContainer(IUnknown** container) override {
    // The out pointer is cleared even though the call fails, so the control does not read an old
    // value.
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

  // An event without a handler still answers S_OK, so the control does not take silence for an
  // error.
  HRESULT FSCommand(BSTR command, BSTR args) override {
    if (FOwner && FOwner->OnFSCommand) FOwner->OnFSCommand(FOwner, BstrToQString(command), BstrToQString(args));
    return S_OK;
  }
  HRESULT FlashCall(BSTR request) override {
    if (FOwner && FOwner->OnFlashCall) FOwner->OnFlashCall(FOwner, BstrToQString(request));
    return S_OK;
  }

 private:
  TShockwaveFlash* FOwner;
};

namespace {

// A BSTR for one call.
struct TCallString {
  BSTR Value;
  explicit TCallString(const QString& text) : Value(SysAllocString(text)) {}
  // Runs also when check() throws out of a setter, so a failed call does not leak the string.
  // Copying is deleted because two owners would free it twice.
  ~TCallString() { SysFreeString(Value); }
  TCallString(const TCallString&) = delete;
  TCallString& operator=(const TCallString&) = delete;
};

}  // namespace

// The checks that can throw come before the event hookup. The destructor does not run for a
// half-built object, so after a throw only the ComPtr members let go of what was created.
TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent), WindowProc(&TShockwaveFlash::DefaultWindowProc) {
  CLSID clsid{};
  check("CLSIDFromProgID", CLSIDFromProgID(QString::fromUtf16(ShockwaveFlashProgID), &clsid));
  check("CoCreateInstance", CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(FIntf.ReleaseAndGetAddressOf())));
  check("IOleObject", FIntf.As(FOleObject));
  FSite = ComPtr<TFlashEventSink>(new TFlashEventSink(this));
  check("SetClientSite", FOleObject->SetClientSite(FSite.Get()));
  // A control without events still plays; its calls out are simply never heard.
  ComPtr<IConnectionPointContainer> points;
  // If Advise fails, FEvents is dropped, because the destructor takes a set FEvents to mean that
  // FCookie is valid for Unadvise.
  if (SUCCEEDED(FIntf.As(points)) && SUCCEEDED(points->FindConnectionPoint(IShockwaveFlashEvents::iid, FEvents.ReleaseAndGetAddressOf())))
    if (FAILED(FEvents->Advise(static_cast<IShockwaveFlashEvents*>(FSite.Get()), &FCookie))) FEvents.Reset();
  Resize();
}

// Looks up the ProgID without creating anything, so the constructor can still throw after this has
// returned true.
bool TShockwaveFlash::Installed() {
  CLSID clsid{};
  return SUCCEEDED(CLSIDFromProgID(QString::fromUtf16(ShockwaveFlashProgID), &clsid));
}

// Events are ended before Close(), so closing does not call back into the handlers. The site is
// taken away after that, and Detach() covers a control that keeps its reference.
TShockwaveFlash::~TShockwaveFlash() {
  if (FWatched) FWatched->removeEventFilter(this);
  if (FEvents) FEvents->Unadvise(FCookie);
  if (FOleObject) {
    FOleObject->Close(OLECLOSE_NOSAVE);
    FOleObject->SetClientSite(nullptr);
  }
  if (FSite) FSite->Detach();
}

// Tests with FAILED, so success codes other than S_OK, such as S_FALSE, do not throw.
void TShockwaveFlash::check(const char* call, HRESULT hr) const {
  if (FAILED(hr)) throw EOleException(QString::fromLatin1(call), hr);
}

void TShockwaveFlash::SetAllowFullScreen(const QString& value) {
  TCallString s(value);
  check("AllowFullScreen", FIntf->put_AllowFullScreen(s.Value));
}
void TShockwaveFlash::SetAllowNetworking(const QString& value) {
  TCallString s(value);
  check("AllowNetworking", FIntf->put_AllowNetworking(s.Value));
}
void TShockwaveFlash::SetAllowScriptAccess(const QString& value) {
  TCallString s(value);
  check("AllowScriptAccess", FIntf->put_AllowScriptAccess(s.Value));
}
void TShockwaveFlash::SetBackgroundColor(int colour) { check("BackgroundColor", FIntf->put_BackgroundColor(colour)); }
void TShockwaveFlash::SetWMode(const QString& mode) {
  TCallString s(mode);
  check("WMode", FIntf->put_WMode(s.Value));
}
int TShockwaveFlash::FrameNum() {
  LONG v = 0;
  check("FrameNum", FIntf->get_FrameNum(&v));
  return v;
}
void TShockwaveFlash::SetFrameNum(int frame) { check("FrameNum", FIntf->put_FrameNum(frame)); }
int TShockwaveFlash::TotalFrames() {
  LONG v = 0;
  check("TotalFrames", FIntf->get_TotalFrames(&v));
  return v;
}
void TShockwaveFlash::SetQuality(int quality) { check("Quality", FIntf->put_Quality(quality)); }
int TShockwaveFlash::ReadyState() {
  LONG v = 0;
  check("ReadyState", FIntf->get_ReadyState(&v));
  return v;
}
void TShockwaveFlash::LoadMovie(int layer, const QString& url) {
  TCallString s(url);
  check("LoadMovie", FIntf->LoadMovie(layer, s.Value));
}
void TShockwaveFlash::Play() { check("Play", FIntf->Play()); }
void TShockwaveFlash::Stop() { check("Stop", FIntf->Stop()); }
bool TShockwaveFlash::IsPlaying() {
  VARIANT_BOOL v = VARIANT_FALSE;
  check("IsPlaying", FIntf->IsPlaying(&v));
  // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE.
  return v != VARIANT_FALSE;
}
void TShockwaveFlash::DisableLocalSecurity() { check("DisableLocalSecurity", FIntf->DisableLocalSecurity()); }
QString TShockwaveFlash::CallFunction(const QString& request) {
  TCallString s(request);
  BSTR answer = nullptr;
  // The control allocates the answer and the caller frees it, after the text has been copied. A
  // failed call throws before the answer is looked at.
  check("CallFunction", FIntf->CallFunction(s.Value, &answer));
  const QString text = BstrToQString(answer);
  SysFreeString(answer);
  return text;
}

// The window is asked for anew at each call. GetWindow may fail or give a handle no widget stands
// for, and then this widget is the answer. The const_cast is there because callers install filters
// on the result.
QWidget* TShockwaveFlash::ControlWindow() const {
  ComPtr<IOleWindow> window;
  HWND hwnd = 0;
  if (FIntf && SUCCEEDED(FIntf.As(window)) && SUCCEEDED(window->GetWindow(&hwnd)))
    if (QWidget* w = WindowWidget(hwnd)) return w;
  return const_cast<TShockwaveFlash*>(this);
}

void TShockwaveFlash::Resize() {
  if (!FOleObject) return;
  const QRect r = geometry();
  // RECT excludes its right and bottom edges while QRect::right() is left + width - 1. A 400 by
  // 300 widget at 0,0 therefore gives 0,0,400,300, not 399 and 299.
  const RECT bounds{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  QWidget* parent = parentWidget();
  // isHidden() tells the widget's own state, not that of its parents, so a widget shown inside a
  // parent that is not yet visible gets the show verb.
  FOleObject->DoVerb(isHidden() ? OLEIVERB_HIDE : OLEIVERB_SHOW, nullptr, FSite.Get(), 0,
                     parent ? WidgetWindow(parent) : HWND(0), &bounds);
  watchControlWindow();
}

// Runs after each verb, since the control may have a different window by then. One window at a
// time carries the filter; otherwise a press would be reported twice.
void TShockwaveFlash::watchControlWindow() {
  QWidget* w = ControlWindow();
  if (w == FWatched) return;
  if (FWatched) FWatched->removeEventFilter(this);
  FWatched = w;
  FWatched->installEventFilter(this);
}

void TShockwaveFlash::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Resize();
}
void TShockwaveFlash::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Resize();
}
void TShockwaveFlash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Resize();
}
void TShockwaveFlash::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  Resize();
}

bool TShockwaveFlash::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FWatched) return QWidget::eventFilter(watched, event);
  // The press already showed the container's menu: the control's own menu stays away.
  if (event->type() == QEvent::ContextMenu) return std::exchange(FContextMenuSwallowed, false);
  UINT msg = 0;
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick)
    return QWidget::eventFilter(watched, event);
  auto* e = static_cast<QMouseEvent*>(event);
  const Qt::MouseButton b = e->button();
  switch (type) {
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
      // A button that is neither left nor right counts as the middle one, here and for release and
      // double click.
      msg = b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
      break;
    case QEvent::MouseButtonRelease:
      msg = b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP : WM_MBUTTONUP;
      break;
    default: msg = b == Qt::LeftButton ? WM_LBUTTONDBLCLK : b == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
  }
  const QPoint p = e->position().toPoint();
  // x goes into the low word and y into the high one: 12,34 becomes 0x0022000C. A negative
  // coordinate wraps, so -1 is 0xFFFF and has to be read back as a signed word.
  TFlashMessage message{msg, 0, MAKELPARAM(WORD(p.x()), WORD(p.y()))};
  if (WindowProc) WindowProc(message);
  else DefaultWindowProc(message);
  // Remembers that a right press was kept from the control, so that the ContextMenu event
  // following it is swallowed too. That event clears the flag, so one press suppresses one menu.
  if (msg == WM_RBUTTONDOWN) FContextMenuSwallowed = !message.Delivered;
  // True stops Qt from passing the event on to the window. A procedure put in front that does not
  // reach DefaultWindowProc therefore keeps the press from the movie.
  return !message.Delivered;
}
