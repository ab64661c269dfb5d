#include "outside/glout/PictureOutputModule.h"

#include <QPainter>
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Library.h"

namespace {

bool bltRGB24Image(HWND window, int width, int height, const std::uint8_t* bits, const RECT* dst) {
  const std::shared_ptr<TPresentTarget> target = PresentTargetOf(window);
  if (!target) return false;
  if (!bits) return true;
  if (width <= 0 || height <= 0) return false;
  const QImage picture(bits, width, height, width * 3, QImage::Format_BGR888);
  QImage shown(target->ClientSize(), QImage::Format_RGB32);
  shown.fill(Qt::black);
  const QRect where = dst && dst->right > dst->left && dst->bottom > dst->top
                          ? QRect(QPoint(dst->left, dst->top), QPoint(dst->right - 1, dst->bottom - 1))
                          : shown.rect();
  QPainter p(&shown);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(where, picture);
  p.end();
  target->Show(shown);
  return true;
}

void closeRenderer() {}

}  // namespace

void RegisterPictureOutputModule() {
  VirtualModuleExports exports;
  exports["BltRGB24Image"] = ExportAddress(&bltRGB24Image);
  exports["CloseRenderer"] = ExportAddress(&closeRenderer);
  RegisterVirtualModule(QStringLiteral("AboutDLL.DLL"), exports);
}
