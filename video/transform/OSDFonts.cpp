/*
 * Picks the OSD font size from the picture width: three fixed steps for narrow pictures, otherwise
 * a size scaled from the widest character as measured at 100 points.
 */
#include "video/transform/OSDFonts.h"
#include <algorithm>
#include <cstdint>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionVariables.h"

QString WidestCharacter() { return MBCSWidestString.isEmpty() ? QStringLiteral("하") : MBCSWidestString; }

int WidestAt100(TCanvas& canvas) {
  canvas.Font.SetSize(100);
  return std::max<int>(1, canvas.TextExtent(WidestCharacter()).cx);
}

void SetOSDFontSizeForWidth(TCanvas& canvas, int width, bool reduce) {
  if (width < 100) return canvas.Font.SetSize(5);
  if (width < 200) return canvas.Font.SetSize(6);
  if (width < 400) return canvas.Font.SetSize(7);
  const int cx = WidestAt100(canvas);
  // With width 800, cx 100 and MessageAutoSizeVal 20 this gives 80000 / 2000 = 40, or 32 when
  // reduced.
  int size = int(std::int64_t(width) * 100 / (std::int64_t(cx) * std::max(1, MessageAutoSizeVal)));
  if (reduce) size = size * 4 / 5;
  canvas.Font.SetSize(std::max(size, 11));
}
