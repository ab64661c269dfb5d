// The output devices the transform can write its pictures into instead of the output sample.
#include <algorithm>
#include "foundation/baseutils/BaseUtils.h"
#include "foundation/settings/OptionAreaKey.h"
#include "video/presenters/Allocator7.h"
#include "video/presenters/Allocator8.h"
#include "video/presenters/DirectDrawOverlay.h"
#include "video/presenters/Allocator9.h"
#include "platform/win32/Library.h"
#include "video/transform/VideoTransform.h"

// Attaches the transform to a DirectDraw, Direct3D or OpenGL target in a given window and fits the
// work picture's width to it. The DirectDraw and Direct3D setups compare the surface's stride with
// FOutWidth and, when they differ, drop the work picture under FReconnectLock so that it is made
// again at the new width. OpenGL keeps the plain picture width and draws through functions bound
// from a loaded library.
void TVideoTransform::FreeOpenGL() {
  if (!FOpenGLHan) return;
  try {
    // The renderer closes while its library is still loaded. A throw is swallowed so that the
    // library is released and the pointers into it are cleared all the same.
    if (FCloseRenderer) FCloseRenderer();
  } catch (...) {
  }
  FreeLibrary(static_cast<HMODULE>(FOpenGLHan));
  FOpenGLHan = nullptr;
  FBltRGB24Image = nullptr;
  FCloseRenderer = nullptr;
}

void TVideoTransform::InitDirectDraw(HWND han, bool useOverlay) {
  FDirectDraw = std::make_unique<TDirectDraw>();
  FDirectDrawWindow = han;
  auto offered = [&](TTransOutputMediaType t) {
    // Without overlay all six formats are refused, whatever FColorSpaceList holds.
    return useOverlay && std::find(FColorSpaceList.begin(), FColorSpaceList.end(), t) != FColorSpaceList.end();
  };
  FDirectDraw->SetWindow(han, FRealWidth, FOutHeight, offered(moYV12), offered(moNV12), offered(moIYUV),
                         offered(moYUY2), offered(moUYVY), offered(moYVYU));
  TBCAutoLock l(&FReconnectLock);
  if (FDirectDraw->FStride != FOutWidth) {
    FOutWidth = FDirectDraw->FStride;
    FreeInternelImage();  // the work picture takes the surface's stride
  }
}

bool TVideoTransform::InitOpenGL(HWND han) {
  FreeOpenGL();
  FOutWidth = FRealWidth;
  const HMODULE module = LoadAppLibrary(QStringLiteral("AboutDLL.DLL"));
  if (!module) return false;
  FOpenGLHan = module;
  BindProc(module, FBltRGB24Image, "BltRGB24Image");
  BindProc(module, FCloseRenderer, "CloseRenderer");
  FOpenGLWindow = han;
  bool ok = false;
  if (FBltRGB24Image) {
    const RECT empty{0, 0, 0, 0};
    try {
      // A 1 by 1 call without a picture tries the renderer on this window; false or a throw
      // unloads the library again.
      ok = FBltRGB24Image(han, 1, 1, nullptr, &empty);
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) FreeOpenGL();
  return ok;
}


bool TVideoTransform::InitDirect3D(HWND han, bool useOverlay, int dxVer, bool vsync, bool alterText) {
  FDirect3DUseOverlay = useOverlay;
  auto offered = [&](TTransOutputMediaType t) {
    return useOverlay && std::find(FColorSpaceList.begin(), FColorSpaceList.end(), t) != FColorSpaceList.end();
  };
  HRESULT hr = S_OK;
  // A presenter made earlier that the main window did not take goes now, not with the window.
  FDirect3D = nullptr;
  // Version 0 takes TAllocator7, 1 takes TAllocator9 and any other value TAllocator8.
  if (dxVer == 0) FOwnedDirect3D = std::make_unique<TAllocator7>(hr, han, vsync, nullptr);
  else if (dxVer == 1) FOwnedDirect3D = std::make_unique<TAllocator9>(hr, han, vsync, nullptr);
  else FOwnedDirect3D = std::make_unique<TAllocator8>(hr, han, vsync, nullptr);
  FDirect3D = FOwnedDirect3D.get();
  {
    TOptionAreaKey s;
    if (s.Open() && s.Bool(QStringLiteral("ColorKeyUseMarginColor"), false))
      if (TVideoTransformHost* host = VideoTransformHost()) FDirect3D->put_BorderColor(LONG(host->MarginColor()));
  }
  FDirect3D->FTextureType = alterText;
  FDirect3D->InitExternDevice(FRealWidth, FOutHeight, offered(moYV12), offered(moNV12), offered(moIYUV),
                              offered(moYUY2), offered(moUYVY), offered(moYVYU));
  void* memory = nullptr;
  std::int32_t stride = 0;
  // Locked only to learn the stride: a 720 pixel picture on a surface of 768 sets FOutWidth to
  // 768.
  FDirect3D->LockVideoMemory(memory, stride);
  FDirect3D->UnlockVideoMemory();
  if (stride > 0 && stride != FOutWidth) {
    TBCAutoLock l(&FReconnectLock);
    FOutWidth = stride;
    FreeInternelImage();  // the work picture takes the surface's stride
  }
  return true;
}

// The caller becomes the owner, but FDirect3D still points at the presenter, so it must stay alive
// while pictures are drawn.
TBaseAllocator* TVideoTransform::TakeDirect3D() { return FOwnedDirect3D.release(); }
