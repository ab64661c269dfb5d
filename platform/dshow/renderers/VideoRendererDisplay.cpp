// The enhanced renderer's display control and presenter installation.
#include "platform/com/ComApi.h"
#include "platform/dshow/renderers/EVRMixer.h"
#include "platform/dshow/renderers/VideoRenderer.h"
#include "platform/dshow/renderers/VideoWindowWidget.h"

// Takes the video window, its place, crop, aspect mode and border, and hands out the last frame as
// a bitmap. Settings are stored in FWindow, FSource and FDestination under FStateLock; SyncWindow
// then carries window changes to the widget once the lock is released. Getters answer from that
// stored state, so they report what was asked for whether or not a window exists. Installing a
// presenter goes through FPresenterLink, and SetVideoWindow makes no window of its own while one
// is installed.
HRESULT TVideoRenderer::InitializeRenderer(IMFTransform* videoMixer, IMFVideoPresenter* videoPresenter) {
  // A presenter is installed before the input connects; going back to none is always allowed.
  if ((videoMixer || videoPresenter) && InputPin()->IsConnected()) return VFW_E_WRONG_STATE;
  return FPresenterLink.Initialize(videoMixer, videoPresenter, FEVRMixer.Get());
}

HRESULT TVideoRenderer::GetNativeVideoSize(SIZE* videoSize, SIZE* aspectRatioSize) {
  if (!videoSize && !aspectRatioSize) return E_POINTER;
  QMutexLocker l(&FStateLock);
  const int w = FFormat.width, h = FFormat.height;
  if (videoSize) *videoSize = SIZE{w, h};
  // Both aspect numbers must be positive to count: a 720 by 576 frame with aspect 16 by 9 answers
  // 16 by 9, but with aspect 0 by 0 it answers 720 by 576.
  if (aspectRatioSize)
    *aspectRatioSize = FFormat.aspectX > 0 && FFormat.aspectY > 0 ? SIZE{FFormat.aspectX, FFormat.aspectY} : SIZE{w, h};
  return S_OK;
}

HRESULT TVideoRenderer::GetIdealVideoSize(SIZE* minSize, SIZE* maxSize) {
  if (!minSize && !maxSize) return E_POINTER;
  QMutexLocker l(&FStateLock);
  if (minSize) *minSize = SIZE{1, 1};
  if (maxSize) *maxSize = SIZE{FFormat.width, FFormat.height};
  return S_OK;
}

// A null argument leaves that half of the position as it was. Both halves are checked before
// either is stored, so a refused call changes nothing.
HRESULT TVideoRenderer::SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) {
  if (!source && !destination) return E_POINTER;
  if (source && (source->left < 0 || source->top < 0 || source->right > 1 || source->bottom > 1 ||
                 source->left >= source->right || source->top >= source->bottom))
    return E_INVALIDARG;
  // Equal edges pass here, so an empty destination is accepted, while a source without area is
  // refused.
  if (destination && (destination->right < destination->left || destination->bottom < destination->top))
    return E_INVALIDARG;
  {
    QMutexLocker l(&FStateLock);
    if (source) {
      FWindow.normalizedSource = *source;
      const int w = FFormat.width, h = FFormat.height;
      const bool whole = source->left == 0 && source->top == 0 && source->right == 1 && source->bottom == 1;
      // An empty FSource means the whole frame. Otherwise edges are cut to whole pixels, and the 1
      // is taken off because a QRect built from two points includes its last pixel: at width 720,
      // 0.25 to 0.75 gives columns 180 to 539, 360 wide.
      FSource = whole || w <= 0 ? QRect()
                                : QRect(QPoint(int(source->left * w), int(source->top * h)),
                                        QPoint(int(source->right * w) - 1, int(source->bottom * h) - 1));
    }
    if (destination) {
      // The window covers the destination; the picture fills it or keeps its shape inside it.
      FWindow.position = QRect(destination->left, destination->top, destination->right - destination->left,
                               destination->bottom - destination->top);
      // FDestination is relative to the window, which already sits at the destination, so it
      // starts at 0,0. A destination from 100,50 to 740,410 moves the window there and, without
      // aspect keeping, gives 0,0 with size 640 by 360.
      FDestination = FWindow.aspectMode == MFVideoARMode_None ? QRect(QPoint(0, 0), FWindow.position.size()) : QRect();
    }
  }
  // The lock's block has ended by now: a QMutex is not recursive, and the sync works from the
  // state it guards.
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) {
  if (!source || !destination) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *source = FWindow.normalizedSource;
  // The far edges are left plus width and top plus height, because QRect::right() is one less: a
  // 240 wide window at 0 must answer 240, not 239.
  const QRect& p = FWindow.position;
  *destination = RECT{p.left(), p.top(), p.left() + p.width(), p.top() + p.height()};
  return S_OK;
}

