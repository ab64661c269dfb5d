// Vertical caption text ("CaptionVert"): columns from right to left, each character drawn alone
// and centred in its column, a blank a third of a cell high.
#include <algorithm>
#include <cmath>
#include "foundation/options/OptionVariables.h"
#include "video/text/CaptionRun.h"
#include "video/text/TextDrawing.h"

namespace {

// Font size per style, set by a measuring call and read by the drawing call that follows, so
// measuring has to come first. Until then a style draws at 11, which is also the smallest size
// measuring gives.
int gVerticalSize[4] = {11, 11, 11, 11};

struct TColumnMetrics {
  int C = 0;     // column width
  int cell = 0;  // cell height
};

// Fills each column until the next character would pass the available height or a CR or the end of
// the text comes. The text is a copy, so its CRs can be overwritten with blanks. start and
// runOffset advance by the same count, which keeps each run matched to its character. Empty text
// gives no column.
void breakColumns(const TCaptionLayoutInput& in, int s, QString text, int available, const TColumnMetrics& k,
                  TCaptionCalList& columns) {
  TCanvas& c = *in.Canvas;
  const TCaptionStyleList* runs = in.Styles && !in.Styles->empty() ? in.Styles : nullptr;
  const bool html = CaptionHTML[s] && runs;
  std::size_t runOffset = 0;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    bool hard = false, outOfRuns = false;
    for (qsizetype i = start; i < text.size(); ++i) {
      if (html) {
        // When the runs are honoured, each character needs one. If they end early, the column
        // gathered so far is still stored and the remaining text is dropped.
        if (runOffset + std::size_t(i - start) >= runs->size()) {
          outOfRuns = true;
          break;
        }
        ApplyCaptionFont(c, s, (*runs)[runOffset + std::size_t(i - start)], true);
      }
      if (text[i] == QChar(13)) {
        text[i] = u' ';
        end = i + 1;
        hard = true;
        break;
      }
      // A blank never starts a new column, and i > start admits the first character even if its
      // cell exceeds the height. With a cell of 30, 100 available and 90 already used, one more
      // character would need 120, so it opens the next column.
      if (text[i] != u' ' && i > start && SumVerticalAdvance(text.mid(start, i - start), k.cell) + k.cell > available)
        break;
      end = i + 1;
    }
    // The text's last column counts as hard, so the search for a blank or comma below cannot
    // shorten it.
    if (end == text.size()) hard = true;
    qsizetype count = std::max<qsizetype>(1, end - start);
    if (!hard && !outOfRuns) {
      for (qsizetype j = end; j < text.size() && (text[j] == u' ' || text[j] == QChar(13)); ++j)
        if (text[j] == QChar(13)) text[j] = u' ';
      if (CaptionBreakWord[s]) count = std::max(1, FindBreakPos(text.mid(start), int(count)));
    }
    QString column = text.mid(start, count);
    // Counts the leading blanks cut from the caption, so that Style begins at the run of the first
    // character kept.
    qsizetype lead = 0;
    while (lead < column.size() && column[lead] == u' ') ++lead;
    TCaptionCalRec rec;
    rec.Caption = column.mid(lead).trimmed();
    rec.Width = SumVerticalAdvance(rec.Caption, k.cell);
    if (runs)
      for (qsizetype j = 0; j < rec.Caption.size() && runOffset + std::size_t(lead + j) < runs->size(); ++j)
        rec.Style.push_back((*runs)[runOffset + std::size_t(lead + j)]);
    columns.push_back(rec);
    runOffset += std::size_t(count);
    start += count;
    if (outOfRuns) break;
  }
}

}  // namespace

