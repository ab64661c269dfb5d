/*
 * Takes samples from the input pin and sends each down one route: to a presenter behind
 * FPresenterLink, to one of two renderless sessions, or as raw bytes to the renderer's own window
 * widget. Format, rectangles, window state and last frame are shared between threads under
 * FStateLock. Setters change them under the lock, release it and call SyncWindow, which takes a
 * copy and applies it to the widget on the GUI thread. Pause, run, stop and flush calls are passed
 * to the presenter side as well as to the base class. A full picture is made only when LastFrame
 * or GetCurrentImage asks for one.
 */
#include "platform/dshow/renderers/VideoRenderer.h"

#include <QApplication>
#include <QThread>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>
#include "platform/com/Bstr.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/renderers/EVRMixer.h"
#include "platform/dshow/renderers/FrameLendingAllocator.h"
#include "platform/dshow/renderers/VideoWindowWidget.h"
#include "platform/gfx/Dxva2.h"

namespace {

// One resolver for the whole process. It is read when a window is updated, so one set later takes
// effect at the next SyncWindow, not at once.
std::atomic<TVideoOwnerResolver> gOwnerResolver{nullptr};

QApplication* guiApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Also false when there is no QApplication, so callers treat a process without a GUI like a
// foreign thread.
bool onGuiThread() {
  QApplication* app = guiApplication();
  return app && QThread::currentThread() == app->thread();
}

enum RectPart { kLeft, kTop, kWidth, kHeight };

// Any part other than the first three counts as the height.
LONG partOf(const QRect& r, int part) {
  switch (part) {
    case kLeft: return r.left();
    case kTop: return r.top();
    case kWidth: return r.width();
    default: return r.height();
  }
}

// Moving an edge keeps the size, and setting a size keeps the top left corner. With (10, 20, 100 x
// 50), kLeft 30 gives (30, 20, 100 x 50) and kWidth 80 gives (10, 20, 80 x 50).
QRect withPart(QRect r, int part, LONG v) {
  switch (part) {
    case kLeft: r.moveLeft(v); break;
    case kTop: r.moveTop(v); break;
    case kWidth: r.setWidth(v); break;
    default: r.setHeight(v); break;
  }
  return r;
}

// The pointers are checked together first, so a failed call writes none of them.
HRESULT getRect(const QRect& r, LONG* l, LONG* t, LONG* w, LONG* h) {
  if (!l || !t || !w || !h) return E_POINTER;
  *l = r.left();
  *t = r.top();
  *w = r.width();
  *h = r.height();
  return S_OK;
}

template <class T>
HRESULT getValue(T* out, T v) {
  if (!out) return E_POINTER;
  *out = v;
  return S_OK;
}

}  // namespace

void SetVideoOwnerResolver(TVideoOwnerResolver resolver) { gOwnerResolver = resolver; }

// The link's callbacks capture this. The completion callback names the base class method outright:
// the override in this class would hand the end of stream back to the link and the graph would
// never hear of it.
TVideoRenderer::TVideoRenderer(IUnknown* outer, REFCLSID clsid)
    : TBCBaseVideoRenderer(clsid, "Video Renderer", outer, nullptr),
      FPresenterLink(static_cast<IBaseFilter*>(this),
                     {[this](LONG code, LONG_PTR p1, LONG_PTR p2) { NotifyEvent(code, p1, p2); },
                      [this] { TBCBaseVideoRenderer::NotifyEndOfStream(); }}) {
  if (IsEVR()) FEVRMixer = MakeComObject<IMFTransform, TEVRMixer>(FMixer);
}

TVideoRenderer::~TVideoRenderer() {
  // The link goes first, as its callbacks still use this object.
  FPresenterLink.Shutdown();
  if (FWidget) {
    // A widget may be destroyed only on the GUI thread; from any other thread the deletion is left
    // to that thread's event loop.
    if (onGuiThread()) delete FWidget.data();
    else FWidget->deleteLater();
  }
}

