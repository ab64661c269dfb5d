#include "platform/gfx/TextOutlines.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <unordered_map>
#include "platform/gfx/BidiRuns.h"
#include "platform/gfx/ShapedText.h"

namespace {

// Per thread, so that the caption thread and the window's thread never wait for each other.
// Each outline is a few kilobytes at the sizes text is drawn into paths; a full cache starts over.
constexpr std::size_t kMaxGlyphs = 2048;
thread_local std::unordered_map<TGlyphKey, QPainterPath, TGlyphKeyHash> tOutlines;

// A missing glyph as the hollow box Qt draws for it, one em high on the baseline. The boxes' font
// has no outlines: Qt would trace a bitmap of each box, which at the sizes text is drawn into
// paths takes hundreds of megabytes.
QPainterPath missingGlyphBox(const QRawFont& raw) {
  const double side = std::max(1.0, raw.ascent() - 3), line = std::max(1.0, side / 12);
  QPainterPath box;
  box.addRect(0, -raw.ascent(), side, side);
  // The inside, drawn the other way round, is a hole under the winding rule as under odd-even.
  const QRectF in(line, -raw.ascent() + line, side - 2 * line, side - 2 * line);
  if (in.width() > 0 && in.height() > 0) {
    box.moveTo(in.topLeft());
    box.lineTo(in.bottomLeft());
    box.lineTo(in.bottomRight());
    box.lineTo(in.topRight());
    box.closeSubpath();
  }
  return box;
}

// The outlines of the text's glyphs that are not kept yet, from the fonts a fresh shaping picks.
void loadMissing(const QFont& font, const QString& text, const TShapedText& shaped) {
  std::size_t missing = 0;
  for (const TShapedText::TGlyph& g : shaped.glyphs) missing += tOutlines.count(g.key) == 0;
  if (missing == 0) return;
  if (tOutlines.size() + missing > kMaxGlyphs) tOutlines.clear();
  LayOutRuns(font, text, [](const TBidiRun&, const QTextLine& line) {
    for (const QGlyphRun& run : line.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      const bool boxes = IsMissingGlyphFont(raw);
      for (const quint32 glyph : run.glyphIndexes()) {
        TGlyphKey key = GlyphKeyOf(raw, glyph);
        if (tOutlines.count(key) == 0) tOutlines.emplace(std::move(key), boxes ? missingGlyphBox(raw) : raw.pathForGlyph(glyph));
      }
    }
  });
}

}  // namespace

void AddTextOutline(QPainterPath& path, double x, double y, const QFont& font, const QString& text, int extra) {
  // Lines drawn under, over or through the text are added by Qt's own outline.
  if (text.isEmpty() || font.underline() || font.strikeOut() || font.overline()) {
    if (text.isEmpty()) return;
    QFont spaced = font;
    if (extra != 0) spaced.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    path.addText(x, y, spaced, text);
    return;
  }
  const std::shared_ptr<const TShapedText> shaped = ShapedText(font, text);
  loadMissing(font, text, *shaped);
  for (const TShapedText::TGlyph& g : shaped->glyphs) {
    const auto outline = tOutlines.find(g.key);
    if (outline != tOutlines.end() && !outline->second.isEmpty())
      path.addPath(outline->second.translated(x + g.at.x() + double(extra) * g.before, y + g.at.y()));
  }
}
