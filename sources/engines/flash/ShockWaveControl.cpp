/*
 * Hosts a Flash control in a black panel and turns playback-interface calls into calls on it.
 * LoadMovie replaces the control and then hooks its window procedure, so that mouse messages pass
 * through the panel's handlers before the control gets them. Ffs is the state the panel reports:
 * Run, Pause and Stop set it, GetState adjusts it to what the movie does, and SetPositions brings
 * the movie back to it after a seek. FFlash is null until a movie is loaded, and the interface
 * methods then still answer with defaults. FFlashAligned decides whether the movie follows the
 * panel's size.
 */
#include "sources/engines/flash/ShockWaveControl.h"

#include <QCursor>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include "platform/audio/WaveOutVolume.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/messages/WindowMessages.h"
#include "foundation/utils/CaughtErrors.h"

namespace {

TMouseButton buttonOf(UINT msg) {
  return msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP ? mbMiddle : mbLeft;
}

}  // namespace

TShockWaveControl::TShockWaveControl(QWidget* owner) : QWidget(owner) {
  // Without this the palette's window colour would not be painted around the movie.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
}

TShockWaveControl::~TShockWaveControl() {
  if (!FFlash) return;
  // A failing step leaves the rest to the widget tree.
  try {
    FFlash->Stop();
    // The hook captures this panel, so it is taken out before the control is hidden and deleted;
    // messages sent by those steps then go straight to the control.
    FFlash->WindowProc = FoldFlashWnd;
    FFlash->hide();
    FFlash->setParent(nullptr);
    delete FFlash;
  } catch (const std::exception&) {
  }
  FFlash = nullptr;
}

void TShockWaveControl::freeFlash() {
  // The pointer is cleared before the delete, so code reached while the control goes down finds
  // null instead of a half-destroyed object.
  TShockwaveFlash* old = std::exchange(FFlash, nullptr);
  delete old;
}

bool TShockWaveControl::LoadMovie(const QString& FileName) {
  freeFlash();
  bool result = true;
  try {
    FFlash = new TShockwaveFlash(this);
    // A new movie fills the panel again, even if the previous one had been placed by
    // SetDestinationPosition.
    FFlashAligned = true;
    FFlash->setGeometry(rect());
    FFlash->SetAllowFullScreen(QStringLiteral("True"));
    // The movie reaches no network and scripts only its own domain; local security stays on.
    FFlash->SetAllowNetworking(QStringLiteral("none"));
    FFlash->SetAllowScriptAccess(QStringLiteral("sameDomain"));
    FFlash->SetBackgroundColor(0);
    FFlash->show();
    FFlash->SetWMode(QStringLiteral("direct"));
    FFlash->LoadMovie(0, FileName);
    // Attached after the load: if a step above throws, the control stays without these two
    // handlers.
    FFlash->OnFlashCall = FOnFlashCall;
    FFlash->OnFSCommand = FOnFSCommand;
  } catch (const std::exception&) {
    result = false;
  }
  // A failed load can still leave a control, which is hooked as well; only when its constructor
  // threw is FFlash null here.
  if (FFlash) {
    // The old procedure has to be saved before the hook goes in, or FlashWndProc would forward
    // each message to itself.
    FoldFlashWnd = FFlash->WindowProc;
    FFlash->WindowProc = [this](TFlashMessage& message) { FlashWndProc(message); };
  }
  // A movie may start playing by itself; the next GetState then turns this into running.
  Ffs = State_Stopped;
  return result;
}

QString TShockWaveControl::_CallFunction(const QString& request) {
  QString answer;
  if (FFlash) Guarded(Q_FUNC_INFO, [&] { answer = FFlash->CallFunction(request); });
  return answer;
}

void TShockWaveControl::FlashWndProc(TFlashMessage& message) {
  // The position is packed into one value, x in the low word and y in the high word: 0x00320064 is
  // x 100, y 50.
  const int x = LOWORD(DWORD_PTR(message.LParam)), y = HIWORD(DWORD_PTR(message.LParam));
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (OnMouseDown) OnMouseDown(this, buttonOf(message.Msg), 0, x, y);
      break;
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, 0, x, y);
      break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
      if (OnMouseUp) OnMouseUp(this, buttonOf(message.Msg), 0, x, y);
      break;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_RBUTTONDOWN:
      if (FPopupMenu) {
        // The menu takes the place of the control's own reaction: returning here keeps the press
        // from it, while the other messages go on to the old procedure.
        FPopupMenu->Popup(QCursor::pos());
        return;
      }
      break;
    default: break;
  }
  if (FoldFlashWnd) FoldFlashWnd(message);
}

void TShockWaveControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FFlash && FFlashAligned) FFlash->setGeometry(rect());
}

HRESULT TShockWaveControl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // IUnknown and IDispatch are bases of several of the interfaces, so one path, through
  // IMediaControl, has to be picked for them. An unknown id leaves the result null.
  if (riid == IUnknown::iid || riid == IDispatch::iid || riid == IMediaControl::iid)
    *ppv = static_cast<IMediaControl*>(this);
  else if (riid == IMediaSeeking::iid) *ppv = static_cast<IMediaSeeking*>(this);
  else if (riid == IBasicVideo2::iid || riid == IBasicVideo::iid) *ppv = static_cast<IBasicVideo2*>(this);
  else if (riid == IBasicAudio::iid) *ppv = static_cast<IBasicAudio*>(this);
  else return E_NOINTERFACE;
  return S_OK;
}

HRESULT TShockWaveControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT TShockWaveControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT TShockWaveControl::Run() {
  // Play is sent only on a change of state, but the state becomes running even with no movie
  // loaded.
  if (Ffs != State_Running && FFlash) Guarded(Q_FUNC_INFO, [&] { FFlash->Play(); });
  Ffs = State_Running;
  return S_OK;
}

HRESULT TShockWaveControl::Pause() {
  // Pausing is a Stop on the control; only Ffs tells the two states apart. A movie that was not
  // running is left alone.
  if (Ffs == State_Running && FFlash) Guarded(Q_FUNC_INFO, [&] { FFlash->Stop(); });
  Ffs = State_Paused;
  return S_OK;
}

HRESULT TShockWaveControl::Stop() {
  // Sent whatever Ffs says, since the movie may have started by itself. The frame is not reset.
  if (FFlash) Guarded(Q_FUNC_INFO, [&] { FFlash->Stop(); });
  Ffs = State_Stopped;
  return S_OK;
}

HRESULT TShockWaveControl::GetState(LONG, OAFilterState* pfs) {
  if (!pfs) return E_POINTER;
  if (FFlash) {
    Guarded(Q_FUNC_INFO, [&] {
      const bool playing = FFlash->IsPlaying();
      // A movie found playing while stopped counts as running, and one that came to rest while
      // running counts as paused, not stopped. A paused state is never changed here.
      if (playing && Ffs == State_Stopped) Ffs = State_Running;
      else if (!playing && Ffs == State_Running) Ffs = State_Paused;
    });
  }
  *pfs = Ffs;
  return S_OK;
}

HRESULT TShockWaveControl::RenderFile(BSTR strFilename) {
  return LoadMovie(BstrToQString(strFilename)) ? S_OK : E_NOTIMPL;
}

HRESULT TShockWaveControl::AddSourceFilter(BSTR, IDispatch** ppUnk) {
  if (ppUnk) *ppUnk = nullptr;
  return E_NOTIMPL;
}

HRESULT TShockWaveControl::get_FilterCollection(IDispatch** ppUnk) {
  if (ppUnk) *ppUnk = nullptr;
  return E_NOTIMPL;
}

HRESULT TShockWaveControl::get_RegFilterCollection(IDispatch** ppUnk) {
  if (ppUnk) *ppUnk = nullptr;
  return E_NOTIMPL;
}

HRESULT TShockWaveControl::IsFormatSupported(const GUID* pFormat) {
  return pFormat && *pFormat == TIME_FORMAT_FRAME ? S_OK : S_FALSE;
}

HRESULT TShockWaveControl::GetTimeFormat(GUID* pFormat) {
  if (!pFormat) return E_POINTER;
  *pFormat = TIME_FORMAT_FRAME;
  return S_OK;
}

HRESULT TShockWaveControl::GetCurrentPosition(LONGLONG* pCurrent) {
  if (!pCurrent) return E_POINTER;
  *pCurrent = 0;
  if (FFlash)
    Guarded(Q_FUNC_INFO, [&] {
      // Until the control is ready the position stays 0, and the call still succeeds.
      if (FFlash->ReadyState() >= FlashReadyStateComplete) *pCurrent = FFlash->FrameNum();
    });
  return S_OK;
}