// Which interfaces are offered depends on the class the renderer was created as and on its mode,
// so an answer can change once the mode is set. Whatever is not picked out here goes to the base
// class.
HRESULT TVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Renderless there is no window and no size of the renderer's own: the presenter answers them.
  const bool windowFacade = riid == IBasicVideo::iid || riid == IBasicVideo2::iid || riid == IVideoWindow::iid ||
                            riid == IDispatch::iid;
  if (windowFacade && (IsRenderless() || IsEVR())) {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // IBasicVideo2 and IVideoWindow both derive from IDispatch; the cast settles which of the two
  // answers for it.
  if (riid == IBasicVideo::iid || riid == IBasicVideo2::iid || riid == IDispatch::iid)
    return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
  if (riid == IVideoWindow::iid) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (IsVMR7()) {
    if (riid == IVMRMixerBitmap::iid) return GetInterface(static_cast<IVMRMixerBitmap*>(this), ppv);
    if (riid == IVMRFilterConfig::iid) return GetInterface(static_cast<IVMRFilterConfig*>(this), ppv);
    if (riid == IVMRSurfaceAllocatorNotify::iid && IsRenderless())
      return GetInterface(static_cast<IVMRSurfaceAllocatorNotify*>(&FRenderless7), ppv);
    // The control belongs to the presenter, so the question is passed to it and its answer
    // returned.
    if (riid == IVMRWindowlessControl::iid && IsRenderless()) return FRenderless7.QueryPresenter(riid, ppv);
  }
  if (IsVMR9()) {
    if (riid == IVMRSurfaceAllocatorNotify9::iid && IsRenderless())
      return GetInterface(static_cast<IVMRSurfaceAllocatorNotify9*>(&FRenderless), ppv);
    if (riid == IVMRWindowlessControl9::iid && IsRenderless()) return FRenderless.QueryPresenter(riid, ppv);
    if (riid == IVMRMixerBitmap9::iid) return GetInterface(static_cast<IVMRMixerBitmap9*>(this), ppv);
    if (riid == IVMRFilterConfig9::iid) return GetInterface(static_cast<IVMRFilterConfig9*>(this), ppv);
    if (riid == IVMRMixerControl9::iid) return GetInterface(static_cast<IVMRMixerControl9*>(this), ppv);
  }
  if (IsEVR() && riid == IMFGetService::iid) return GetInterface(static_cast<IMFGetService*>(this), ppv);
  if (IsEVR() && riid == IMFVideoRenderer::iid) return GetInterface(static_cast<IMFVideoRenderer*>(this), ppv);
  return TBCBaseVideoRenderer::NonDelegatingQueryInterface(riid, ppv);
}

// The checks go in order of weight: a setting of 1, or no QApplication, rules out a window
// whatever else is set; then 0 asks for one; only without either does the Qt platform name decide.
bool TVideoRenderer::IsOffscreen() {
  const QString setting = qEnvironmentVariable("ZUV_VIDEO_OFFSCREEN");
  if (setting == QLatin1String("1") || !guiApplication()) return true;
  // 0 asks for the window even on the offscreen platform (to test what it paints).
  if (setting == QLatin1String("0")) return false;
  return qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
}

// Uses the same parser as SetMediaType, so a type accepted here is one that can be set.
HRESULT TVideoRenderer::CheckMediaType(const AM_MEDIA_TYPE* pmt) {
  if (!pmt) return E_POINTER;
  return TVideoFrameFormat::FromMediaType(pmt, nullptr) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TVideoRenderer::SetMediaType(const AM_MEDIA_TYPE* pmt) {
  TVideoFrameFormat fmt;
  if (!TVideoFrameFormat::FromMediaType(pmt, &fmt)) return VFW_E_TYPE_NOT_ACCEPTED;
  bool resized;
  {
    QMutexLocker l(&FStateLock);
    // Must be worked out before FFormat is overwritten, since it compares with the old size.
    // HaveVideo keeps the first type of a connection from counting as a change.
    resized = HaveVideo() && (fmt.width != FFormat.width || fmt.height != FFormat.height);
    FFormat = fmt;
    // A source rectangle chosen for the old size could lie outside the new frame, so the default
    // comes back.
    if (resized) FSource = QRect();
  }
  if (IsEVR()) FPresenterLink.SetInputType(pmt);
  // A type changed on the live connection is reported by the upstream filter that changed it.
  if (resized && !InputPin()->InLiveReconnect())
    NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR(MAKELONG(WORD(fmt.width), WORD(fmt.height))), 0);
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::CompleteConnect(IPin* pReceivePin) {
  HRESULT hr = TBCBaseVideoRenderer::CompleteConnect(pReceivePin);
  // Only the route that draws in the renderer's own window needs a widget. EnsureWindow makes none
  // off the GUI thread; put_Owner tries again later.
  if (SUCCEEDED(hr) && !IsRenderless() && !HasPresenter()) EnsureWindow();
  return hr;
}

namespace {

// The NV12 rows of a decoder surface a sample carries, packed as the format's stride says.
bool readSurfaceSample(IMediaSample* sample, const TVideoFrameFormat& fmt, std::vector<BYTE>& out) {
  ComPtr<IMFGetService> service;
  ComPtr<IDirect3DSurface9> surface;
  // Used when a sample has no plain memory pointer. Only NV12 with a positive stride is handled,
  // because the copy below depends on that layout: a full plane of Y rows, then half as many rows
  // of interleaved UV.
  if (fmt.subtype != MEDIASUBTYPE_NV12 || fmt.stride <= 0 || fmt.height <= 0 ||
      FAILED(sample->QueryInterface(IMFGetService::iid, reinterpret_cast<void**>(service.ReleaseAndGetAddressOf()))) ||
      FAILED(service->GetService(MR_BUFFER_SERVICE, IDirect3DSurface9::iid,
                                 reinterpret_cast<void**>(surface.ReleaseAndGetAddressOf()))))
    return false;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0))) return false;
  const std::size_t stride = std::size_t(fmt.stride), rows = std::size_t(fmt.height);
  const std::size_t pitch = std::size_t(locked.Pitch), surfaceRows = desc.Height;
  // One and a half bytes per pixel of stride: 1920 x 1080 takes 1920 * 1080 * 3 / 2 = 3110400
  // bytes. Rows the surface does not have stay zero.
  out.assign(stride * rows * 3 / 2, 0);
  const auto* bits = static_cast<const BYTE*>(locked.pBits);
  // The driver's pitch may be wider or narrower than the stride; the smaller of the two stays
  // inside both buffers.
  const std::size_t row = std::min(stride, pitch);
  for (std::size_t y = 0; y < rows && y < surfaceRows; ++y) std::memcpy(&out[y * stride], bits + y * pitch, row);
  // The UV plane starts after all rows of the surface, not of the picture. With 1080 picture rows
  // on a 1088-row surface it is read from row 1088 and written at row 1080.
  for (std::size_t y = 0; y < rows / 2 && y < surfaceRows / 2; ++y)
    std::memcpy(&out[(rows + y) * stride], bits + (surfaceRows + y) * pitch, row);
  surface->UnlockRect();
  return true;
}

}  // namespace

