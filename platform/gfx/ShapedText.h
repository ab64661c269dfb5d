#pragma once
// Text laid out on one line in Unicode's visual order, each run of one direction shaped alone,
// kept per thread for the texts shaped last. A caption line is measured for breaking, measured
// again for placing and shaped a third time for its outline; at the sizes text is drawn into paths
// the font engine keeps no glyphs, so each shaping loads every glyph from the font file again.
// Nothing kept holds a font: the cache may outlive the application.
#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <functional>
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
  // After each character, in whole pixels: its advance and those of the characters logically
  // before it, whichever side of it they are drawn on.
  std::vector<int> ends;
  struct TGlyph {
    TGlyphKey key;
    QPointF at;      // from the line's left end and its baseline
    int before = 0;  // the characters drawn left of it, each of which moves it by a character extra
  };
  std::vector<TGlyph> glyphs;  // from left to right, in Unicode's visual order
};

std::shared_ptr<const TShapedText> ShapedText(const QFont& font, const QString& text);

struct TBidiRun;
class QTextLine;
// Lays the text out run of one direction by run, in logical order, each on a line of its own in
// its direction that starts at x 0 (not at the far end of a right-to-left line).
void LayOutRuns(const QFont& font, const QString& text, const std::function<void(const TBidiRun&, const QTextLine&)>& each);
