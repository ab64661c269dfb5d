#pragma once
// Text laid out on one line, kept per thread for the texts shaped last. A caption line is measured
// for breaking, measured again for placing and shaped a third time for its outline; at the sizes
// text is drawn into paths the font engine keeps no glyphs, so each shaping loads every glyph
// from the font file again. Nothing kept holds a font: the cache may outlive the application.
#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <memory>
#include <vector>

// A glyph of one font at one size.
struct TGlyphKey {
  QString family, style;
  double pixelSize = 0;
  int weight = 0, slant = 0, hinting = 0;
  quint32 glyph = 0;
  bool operator==(const TGlyphKey&) const = default;
};
struct TGlyphKeyHash {
  std::size_t operator()(const TGlyphKey& k) const;
};
// The font of a run of missing-glyph boxes, for text that no installed font covers.
bool IsMissingGlyphFont(const QRawFont& font);
TGlyphKey GlyphKeyOf(const QRawFont& font, quint32 glyph);

struct TShapedText {
  std::vector<int> ends;  // after each character, in whole pixels from the line's start
  struct TGlyph {
    TGlyphKey key;
    QPointF at;  // from the line's start, the baseline at `ascent`
  };
  std::vector<TGlyph> glyphs;
  double ascent = 0;
};

std::shared_ptr<const TShapedText> ShapedText(const QFont& font, const QString& text);

class QTextLayout;
class QTextLine;
// Lays the layout's text out on one line as long as it needs; the line is invalid for no text.
QTextLine LayOutOnOneLine(QTextLayout& layout);
