#include "platform/gfx/ShapedText.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>
#include <unordered_map>

std::size_t TGlyphKeyHash::operator()(const TGlyphKey& k) const {
  return qHashMulti(0, k.family, k.style, k.pixelSize, k.weight, k.slant, k.hinting, k.glyph);
}

bool IsMissingGlyphFont(const QRawFont& font) {
  // Text that no installed font covers comes in a run of Qt's missing-glyph boxes, whose font has
  // no family and no pixel size at all (asking for the family then reads past an empty list).
  return !font.isValid() || font.pixelSize() < 0;
}

TGlyphKey GlyphKeyOf(const QRawFont& font, quint32 glyph) {
  // Boxes are keyed by their height, so that boxes of every size are kept apart.
  if (IsMissingGlyphFont(font)) return TGlyphKey{QString(), QString(), -font.ascent(), 0, 0, 0, glyph};
  return TGlyphKey{font.familyName(), font.styleName(), font.pixelSize(), int(font.weight()),
                   int(font.style()),  int(font.hintingPreference()), glyph};
}

namespace {

struct TShapeKey {
  QString font, text;
  bool operator==(const TShapeKey&) const = default;
};
struct TShapeKeyHash {
  std::size_t operator()(const TShapeKey& k) const { return qHashMulti(0, k.font, k.text); }
};

// A full cache starts over: the texts of the last few cues are what is measured again.
constexpr std::size_t kMaxTexts = 256;
thread_local std::unordered_map<TShapeKey, std::shared_ptr<const TShapedText>, TShapeKeyHash> tShaped;

std::shared_ptr<const TShapedText> shape(const QFont& font, const QString& text) {
  auto shaped = std::make_shared<TShapedText>();
  shaped->ends.assign(std::size_t(text.size()), 0);
  QTextLayout layout(text, font);
  layout.setCacheEnabled(true);
  const QTextLine line = LayOutOnOneLine(layout);
  if (!line.isValid()) return shaped;
  for (qsizetype i = 0; i < text.size(); ++i) shaped->ends[std::size_t(i)] = int(std::lround(line.cursorToX(int(i + 1))));
  for (const QGlyphRun& run : line.glyphRuns()) {
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const TGlyphKey font = GlyphKeyOf(run.rawFont(), 0);
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
      TShapedText::TGlyph g{font, positions[i]};
      g.key.glyph = indexes[i];
      shaped->glyphs.push_back(std::move(g));
    }
  }
  shaped->ascent = line.ascent();
  return shaped;
}

}  // namespace

QTextLine LayOutOnOneLine(QTextLayout& layout) {
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e9);
  layout.endLayout();
  return line;
}

std::shared_ptr<const TShapedText> ShapedText(const QFont& font, const QString& text) {
  // QFont::key() leaves out kerning and hinting, which change the advances: they are added here.
  TShapeKey key{font.key() + QChar(font.kerning() ? u'k' : u'-') + QString::number(int(font.hintingPreference())), text};
  const auto found = tShaped.find(key);
  if (found != tShaped.end()) return found->second;
  if (tShaped.size() >= kMaxTexts) tShaped.clear();
  return tShaped.emplace(std::move(key), shape(font, text)).first->second;
}
