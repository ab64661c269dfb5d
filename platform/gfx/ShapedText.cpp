#include "platform/gfx/ShapedText.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include "platform/gfx/BidiRuns.h"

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

// One run laid out alone: its glyphs and where each character of it ends on its line.
struct TPlacedRun {
  TBidiRun run;
  double width = 0;
  std::vector<TShapedText::TGlyph> glyphs;  // x from the run's left end
  std::vector<double> rightEdges;           // of its characters, from the run's left end, sorted
};

TPlacedRun placeRun(const TBidiRun& run, const QTextLine& line, std::vector<int>& ends, double advanced) {
  TPlacedRun placed{run};
  std::vector<double> x(std::size_t(run.Length) + 1);
  for (qsizetype k = 0; k <= run.Length; ++k) x[std::size_t(k)] = line.cursorToX(int(k));
  const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
  const double left = *lo, right = *hi;
  placed.width = right - left;
  for (qsizetype k = 0; k < run.Length; ++k) {
    const double before = x[std::size_t(k)], after = x[std::size_t(k) + 1];
    const double end = run.RightToLeft() ? right - after : after - left;
    ends[std::size_t(run.From + k)] = int(std::lround(advanced + end));
    placed.rightEdges.push_back((run.RightToLeft() ? before : after) - left);
  }
  std::sort(placed.rightEdges.begin(), placed.rightEdges.end());
  const double baseline = line.ascent();
  for (const QGlyphRun& glyphs : line.glyphRuns()) {
    const QList<quint32> indexes = glyphs.glyphIndexes();
    const QList<QPointF> positions = glyphs.positions();
    const TGlyphKey font = GlyphKeyOf(glyphs.rawFont(), 0);
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
      TShapedText::TGlyph g{font, positions[i] - QPointF(left, baseline)};
      g.key.glyph = indexes[i];
      // A glyph follows the characters that end at or left of its origin; 1/128 px is below
      // the shaper's precision.
      g.before = int(std::upper_bound(placed.rightEdges.begin(), placed.rightEdges.end(), g.at.x() + 1.0 / 128) -
                     placed.rightEdges.begin());
      placed.glyphs.push_back(std::move(g));
    }
  }
  return placed;
}

std::shared_ptr<const TShapedText> shape(const QFont& font, const QString& text) {
  auto shaped = std::make_shared<TShapedText>();
  shaped->ends.assign(std::size_t(text.size()), 0);
  std::vector<TPlacedRun> runs;
  double advanced = 0;
  LayOutRuns(font, text, [&](const TBidiRun& run, const QTextLine& line) {
    runs.push_back(placeRun(run, line, shaped->ends, advanced));
    advanced += runs.back().width;
  });
  std::vector<TBidiRun> levels;
  for (const TPlacedRun& r : runs) levels.push_back(r.run);
  double x = 0;
  int before = 0;
  for (const std::size_t i : VisualRunOrder(levels)) {
    for (TShapedText::TGlyph g : runs[i].glyphs) {
      g.at.rx() += x;
      g.before += before;
      shaped->glyphs.push_back(std::move(g));
    }
    x += runs[i].width;
    before += int(runs[i].run.Length);
  }
  return shaped;
}

}  // namespace

void LayOutRuns(const QFont& font, const QString& text, const std::function<void(const TBidiRun&, const QTextLine&)>& each) {
  for (const TBidiRun& run : BidiRuns(text)) {
    QTextLayout layout(text.mid(run.From, run.Length), font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(run.RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) each(run, line);
  }
}

std::shared_ptr<const TShapedText> ShapedText(const QFont& font, const QString& text) {
  // QFont::key() leaves out kerning and hinting, which change the advances: they are added here.
  TShapeKey key{font.key() + QChar(font.kerning() ? u'k' : u'-') + QString::number(int(font.hintingPreference())), text};
  const auto found = tShaped.find(key);
  if (found != tShaped.end()) return found->second;
  if (tShaped.size() >= kMaxTexts) tShaped.clear();
  return tShaped.emplace(std::move(key), shape(font, text)).first->second;
}