// Measuring chooses the font size, refills columns and returns the width they need. Drawing paints
// the columns it is given and returns half a cell, rounded up to an even number. Without a canvas
// or an area the result is 0.
int LayoutVerticalCaptionText(const TCaptionLayoutInput& in, TCaptionCalList& columns) {
  if (!in.Canvas || in.Width <= 0 || in.Height <= 0) return 0;
  TCanvas& c = *in.Canvas;
  const int s = std::clamp(in.StyleIndex, 0, 3);
  const TCaptionMode m = CaptionModeFor(in);
  int available = in.Height;
  available = std::max(1, available - 2 * (available * CaptionLRPercent[s] / 100 + CaptionLRPixel[s]));
  ApplyCaptionFont(c, s, nullptr, false);
  SetTextCharacterExtra(c.Handle(), 0);
  QString text = in.Text;
  if (in.Measuring) {
    // The size is scaled from a trial at 100. With a reference height of 133, "CaptionLineNum" 20
    // and a ratio of 1, the divisor is 1330, and 424 available pixels give size 31.
    c.Font.SetSize(100);
    const int h100 = std::max<int>(1, c.TextExtent(CaptionReferenceGlyph()).cy);
    const double ratio = in.AreaRatio > 0 ? in.AreaRatio : 1.0;
    // "CaptionLineNum" 0 would divide by zero: one cell then fills the column.
    const long divisor = std::max(1L, std::lrint(CaptionLineNum[s] * h100 / (2 * ratio)));
    gVerticalSize[s] = std::max(11, int(std::int64_t(available) * 100 / divisor));
    if (CaptionTagIgnore[s]) {
      text.replace(QChar(13), u' ');
      text.replace(QChar(10), u' ');
    }
  }
  c.Font.SetSize(gVerticalSize[s] * m.t);
  // The spacing is part of a glyph's measured width, so "CaptionChHeight" widens the columns while
  // "CaptionChWidth" lengthens the cells. Extents taken at the enlarged font are divided by m.t to
  // return to picture pixels.
  SetTextCharacterExtra(c.Handle(), CaptionChHeight[s] * m.t);
  const SIZE ref = c.TextExtent(CaptionReferenceGlyph());
  TColumnMetrics k;
  k.C = std::max(1, int(std::int64_t(ref.cx) * m.sx / 100 / m.t));
  k.cell = std::max(1, int(std::int64_t(ref.cy) * m.sy / 100 / m.t) + CaptionChWidth[s]);
  if (in.Measuring) {
    columns.clear();
    breakColumns(in, s, text, available, k, columns);
    // Half a column is added as margin and the sum made even: three columns of 41 without spacing
    // give 123 + 20 = 143, returned as 144.
    const int width = int(columns.size()) * k.C + (k.C - CaptionChWidth[s]) / 2;
    return width + (width & 1);
  }
  // Drawing: the body colour, the alignment, the paragraph length.
  const TColor alt = CaptionAlternativeColor();
  const COLORREF body = CaptionUseAltColor && alt != 0 && !in.NoEffect ? COLORREF(alt) : COLORREF(CaptionPrimColor[s]);
  c.Brush.Style = TBrushStyle::bsClear;
  bool paraAlign = CaptionParaAlign[s];
  int align = CaptionAlign[s];
  if (!columns.empty() && columns.front().Caption.startsWith(u'-') && CaptionAutoParaAlign[s]) paraAlign = true, align = 0;
  int paragraph = 0;
  if (paraAlign && align != 1)
    for (const TCaptionCalRec& col : columns) paragraph = std::max(paragraph, int(col.Width));
  if (paragraph == 0) paragraph = available;
  const SIZE w = c.TextExtent(QStringLiteral("W"));
  const int wW = int(w.cx / m.t), wH = int(w.cy / m.t);
  const int pct = CaptionOutline[s] ? 15 : 10;
  const POINT gdiShadow{wW * pct / 100, wH * pct / 100};
  const POINT directShadow{LONG(std::lrint(CaptionShadowDepth[s] * wW / 100.0)),
                           LONG(std::lrint(CaptionShadowDepth[s] * wH / 100.0))};
  const int widen = CaptionOutlineDepth[s] * (k.C - CaptionChHeight[s]) / 20;
  const int rasterShadow = CaptionShadowDepth[s] * (k.C - CaptionChHeight[s]) / 40;
  // Exceptions end here, so a character that fails to draw does not stop the ones after it.
  auto drawChar = [&](const QString& ch, int x, int y, COLORREF colour) {
    try {
      if (m.Raster) DrawCaptionTextRasterized(in, m, ch, x * m.v, y, colour, widen, rasterShadow);
      else DrawCaptionTextGdi(in, ch, x, y, colour, gdiShadow, directShadow);
    } catch (...) {
    }
  };
  // The background goes first, as an empty text under counter -1; the columns then count from 0.
  SetCaptionLineCounter(-1);
  if (!columns.empty() && CaptionBkgnd[s] && !in.NoEffect) drawChar(QString(), 0, 0, body);
  SetCaptionLineCounter(0);
  int x = in.Width - k.C - 8;
  for (const TCaptionCalRec& col : columns) {
    if (x + k.C < 0) break;  // columns left of the picture draw nothing
    // With 424 available and a paragraph of 300, alignment 0 starts at 62 + 4 = 66. Under
    // alignment 2 a column of 200 starts at 224 - 62 - 4 = 158 and so ends 66 above the bottom.
    int y = align == 1   ? (available - col.Width) / 2
            : align == 2 ? (available - col.Width) - (available - paragraph) / 2 - 4
                         : (available - paragraph) / 2 + 4;
    y += (in.Height - available) / 2;
    for (qsizetype i = 0; i < col.Caption.size(); ++i) {
      QChar ch = col.Caption[i];
      // Dash and bar change places so that a dash runs along the column.
      if (ch == u'-') ch = u'|';
      else if (ch == u'|') ch = u'-';
      else if (ch.unicode() < 32) ch = u' ';
      COLORREF colour = body;
      const TCaptionStyle* run = i < qsizetype(col.Style.size()) ? col.Style[std::size_t(i)] : nullptr;
      ApplyCaptionFont(c, s, run, CaptionHTML[s]);
      if (run && CaptionHTML[s] && run->FontColor != 0x1FFFFFFF) colour = COLORREF(run->FontColor) & 0xFFFFFF;
      if (colour == 0) colour = in.FallbackColor;
      if (ch != u' ') {
        // Measured after the run's font is applied, since runs may differ in width within one
        // column.
        const int cw = int(c.TextExtent(QString(ch)).cx / m.t);
        drawChar(QString(ch), x + (k.C - cw) / 2, y, colour);
      }
      y += ch == u' ' ? k.cell / 3 : k.cell;
    }
    x -= k.C;
    SetCaptionLineCounter(CaptionLineCounter() + 1);
  }
  const int half = k.cell / 2;
  return half + (half & 1);
}