// Finds the sample's bytes, applies the picture adjustments, then follows the one route that fits
// the mode. Only the last route, the renderer's own window, stores the frame for ResolveLastFrame.
HRESULT TVideoRenderer::DoRenderSample(IMediaSample* pMediaSample) {
  TVideoFrameFormat fmt;
  {
    QMutexLocker l(&FStateLock);
    // A copy, so that a type change during the call cannot alter the format halfway through this
    // frame.
    fmt = FFormat;
  }
  BYTE* data = nullptr;
  LONG length = 0;
  std::vector<BYTE> surfaceBytes;
  if (SUCCEEDED(pMediaSample->GetPointer(&data)) && data) {
    length = pMediaSample->GetActualDataLength();
  } else if (readSurfaceSample(pMediaSample, fmt, surfaceBytes)) {
    data = surfaceBytes.data();
    length = LONG(surfaceBytes.size());
  } else {
    // Neither memory nor a readable surface: the sample is dropped without an error, and streaming
    // goes on.
    return S_OK;
  }
  // The sample's own bytes may be lent onwards; adjusted ones are a copy.
  bool ownBytes = surfaceBytes.empty();
  {
    TProcAmpValues amp;
    {
      // The values are copied under their own lock, so changing them never waits for a frame to be
      // adjusted.
      std::lock_guard<std::mutex> l(FProcAmpLock);
      amp = FProcAmp;
    }
    if (length > 0 && ApplyProcAmp(amp, fmt, data, std::size_t(length), FProcAmpFrame)) {
      data = FProcAmpFrame.data();
      ownBytes = false;
    }
  }
  // The streaming thread only keeps the bytes (once, for the window, the frame log and the last
  // frame alike): the window converts them at the size it shows them, on its own thread, and a
  // picture at the frame's size is made only when one is asked for.
  const size_t bytes = length > 0 ? size_t(length) : 0;
  std::shared_ptr<TRawVideoFrame> raw;
  REFERENCE_TIME start = 0, stop = 0;
  pMediaSample->GetTime(&start, &stop);
  const auto* pin = static_cast<TBCBasePin*>(GetPin(0));
  // Sample times count from the start of the segment; adding the pin's start time gives the
  // position in the media. A start of 400000 in a segment begun at 10000000 gives 10400000, or
  // 1.04 seconds.
  const REFERENCE_TIME mediaTime = start + (pin ? pin->CurrentStartTime() : 0);
  if (HasPresenter()) {
    // The exchange clears the mark whether it matches or not, so it can hold back only the first
    // sample after the preroll.
    if (FPrerolled.exchange(nullptr) == pMediaSample) return S_OK;
    // The presenter shows the frame later, at its time: the frame log holds what the mixer got.
    if (FFrameTap.Active())
      FFrameTap.Frame(std::make_shared<TRawVideoFrame>(TRawVideoFrame{fmt, {data, data + bytes}}), mediaTime);
    return bytes >= fmt.FrameBytes() ? FPresenterLink.Render(data, bytes, start, stop) : S_OK;
  }
  if (IsRenderless() && IsVMR7()) {
    // The renderless routes get the byte count as it is, without the length check the other routes
    // make here.
    FRenderless7.Render(fmt, data, bytes, start, stop);
    if (FFrameTap.Active()) FFrameTap.Picture(FRenderless7.PresentedPicture(), mediaTime);
    return S_OK;
  }
  if (IsRenderless()) {
    FRenderless.Render(fmt, data, bytes, start, stop);
    // The frame log holds what the presenter composed and showed.
    if (FFrameTap.Active()) FFrameTap.Picture(FRenderless.PresentedPicture(), mediaTime);
    return S_OK;
  }
  // A sample of the renderer's own allocator is kept as it came; any other is copied.
  auto* lending = dynamic_cast<TFrameLendingAllocator*>(static_cast<TBCBaseInputPin*>(GetPin(0))->Allocator());
  // Adjusted or surface bytes do not lie in the sample's memory, so lending the sample would show
  // the wrong picture.
  if (lending && ownBytes) raw = lending->Lend(pMediaSample, fmt);
  if (!raw) {
    // The pool's buffer keeps its capacity between turns, so the copy seldom needs new memory once
    // the sizes have settled.
    raw = FFramePool.Take();
    raw->format = fmt;
    raw->bytes.assign(data, data + bytes);
  }
  // The frame log is given the frame before the length check, so it also sees frames too short to
  // be shown.
  FFrameTap.Frame(raw, mediaTime);
  if (bytes < fmt.FrameBytes()) return S_OK;  // a frame shorter than its format says is skipped
  QPointer<TVideoWindowWidget> widget;
  {
    QMutexLocker l(&FStateLock);
    FLastRaw = raw;
    // Emptying both pictures is what tells ResolveLastFrame that they belong to an older frame and
    // must be made anew.
    FLastVideo = QImage();
    FLastFrame = QImage();
    widget = FWidget;
  }
  // Called after the lock is released, with a guarded pointer that turns null if the widget has
  // been destroyed.
  if (widget) widget->SetRawFrame(std::move(raw), FMixer);
  return S_OK;
}

