// The output devices the transform can write its pictures into instead of the output sample.
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"
#include "video/transform/VideoTransform.h"

void TVideoTransform::FreeOpenGL() {
  if (!FOpenGLHan) return;
  try {
    if (FCloseRenderer) FCloseRenderer();
  } catch (...) {
  }
  FreeLibrary(static_cast<HMODULE>(FOpenGLHan));
  FOpenGLHan = nullptr;
  FBltRGB24Image = nullptr;
  FCloseRenderer = nullptr;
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
      ok = FBltRGB24Image(han, 1, 1, nullptr, &empty);
    } catch (...) {
      ok = false;
    }
  }
  if (!ok) FreeOpenGL();
  return ok;
}