HRESULT TVideoRenderer::SetAspectRatioMode(DWORD mode) {
  if (mode & ~DWORD(MFVideoARMode_PreservePicture)) return E_INVALIDARG;
  {
    QMutexLocker l(&FStateLock);
    FWindow.aspectMode = mode;
    // Worked out again from the current position, so the mode and the position can be set in
    // either order.
    FDestination = mode == MFVideoARMode_None ? QRect(QPoint(0, 0), FWindow.position.size()) : QRect();
  }
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetAspectRatioMode(DWORD* mode) {
  if (!mode) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *mode = FWindow.aspectMode;
  return S_OK;
}

HRESULT TVideoRenderer::SetVideoWindow(HWND hwndVideo) {
  {
    QMutexLocker l(&FStateLock);
    FWindow.owner = OAHWND(hwndVideo);
    // -1 is OATRUE; a null window handle both clears the owner and hides the window.
    FWindow.visible = hwndVideo ? -1 : 0;
  }
  if (!HasPresenter()) EnsureWindow();
  SyncWindow();
  return S_OK;
}

HRESULT TVideoRenderer::GetVideoWindow(HWND* hwndVideo) {
  if (!hwndVideo) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *hwndVideo = HWND(FWindow.owner);
  return S_OK;
}

// Drops the cached mixed frame and repaints the widget; without a widget it still succeeds.
HRESULT TVideoRenderer::RepaintVideo() { return Remix(S_OK); }

HRESULT TVideoRenderer::GetCurrentImage(BITMAPINFOHEADER* header, BYTE** dib, DWORD* dibSize, LONGLONG* timeStamp) {
  if (!header || !dib || !dibSize) return E_POINTER;
  *dib = nullptr;
  *dibSize = 0;
  const QImage frame = LastFrame();
  // Before the first frame the caller gets a failure with a null buffer and size 0, both set
  // above.
  if (frame.isNull()) return E_FAIL;
  *header = DIBHeaderOf(frame);
  const DWORD size = header->biSizeImage;
  // The buffer passes to the caller, who frees it with CoTaskMemFree.
  auto* bits = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!bits) return E_OUTOFMEMORY;
  // LastFrame has its top row first, while the bitmap handed out starts with the bottom row.
  CopyRowsBottomUp(frame, bits);
  *dib = bits;
  *dibSize = size;
  if (timeStamp) *timeStamp = 0;
  return S_OK;
}

HRESULT TVideoRenderer::SetBorderColor(COLORREF clr) { return put_BorderColor(LONG(clr)); }

HRESULT TVideoRenderer::GetBorderColor(COLORREF* clr) {
  if (!clr) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *clr = COLORREF(FWindow.borderColor);
  return S_OK;
}

HRESULT TVideoRenderer::SetRenderingPrefs(DWORD flags) {
  QMutexLocker l(&FStateLock);
  FWindow.renderingPrefs = flags;
  return S_OK;
}

HRESULT TVideoRenderer::GetRenderingPrefs(DWORD* flags) {
  if (!flags) return E_POINTER;
  QMutexLocker l(&FStateLock);
  *flags = FWindow.renderingPrefs;
  return S_OK;
}