// Makes the last picture from the last raw frame, once per frame. The slow work, conversion and
// mixing, runs without the lock so that the streaming thread can go on storing frames; the result
// is kept only if the frame is still the last one.
void TVideoRenderer::ResolveLastFrame() {
  std::shared_ptr<const TRawVideoFrame> raw;
  QImage video;
  {
    QMutexLocker l(&FStateLock);
    if (!FLastFrame.isNull() || !FLastRaw) return;
    // Holding this reference also keeps the buffer from being written again meanwhile, so an equal
    // pointer below really means the same frame.
    raw = FLastRaw;
    video = FLastVideo;
  }
  if (video.isNull()) video = ConvertVideoFrame(raw->format, raw->bytes.data(), raw->bytes.size());
  if (video.isNull()) return;
  const QImage shown = FMixer->Compose(video);
  QMutexLocker l(&FStateLock);
  if (FLastRaw != raw) return;  // a newer frame came meanwhile
  // The picture is kept both before and after mixing. If only the mixed one is missing, the next
  // call composes again without converting.
  FLastVideo = video;
  FLastFrame = shown;
}

IMemAllocator* TVideoRenderer::CreateInputAllocator() { return TFrameLendingAllocator::CreateInstance(); }

void TVideoRenderer::OnReceiveFirstSample(IMediaSample* pMediaSample) {
  // A paused graph shows its first frame. A presenter is given it once: rendered again on
  // running, the same sample does not go to the mixer a second time; one the full mixer did not
  // take goes to it then.
  const HRESULT hr = DoRenderSample(pMediaSample);
  // Marked after the call, since DoRenderSample itself clears the mark. A result other than S_OK
  // leaves it empty, so the sample is offered again on running.
  if (HasPresenter() && hr == S_OK) FPrerolled = pMediaSample;
}

HRESULT TVideoRenderer::Pause() {
  FFrameTap.NoteSource(GetFilterGraph());
  if (IsEVR()) FPresenterLink.Pause();
  HRESULT hr = TBCBaseVideoRenderer::Pause();
  bool show;
  {
    QMutexLocker l(&FStateLock);
    // Only a hidden window is shown, and only with AutoShow on, so a visible window keeps the
    // value its owner put.
    show = FWindow.autoShow && FWidget && !FWindow.visible;
    // -1 is the Automation value for true, which get_Visible then returns.
    if (show) FWindow.visible = -1;
  }
  if (show) SyncWindow();
  return hr;
}

HRESULT TVideoRenderer::Run(REFERENCE_TIME StartTime) {
  // Presenting starts before the base class runs, so that the session is ready for the first
  // sample it lets through.
  if (IsRenderless()) IsVMR7() ? FRenderless7.StartPresenting() : FRenderless.StartPresenting();
  // From stopped this passes through Pause, which shows the window.
  HRESULT hr = TBCBaseVideoRenderer::Run(StartTime);
  // The link is started only when the base class has gone to running, with the same start time and
  // the filter's clock.
  if (SUCCEEDED(hr) && IsEVR()) FPresenterLink.Run(StartTime, FClock);
  return hr;
}

HRESULT TVideoRenderer::Stop() {
  if (IsRenderless()) IsVMR7() ? FRenderless7.StopPresenting() : FRenderless.StopPresenting();
  if (IsEVR()) FPresenterLink.Stop();
  // Allocators hand out the same sample objects again. A mark left from before could match a new
  // frame by address and make DoRenderSample skip it.
  FPrerolled = nullptr;
  FFrameTap.End();
  return TBCBaseVideoRenderer::Stop();
}

HRESULT TVideoRenderer::EndOfStream() {
  FFrameTap.End();
  return TBCBaseVideoRenderer::EndOfStream();
}

