/*
 * Paints a raw 24-bit picture by composing a whole client-sized image, black outside the
 * destination, and handing it to the window's present target. Callers reach the functions by name
 * through a registered export table. No state is kept between calls, so closing has nothing to
 * release.
 */
#include "outside/glout/PictureOutputModule.h"

#include <algorithm>
#include "platform/gfx/PresentTarget.h"
#include "platform/win32/Library.h"

namespace {

bool bltRGB24Image(HWND window, int width, int height, const std::uint8_t* bits, const RECT* dst) {
  const std::shared_ptr<TPresentTarget> target = PresentTargetOf(window);
  if (!target) return false;
  if (!bits) return true;
  if (width <= 0 || height <= 0) return false;
  QImage shown(target->ClientSize(), QImage::Format_RGB32);
  shown.fill(Qt::black);
  // RECT excludes its right and bottom edges while QRect's corners are inclusive, hence the -1.
  // Clipping keeps the writes below inside the image.
  const QRect where = (dst && dst->right > dst->left && dst->bottom > dst->top
                           ? QRect(QPoint(dst->left, dst->top), QPoint(dst->right - 1, dst->bottom - 1))
                           : shown.rect())
                          .intersected(shown.rect());
  // Scaled here, nearest pixel, on the calling thread (Qt's scaling would use a pool of its own).
  const int ww = std::max(1, where.width()), wh = std::max(1, where.height());
  for (int y = where.top(); y <= where.bottom(); ++y) {
    const std::uint8_t* row = bits + std::size_t((y - where.top()) * height / wh) * width * 3;
    auto* d = reinterpret_cast<std::uint32_t*>(shown.scanLine(y));
    for (int x = where.left(); x <= where.right(); ++x) {
      const std::uint8_t* p = row + std::size_t((x - where.left()) * width / ww) * 3;
      // Bytes 10 20 30 (hex) become 0xFF302010.
      d[x] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
  }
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