HRESULT TShockWaveControl::GetDuration(LONGLONG* pDuration) {
  if (!pDuration) return E_POINTER;
  LONGLONG frames = 0;
  if (FFlash)
    Guarded(Q_FUNC_INFO, [&] {
      // A movie that is missing, not ready or without frames gets a duration of 1, so a caller
      // dividing by it meets no zero.
      if (FFlash->ReadyState() >= FlashReadyStateComplete) frames = FFlash->TotalFrames();
    });
  *pDuration = frames > 0 ? frames : 1;
  return S_OK;
}

HRESULT TShockWaveControl::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) {
  if (pCurrent) GetCurrentPosition(pCurrent);
  // The stop position is the duration, as no other stop can be set. Either pointer may be null.
  if (pStop) GetDuration(pStop);
  return S_OK;
}

void TShockWaveControl::restoreState() {
  // FFlash must not be null here; SetPositions tests it first.
  const bool playing = FFlash->IsPlaying();
  if (Ffs == State_Running && !playing) FFlash->Play();
  else if (Ffs == State_Paused || (Ffs == State_Stopped && playing)) FFlash->Stop();
}

HRESULT TShockWaveControl::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG*, DWORD) {
  // Only requests with the absolute-positioning bit are taken; the stop position and its flags are
  // ignored.
  if ((dwCurrentFlags & 1) == 0) return E_INVALIDARG;
  if (!pCurrent) return E_POINTER;
  if (FFlash)
    Guarded(Q_FUNC_INFO, [&] {
      FFlash->SetFrameNum(int(std::uint32_t(*pCurrent)));
      // Has to follow the frame change, which may itself start or stop the movie.
      restoreState();
      FFlash->SetQuality(1);
    });
  return S_OK;
}

HRESULT TShockWaveControl::get_VideoWidth(LONG* pVideoWidth) {
  if (!pVideoWidth) return E_POINTER;
  *pVideoWidth = 384;
  return S_OK;
}

HRESULT TShockWaveControl::get_VideoHeight(LONG* pVideoHeight) {
  if (!pVideoHeight) return E_POINTER;
  *pVideoHeight = 288;
  return S_OK;
}

HRESULT TShockWaveControl::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) {
  // From now on resizeEvent leaves the movie where it is put, until SetDefaultDestinationPosition
  // or a new movie aligns it again.
  FFlashAligned = false;
  if (FFlash) FFlash->setGeometry(Left, Top, Width, Height);
  return S_OK;
}

HRESULT TShockWaveControl::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) {
  if (!pLeft || !pTop || !pWidth || !pHeight) return E_POINTER;
  const QRect r = FFlash ? FFlash->geometry() : QRect();
  *pLeft = r.left(), *pTop = r.top(), *pWidth = r.width(), *pHeight = r.height();
  return S_OK;
}

HRESULT TShockWaveControl::SetDefaultDestinationPosition() {
  FFlashAligned = true;
  if (FFlash) FFlash->setGeometry(rect());
  return S_OK;
}

HRESULT TShockWaveControl::put_Volume(LONG lVolume) {
  DWORD level = 0;
  // The lowest volume is handled apart because the formula would give 1 percent for it, not
  // silence. Examples: 0 gives 100 percent, 65536, clamped to 65535; -2000 gives 39.8, rounded to
  // 40, level 26214.
  if (lVolume != -10000) {
    // Hundredths of a decibel to a percentage of full level; halves go to the even neighbour.
    const double percent = std::nearbyint(std::pow(10.0, double(lVolume) / 5000.0 + 2.0));
    level = DWORD(std::clamp<std::int64_t>(std::int64_t(percent) * 65536 / 100, 0, 0xFFFF));
  }
  // The low word is the left channel and the high word the right, both set alike.
  waveOutSetVolume(nullptr, level | (level << 16));
  return S_OK;
}

HRESULT TShockWaveControl::get_Volume(LONG* plVolume) {
  if (!plVolume) return E_POINTER;
  DWORD level = 0;
  waveOutGetVolume(nullptr, &level);
  // Channels set differently are reported as their mean.
  const DWORD average = ((level & 0xFFFF) + (level >> 16)) >> 1;
  const DWORD percent = average * 100 / 65536;
  // Zero has no logarithm, so it maps straight to the lowest volume.
  if (percent == 0) {
    *plVolume = -10000;
  } else {
    // The inverse of put_Volume's formula: a level of 32768 is 50 percent, and (1.69897 - 2) *
    // 5000 rounds to -1505.
    const double v = std::nearbyint((std::log10(double(percent)) - 2.0) * 5000.0);
    *plVolume = LONG(std::clamp(v, -10000.0, 0.0));
  }
  return S_OK;
}