// With a presenter the end of stream only starts its way here. The link reports back through the
// callback set in the constructor, and the base class then tells the graph.
HRESULT TVideoRenderer::NotifyEndOfStream() {
  // The presenter says when its last picture is through (its completion event).
  if (HasPresenter()) {
    FPresenterLink.EndOfStream();
    return S_OK;
  }
  return TBCBaseVideoRenderer::NotifyEndOfStream();
}

void TVideoRenderer::FlushComing() {
  if (IsEVR()) FPresenterLink.Interrupt();
}

HRESULT TVideoRenderer::BeginFlush() {
  // Flushed samples come back with new content, so the mark must not outlive them.
  FPrerolled = nullptr;
  if (IsEVR()) FPresenterLink.BeginFlush();
  return TBCBaseVideoRenderer::BeginFlush();
}

HRESULT TVideoRenderer::EndFlush() {
  if (IsEVR()) FPresenterLink.EndFlush();
  return TBCBaseVideoRenderer::EndFlush();
}

HRESULT TVideoRenderer::ShouldDrawSampleNow(IMediaSample* sample, REFERENCE_TIME* start, REFERENCE_TIME* end) {
  // A presenter times its pictures itself: frames go to the mixer as they come.
  if (HasPresenter()) return S_OK;
  return TBCBaseVideoRenderer::ShouldDrawSampleNow(sample, start, end);
}

HRESULT TVideoRenderer::BreakConnect() {
  // Both sessions are ended whatever the mode is, before the base class breaks the connection.
  FRenderless.Terminate();
  FRenderless7.Terminate();
  return TBCBaseVideoRenderer::BreakConnect();
}

QImage TVideoRenderer::LastFrame() {
  ResolveLastFrame();
  QMutexLocker l(&FStateLock);
  // A deep copy, so the caller's picture shares no pixels with the stored one. It is null while no
  // frame could be resolved.
  return FLastFrame.copy();
}

QWidget* TVideoRenderer::Window() {
  QMutexLocker l(&FStateLock);
  return FWidget.data();
}

// Makes the widget at most once, as the test and the creation happen under one lock. Off the GUI
// thread, or offscreen, it does nothing and reports nothing.
void TVideoRenderer::EnsureWindow() {
  if (IsOffscreen() || !onGuiThread()) return;
  {
    QMutexLocker l(&FStateLock);
    if (FWidget) return;
    FWidget = new TVideoWindowWidget();
  }
  SyncWindow();
}

// Copies the state under the lock, then updates the widget without it. The lock must be released
// by the caller's own scope first, since it is taken here again.
void TVideoRenderer::SyncWindow() {
  QPointer<TVideoWindowWidget> widget;
  WindowState state;
  QRect source, destination;
  int ax, ay;
  {
    QMutexLocker l(&FStateLock);
    widget = FWidget;
    state = FWindow;
    source = FSource;
    destination = FDestination;
    ax = FFormat.aspectX;
    ay = FFormat.aspectY;
  }
  if (!widget) return;
  widget->SetGeometryRects(source, destination, ax, ay);
  auto apply = [widget, state] {
    // The update may run later from the event loop, when the widget may already be gone.
    if (!widget) return;
    TVideoOwnerResolver resolve = gOwnerResolver.load();
    QWidget* parent = state.owner && resolve ? resolve(state.owner) : nullptr;
    // Qt hides a widget and moves it when its parent changes. That is why the geometry and
    // visibility are set after this, and why an unchanged parent is left alone.
    if (widget->parentWidget() != parent) widget->setParent(parent);
    widget->setWindowTitle(state.caption);
    widget->setGeometry(state.position);
    widget->setCursor(state.cursorHidden ? Qt::BlankCursor : Qt::ArrowCursor);
    widget->setVisible(state.visible != 0);
  };
  if (onGuiThread()) apply();
  else QMetaObject::invokeMethod(widget, apply, Qt::QueuedConnection);
}

// ---- IBasicVideo ----

HRESULT TVideoRenderer::CheckConnectedLocked() { return HaveVideo() ? S_OK : VFW_E_NOT_CONNECTED; }

// The rectangle the media type names, or the whole frame if that is empty. A 1920 x 1088 frame
// with a source of 1920 x 1080 is thus shown without its last 8 rows. It reads FFormat, so callers
// hold FStateLock.
QRect TVideoRenderer::DefaultSource() const {
  const RECT& r = FFormat.source;
  if (r.right > r.left && r.bottom > r.top) return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return QRect(0, 0, FFormat.width, FFormat.height);
}

HRESULT TVideoRenderer::get_AvgTimePerFrame(REFTIME* p) {
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  // The format counts in units of 100 nanoseconds: 400000 becomes 0.04 seconds, or 25 frames a
  // second.
  return getValue(p, REFTIME(FFormat.avgTimePerFrame) / 10000000.0);
}

HRESULT TVideoRenderer::get_BitRate(LONG* p) {
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  return getValue(p, LONG(FFormat.bitRate));
}

HRESULT TVideoRenderer::get_BitErrorRate(LONG* p) {
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  return getValue(p, LONG(FFormat.bitErrorRate));
}

// This is the size of the frame itself, not of the source rectangle.
HRESULT TVideoRenderer::GetVideoSize(LONG* pWidth, LONG* pHeight) {
  if (!pWidth || !pHeight) return E_POINTER;
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  *pWidth = FFormat.width;
  *pHeight = FFormat.height;
  return S_OK;
}

HRESULT TVideoRenderer::get_VideoWidth(LONG* p) {
  LONG h = 0;
  return p ? GetVideoSize(p, &h) : E_POINTER;
}

HRESULT TVideoRenderer::get_VideoHeight(LONG* p) {
  LONG w = 0;
  return p ? GetVideoSize(&w, p) : E_POINTER;
}

HRESULT TVideoRenderer::SetSource(const QRect& r) {
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    // QRect's right and bottom are the last pixel inside, hence the comparison with >=. In a frame
    // 720 wide, left 0 and width 720 end at 719 and pass; left 1 ends at 720 and is refused.
    if (r.left() < 0 || r.top() < 0 || r.width() <= 0 || r.height() <= 0 || r.right() >= FFormat.width ||
        r.bottom() >= FFormat.height)
      return E_INVALIDARG;
    // An empty FSource stands for the default. Storing the default that way lets it follow later
    // changes of format and makes IsUsingDefaultSource answer S_OK.
    FSource = r == DefaultSource() ? QRect() : r;
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::SetDestination(const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return E_INVALIDARG;
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    // Kept as given, even if it equals the window's area: unlike the source, it then counts as set
    // and no longer follows the window's size.
    FDestination = r;
  }
  SyncWindow();
  return S_OK;
}

// Changes one part of the rectangle in force and sets the whole again, with the same checks. Order
// matters to callers: from the default source of a 720 wide frame, moving left to 10 would end at
// 729 and fails, so the width has to be reduced first.
HRESULT TVideoRenderer::PutRectPart(bool source, int part, LONG v) {
  QRect r;
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    if (source) r = FSource.isEmpty() ? DefaultSource() : FSource;
    else r = FDestination.isEmpty() ? FWindow.position.translated(-FWindow.position.topLeft()) : FDestination;
  }
  r = withPart(r, part, v);
  return source ? SetSource(r) : SetDestination(r);
}

// The connection is checked before the pointer, so an unconnected renderer answers
// VFW_E_NOT_CONNECTED even for a null v.
HRESULT TVideoRenderer::GetRectPart(bool source, int part, LONG* v) {
  LONG l = 0, t = 0, w = 0, h = 0;
  HRESULT hr = source ? GetSourcePosition(&l, &t, &w, &h) : GetDestinationPosition(&l, &t, &w, &h);
  if (FAILED(hr)) return hr;
  return getValue(v, partOf(QRect(l, t, w, h), part));
}

HRESULT TVideoRenderer::put_SourceLeft(LONG v) { return PutRectPart(true, kLeft, v); }
HRESULT TVideoRenderer::get_SourceLeft(LONG* v) { return GetRectPart(true, kLeft, v); }
HRESULT TVideoRenderer::put_SourceWidth(LONG v) { return PutRectPart(true, kWidth, v); }
HRESULT TVideoRenderer::get_SourceWidth(LONG* v) { return GetRectPart(true, kWidth, v); }
HRESULT TVideoRenderer::put_SourceTop(LONG v) { return PutRectPart(true, kTop, v); }
HRESULT TVideoRenderer::get_SourceTop(LONG* v) { return GetRectPart(true, kTop, v); }
HRESULT TVideoRenderer::put_SourceHeight(LONG v) { return PutRectPart(true, kHeight, v); }
HRESULT TVideoRenderer::get_SourceHeight(LONG* v) { return GetRectPart(true, kHeight, v); }
HRESULT TVideoRenderer::put_DestinationLeft(LONG v) { return PutRectPart(false, kLeft, v); }
HRESULT TVideoRenderer::get_DestinationLeft(LONG* v) { return GetRectPart(false, kLeft, v); }
HRESULT TVideoRenderer::put_DestinationWidth(LONG v) { return PutRectPart(false, kWidth, v); }
HRESULT TVideoRenderer::get_DestinationWidth(LONG* v) { return GetRectPart(false, kWidth, v); }
HRESULT TVideoRenderer::put_DestinationTop(LONG v) { return PutRectPart(false, kTop, v); }
HRESULT TVideoRenderer::get_DestinationTop(LONG* v) { return GetRectPart(false, kTop, v); }
HRESULT TVideoRenderer::put_DestinationHeight(LONG v) { return PutRectPart(false, kHeight, v); }
HRESULT TVideoRenderer::get_DestinationHeight(LONG* v) { return GetRectPart(false, kHeight, v); }

HRESULT TVideoRenderer::SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  return SetSource(QRect(Left, Top, Width, Height));
}

HRESULT TVideoRenderer::GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  return getRect(FSource.isEmpty() ? DefaultSource() : FSource, pLeft, pTop, pWidth, pHeight);
}

HRESULT TVideoRenderer::SetDefaultSourcePosition() {
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    FSource = QRect();
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  return SetDestination(QRect(Left, Top, Width, Height));
}

HRESULT TVideoRenderer::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  const QRect client(0, 0, FWindow.position.width(), FWindow.position.height());
  return getRect(FDestination.isEmpty() ? client : FDestination, pLeft, pTop, pWidth, pHeight);
}

HRESULT TVideoRenderer::SetDefaultDestinationPosition() {
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    FDestination = QRect();
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetVideoPaletteEntries(LONG, LONG, LONG*, LONG*) { return VFW_E_NO_PALETTE_AVAILABLE; }

// Copies the shown part of the last picture as a header followed by 32-bit rows. Callers ask
// twice: with a null image to learn the size, then with a buffer of at least that size.
HRESULT TVideoRenderer::GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage) {
  if (!pBufferSize) return E_POINTER;
  // Comes before the lock below, which it takes itself.
  ResolveLastFrame();
  QImage frame;
  QRect source;
  {
    QMutexLocker l(&FStateLock);
    if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
    if (FLastFrame.isNull()) return E_UNEXPECTED;
    frame = FLastFrame;
    source = FSource.isEmpty() ? DefaultSource() : FSource;
  }
  // Cropping copies pixels, so it is done outside the lock and only when the source is not the
  // whole picture.
  if (source != frame.rect()) frame = frame.copy(source);
  const size_t rowBytes = size_t(frame.width()) * 4;
  // For 720 x 576 this is 40 + 2880 * 576 = 1658920 bytes.
  const size_t bytes = sizeof(BITMAPINFOHEADER) + rowBytes * size_t(frame.height());
  // The size is passed in a LONG; past this limit the casts below would turn negative.
  if (bytes > size_t(0x7FFFFFFF)) return E_OUTOFMEMORY;
  if (!pDIBImage) {
    *pBufferSize = LONG(bytes);
    return S_OK;
  }
  if (*pBufferSize < LONG(bytes)) return E_OUTOFMEMORY;
  const BITMAPINFOHEADER bih = DIBHeaderOf(frame);
  auto* out = reinterpret_cast<uint8_t*>(pDIBImage);
  std::memcpy(out, &bih, sizeof(bih));
  CopyRowsBottomUp(frame, out + sizeof(bih));
  *pBufferSize = LONG(bytes);
  return S_OK;
}

HRESULT TVideoRenderer::IsUsingDefaultSource() {
  QMutexLocker l(&FStateLock);
  return FSource.isEmpty() ? S_OK : S_FALSE;
}

HRESULT TVideoRenderer::IsUsingDefaultDestination() {
  QMutexLocker l(&FStateLock);
  return FDestination.isEmpty() ? S_OK : S_FALSE;
}

HRESULT TVideoRenderer::GetPreferredAspectRatio(LONG* plAspectX, LONG* plAspectY) {
  if (!plAspectX || !plAspectY) return E_POINTER;
  QMutexLocker l(&FStateLock);
  if (HRESULT hr = CheckConnectedLocked(); FAILED(hr)) return hr;
  // The aspect ratio counts only if both numbers are positive. With 16 and 0, a 720 x 576 frame
  // answers 720 and 576, never a mix of the two.
  const bool given = FFormat.aspectX > 0 && FFormat.aspectY > 0;
  *plAspectX = given ? FFormat.aspectX : FFormat.width;
  *plAspectY = given ? FFormat.aspectY : FFormat.height;
  return S_OK;
}

// ---- IVideoWindow: the state is kept here and mirrored onto the window when there is one ----

HRESULT TVideoRenderer::put_Caption(BSTR strCaption) {
  {
    QMutexLocker l(&FStateLock);
    FWindow.caption = BstrToQString(strCaption);
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::get_Caption(BSTR* strCaption) {
  if (!strCaption) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *strCaption = SysAllocString(FWindow.caption);
  return *strCaption ? S_OK : E_OUTOFMEMORY;
}

// Makes a put and get pair for a plain LONG of FWindow. The inner block ends the lock before
// SyncWindow takes it. SyncWindow applies only the visible field of these to the widget; the
// others are kept and read back as they were put.
#define ZUV_WINDOW_FIELD(Name, field)                                                          \
  HRESULT TVideoRenderer::put_##Name(LONG v) {                                                 \
    {                                                                                          \
      QMutexLocker l(&FStateLock);                                                             \
      FWindow.field = v;                                                                       \
    }                                                                                          \
    SyncWindow();                                                                              \
    return S_OK;                                                                               \
  }                                                                                            \
  HRESULT TVideoRenderer::get_##Name(LONG* v) {                                                \
    QMutexLocker l(&FStateLock);                                                               \
    return getValue(v, FWindow.field);                                                         \
  }
ZUV_WINDOW_FIELD(WindowStyle, style)
ZUV_WINDOW_FIELD(WindowStyleEx, styleEx)
ZUV_WINDOW_FIELD(AutoShow, autoShow)
ZUV_WINDOW_FIELD(WindowState, windowState)
ZUV_WINDOW_FIELD(BackgroundPalette, backgroundPalette)
ZUV_WINDOW_FIELD(Visible, visible)
#undef ZUV_WINDOW_FIELD

HRESULT TVideoRenderer::get_BorderColor(LONG* Color) {
  QMutexLocker l(&FStateLock);
  return getValue(Color, FWindow.borderColor);
}

// Kept for get_BorderColor only, so there is no window update.
HRESULT TVideoRenderer::put_BorderColor(LONG Color) {
  QMutexLocker l(&FStateLock);
  FWindow.borderColor = Color;
  return S_OK;
}

HRESULT TVideoRenderer::PutWindowPart(int part, LONG v) {
  {
    QMutexLocker l(&FStateLock);
    // Only sizes are limited; left and top may be negative, as on a screen to the left of the main
    // one.
    if ((part == kWidth || part == kHeight) && v <= 0) return E_INVALIDARG;
    FWindow.position = withPart(FWindow.position, part, v);
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetWindowPart(int part, LONG* v) {
  QMutexLocker l(&FStateLock);
  return getValue(v, partOf(FWindow.position, part));
}

HRESULT TVideoRenderer::put_Left(LONG v) { return PutWindowPart(kLeft, v); }
HRESULT TVideoRenderer::get_Left(LONG* v) { return GetWindowPart(kLeft, v); }
HRESULT TVideoRenderer::put_Width(LONG v) { return PutWindowPart(kWidth, v); }
HRESULT TVideoRenderer::get_Width(LONG* v) { return GetWindowPart(kWidth, v); }
HRESULT TVideoRenderer::put_Top(LONG v) { return PutWindowPart(kTop, v); }
HRESULT TVideoRenderer::get_Top(LONG* v) { return GetWindowPart(kTop, v); }
HRESULT TVideoRenderer::put_Height(LONG v) { return PutWindowPart(kHeight, v); }
HRESULT TVideoRenderer::get_Height(LONG* v) { return GetWindowPart(kHeight, v); }

HRESULT TVideoRenderer::put_Owner(OAHWND Owner) {
  {
    QMutexLocker l(&FStateLock);
    FWindow.owner = Owner;
  }
  // Connecting may have made no window, so this is a second chance to make one. SyncWindow is
  // still needed after it, because EnsureWindow returns early when the widget already exists.
  EnsureWindow();
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::get_Owner(OAHWND* Owner) {
  QMutexLocker l(&FStateLock);
  return getValue(Owner, FWindow.owner);
}

// The handle is stored and returned; no messages are forwarded to it here.
HRESULT TVideoRenderer::put_MessageDrain(OAHWND Drain) {
  QMutexLocker l(&FStateLock);
  FWindow.drain = Drain;
  return S_OK;
}

HRESULT TVideoRenderer::get_MessageDrain(OAHWND* Drain) {
  QMutexLocker l(&FStateLock);
  return getValue(Drain, FWindow.drain);
}

HRESULT TVideoRenderer::get_FullScreenMode(LONG* FullScreenMode) { return getValue(FullScreenMode, LONG(0)); }
// The player makes its own full-screen window.
HRESULT TVideoRenderer::put_FullScreenMode(LONG) { return E_NOTIMPL; }
HRESULT TVideoRenderer::SetWindowForeground(LONG) { return S_OK; }
HRESULT TVideoRenderer::NotifyOwnerMessage(OAHWND, LONG, LONG_PTR, LONG_PTR) { return S_OK; }

// Sets all four parts in one step, so the window is updated once and never passes through a
// half-changed rectangle.
HRESULT TVideoRenderer::SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  if (Width <= 0 || Height <= 0) return E_INVALIDARG;
  {
    QMutexLocker l(&FStateLock);
    FWindow.position = QRect(Left, Top, Width, Height);
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  QMutexLocker l(&FStateLock);
  return getRect(FWindow.position, pLeft, pTop, pWidth, pHeight);
}

// No separate restored position is kept; the current one is the answer.
HRESULT TVideoRenderer::GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  return GetWindowPosition(pLeft, pTop, pWidth, pHeight);
}

HRESULT TVideoRenderer::GetMinIdealImageSize(LONG* pWidth, LONG* pHeight) { return GetVideoSize(pWidth, pHeight); }
HRESULT TVideoRenderer::GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight) { return GetVideoSize(pWidth, pHeight); }

HRESULT TVideoRenderer::HideCursor(LONG hide) {
  {
    QMutexLocker l(&FStateLock);
    // Any value but zero is stored as -1, so HideCursor(1) makes IsCursorHidden return -1.
    FWindow.cursorHidden = hide ? -1 : 0;
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::IsCursorHidden(LONG* CursorHidden) {
  QMutexLocker l(&FStateLock);
  return getValue(CursorHidden, FWindow.cursorHidden);
}
