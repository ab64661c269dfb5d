/*
 * Breaks a caption into lines, measures them and has them drawn. LayoutCaptionText runs first with
 * Measuring set, which chooses the font size, fills the line list and returns the height, and then
 * without it, which hands those lines to DrawCaptionLines. The size passes between the two calls
 * in gMeasuredSize, one slot per style, so a drawing pass has to follow a measuring pass of the
 * same style. For the rasterizer, text is measured at 64 times its size and divided back to
 * pixels.
 */
#include "video/text/CaptionLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "video/text/CaptionRun.h"
#include "video/text/DirectWrite.h"
#include "video/text/TextDrawing.h"

namespace {

// CaptionCharsetCode clamps its index to 0 to 18, so the length of this table and that bound must
// change together.
constexpr BYTE kCharsets[19] = {129, 0, 1, 2, 128, 134, 136, 255, 130, 177, 178, 161, 162, 163, 222, 238, 204, 77, 186};

std::atomic<TColor> gAltColour{0};

// The automatic font size per style, kept with what it was computed for.
struct TSizeCache {
  // Lookups use a wrap width of at least 1, so the -1 of a fresh entry never matches.
  QString font;
  int lineNum = -1, wrap = -1, size = 0;
};
// Guards gSizeCache for the lookup and the store, not while measuring: two threads may both
// compute a size, and the later store stays.
std::mutex gCacheLock;
TSizeCache gSizeCache[4];
// The size the last measuring pass of a style chose, for its drawing pass.
int gMeasuredSize[4] = {11, 11, 11, 11};

int clampStyle(int s) { return std::clamp(s, 0, 3); }

}  // namespace

BYTE CaptionCharsetCode(int index) { return kCharsets[std::clamp(index, 0, 18)]; }
void SetCaptionAlternativeColor(TColor colour) { gAltColour = colour; }
TColor CaptionAlternativeColor() { return gAltColour; }

// A blank takes a third of a cell, rounded down: "A B" with a cell of 20 gives 20 + 6 + 20 = 46.
int SumVerticalAdvance(const QString& text, int cell) {
  int sum = 0;
  for (QChar c : text) sum += c == u' ' ? cell / 3 : cell;
  return sum;
}

bool CaptionRasterizerReady() {
  const TPProcBindings& b = PProcBindings();
  return CaptionRenderMode == 1 && b.Rasterizer[0] && b.Ras_Draw;
}

TCaptionMode CaptionModeFor(const TCaptionLayoutInput& in) {
  const int s = clampStyle(in.StyleIndex);
  TCaptionMode m;
  m.Raster = CaptionRasterizerReady() && in.Dib && !in.PathFlag;
  if (m.Raster) {
    m.sx = int(std::lrint(CaptionScaleX[s] * in.FontRatioX));
    m.sy = int(std::lrint(CaptionScaleY[s] * in.FontRatioY));
    m.t = 64;
    m.v = 8;
  }
  return m;
}

void ApplyCaptionFont(TCanvas& canvas, int style, const TCaptionStyle* run, bool html) {
  const int s = clampStyle(style);
  QString name = CaptionFontNameMain[s];
  TFontStyles st = 0;
  if (CaptionBold[s]) st |= fsBold;
  if (CaptionItalian[s]) st |= fsItalic;
  if (CaptionUnderline[s]) st |= fsUnderline;
  if (html && run) {
    // This marker name selects the style's second font; an empty name keeps the main one.
    if (run->FontName == QLatin1String("__*Test*_Font__Caption__")) name = CaptionFontNameSub[s];
    else if (!run->FontName.isEmpty()) name = run->FontName;
    // A run can add bold or italic to the style's own setting but cannot take it away.
    st |= TFontStyles(run->FontStyle & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
  }
  canvas.Font.Name = name;
  canvas.Font.Style = st;
  canvas.Font.Charset = CaptionCharsetCode(CaptionCharset[s]);
}

namespace {

// The walk of the measuring pass over one text.
class TLineBreaker {
 public:
  // Keeps references to in and m, so both must outlive the breaker.
  TLineBreaker(const TCaptionLayoutInput& in, const TCaptionMode& m, int wrap, int refWidth)
      : FIn(in), FMode(m), FWrap(wrap), FRefWidth(refWidth), FStyle(clampStyle(in.StyleIndex)) {}

  // Lines of text into lines; the height the lines take (before the line spacing).
  int Break(QString text, TCaptionCalList& lines, int lineHeight) {
    TCanvas& c = *FIn.Canvas;
    const TCaptionStyleList* runs = FIn.Styles && !FIn.Styles->empty() ? FIn.Styles : nullptr;
    const bool html = CaptionHTML[FStyle] && runs;
    bool oneFont = true;
    if (runs)
      for (const TCaptionStyle* r : *runs)
        if (r && runs->front() && r->FontName != runs->front()->FontName) oneFont = false;
    const std::vector<int> advances = measureAdvances(text, runs, html, oneFont);
    int height = 0;
    std::size_t runOffset = 0;
    qsizetype start = 0;
    // Run records go one per character, and runOffset moves together with start to keep them
    // aligned. Each round uses up at least one character, even if the break position comes back as
    // 0, so the loop ends.
    while (start < text.size()) {
      std::vector<std::int64_t> widths;
      std::int64_t width = 0;
      bool ruby = false, ended = false, hard = false, outOfRuns = false;
      qsizetype end = start;  // one past the line's last character
      for (qsizetype i = start; i < text.size(); ++i) {
        const qsizetype k = i - start;
        const TCaptionStyle* run = nullptr;
        if (html) {
          // With fewer run records than characters the line ends here, and the text after it is
          // dropped.
          if (runOffset + std::size_t(k) >= runs->size()) {
            outOfRuns = true;
            end = i;
            break;
          }
          run = (*runs)[runOffset + std::size_t(k)];
          ApplyCaptionFont(c, FStyle, run, true);
          if (run && run->RubyStep != 0) ruby = true;
        }
        if (text[i] == QChar(13)) {
          text[i] = u' ';
          hard = true;
        }
        const int advance = advances[std::size_t(i)];
        const int rubyStep = run ? run->RubyStep : 0;
        // Characters of ruby step 2 add no width of their own. The sums in widths are cumulative,
        // so they repeat the value before them.
        if (rubyStep != 2) width += std::int64_t(advance) * FMode.sx / 100;
        widths.push_back(width);
        end = i + 1;
        if (hard || i + 1 == text.size()) {
          ended = true;
          hard = true;
          break;
        }
        // Two reference widths are kept spare: with a wrap of 300 and a reference width of 20, the
        // line ends at the first character that takes it past 260. Blanks and ruby characters
        // never trigger this.
        if (rubyStep == 0 && text[i] != u' ' && FWrap < width / FMode.t + 2 * FRefWidth) {
          ended = true;
          break;
        }
      }
      if (!ended && !outOfRuns) end = text.size();
      qsizetype count = end - start;
      if (ended && !hard) {
        // A soft end: a hard break among the blanks after it would only add an empty line.
        for (qsizetype j = end; j < text.size() && (text[j] == u' ' || text[j] == QChar(13)); ++j)
          if (text[j] == QChar(13)) text[j] = u' ';
        if (CaptionBreakWord[FStyle]) count = FindBreakPos(text.mid(start), int(count));
      }
      count = std::max<qsizetype>(1, count);
      widths.resize(std::size_t(std::min<qsizetype>(count, qsizetype(widths.size()))));
      // Trim, dropping the blanks' widths with them.
      qsizetype first = 0, last = count - 1;
      while (first <= last && text[start + first] == u' ') ++first;
      while (last >= first && text[start + last] == u' ') --last;
      TCaptionCalRec rec;
      if (first <= last && !widths.empty()) {
        rec.Caption = text.mid(start + first, last - first + 1);
        const std::int64_t before = first > 0 ? widths[std::size_t(first - 1)] : 0;
        // The difference of two cumulative sums leaves out the trimmed blanks: for sums of 5, 15
        // and 25 with one leading blank, the width is 25 - 5 = 20, before the division to pixels.
        rec.Width = int((widths[std::size_t(std::min<qsizetype>(last, qsizetype(widths.size()) - 1))] - before) / FMode.t);
        if (runs)
          for (qsizetype j = first; j <= last && runOffset + std::size_t(j) < runs->size(); ++j)
            rec.Style.push_back((*runs)[runOffset + std::size_t(j)]);
      }
      rec.IsRubyLine = ruby ? 1 : 0;
      lines.push_back(rec);
      height += lineHeight + (ruby ? lineHeight / 3 : 0);
      runOffset += std::size_t(count);
      start += count;
      if (outOfRuns) break;
    }
    return height;
  }

 private:
  // The advance of every character. With runs of several fonts each stretch of one font is
  // measured as a whole, so that letters which join their neighbours (Arabic) are measured in
  // their joined forms, not as they look alone.
  std::vector<int> measureAdvances(QString text, const TCaptionStyleList* runs, bool html, bool oneFont) {
    TCanvas& c = *FIn.Canvas;
    // Done on a copy and one for one, so the indices still fit the caller's text, where the breaks
    // must remain.
    text.replace(QChar(13), u' ');
    std::vector<int> advances(std::size_t(text.size()), 0);
    auto sameFont = [](const TCaptionStyle* a, const TCaptionStyle* b) {
      return a == b ||
             (a && b && a->FontName == b->FontName && a->FontStyle == b->FontStyle && a->RubyStep == b->RubyStep);
    };
    auto runAt = [&](qsizetype i) { return html && std::size_t(i) < runs->size() ? (*runs)[std::size_t(i)] : nullptr; };
    if (oneFont && html) ApplyCaptionFont(c, FStyle, runs->front(), true);
    for (qsizetype from = 0; from < text.size();) {
      qsizetype to = from + 1;
      if (oneFont || !html) to = text.size();
      else
        while (to < text.size() && sameFont(runAt(to), runAt(from))) ++to;
      if (!oneFont && html) ApplyCaptionFont(c, FStyle, runAt(from), true);
      std::vector<int> ends(std::size_t(to - from));
      GetTextExtentExPointW(c.Handle(), reinterpret_cast<const char16_t*>(text.utf16()) + from, int(to - from), 0,
                            nullptr, ends.data(), nullptr);
      // The extents are cumulative from the start of the stretch: 7, 15, 20 become the advances 7,
      // 8, 5.
      for (std::size_t k = 0; k < ends.size(); ++k) advances[std::size_t(from) + k] = ends[k] - (k ? ends[k - 1] : 0);
      from = to;
    }
    return advances;
  }

  const TCaptionLayoutInput& FIn;
  const TCaptionMode& FMode;
  int FWrap, FRefWidth, FStyle;
};

int automaticSize(TCanvas& c, int style, int wrap) {
  {
    std::lock_guard<std::mutex> l(gCacheLock);
    const TSizeCache& k = gSizeCache[style];
    if (k.font == CaptionFontNameMain[style] && k.lineNum == CaptionLineNum[style] && k.wrap == wrap) return k.size;
  }
  const int kept = c.Font.Height;
  c.Font.SetSize(100);
  const int w100 = std::max<int>(1, c.TextExtent(CaptionReferenceGlyph()).cx);
  c.Font.Height = kept;
  // Makes half of CaptionLineNum reference glyphs fill the wrap width. For a wrap of 600, a glyph
  // 100 wide at size 100 and a setting of 40, the size is 30, and 20 glyphs of about 30 fill the
  // line.
  const int size = int(std::int64_t(wrap) * 200 / (std::int64_t(w100) * std::max(1, CaptionLineNum[style])));
  std::lock_guard<std::mutex> l(gCacheLock);
  gSizeCache[style] = TSizeCache{CaptionFontNameMain[style], CaptionLineNum[style], wrap, size};
  return size;
}

}  // namespace

int LayoutCaptionText(const TCaptionLayoutInput& in, TCaptionCalList& lines) {
  if (!in.Canvas || in.Width <= 0) return 0;
  TCanvas& c = *in.Canvas;
  const int s = clampStyle(in.StyleIndex);
  const TCaptionMode m = CaptionModeFor(in);
  // 1. The wrap width and the side margins.
  int wrap = in.WrapWidth < 1 || in.WrapWidth > in.Width ? in.Width : in.WrapWidth;
  const int margin = wrap * CaptionLRPercent[s] / 100 + CaptionLRPixel[s];
  // The margin is taken from both sides: 640 with 5 percent and 4 pixels loses 36 on each and
  // leaves 568. Large margins still leave a width of 1.
  wrap = std::max(1, wrap - 2 * margin);
  // 2. The style's font.
  ApplyCaptionFont(c, s, nullptr, false);
  // Cleared before the automatic size is measured, or the cached size would depend on the
  // character spacing left on the canvas.
  SetTextCharacterExtra(c.Handle(), 0);
  QString text = in.Text;
  // 3. The size, chosen by the measuring pass and kept for the drawing pass.
  if (in.Measuring) {
    int size = CaptionLineNum[s] == 0 ? MessageFontSize * (m.Raster ? 1 : 2) : automaticSize(c, s, wrap);
    size = std::max(size, 11);
    gMeasuredSize[s] = size;
    // Changing the text matters in this pass alone, since the drawing pass works from the finished
    // lines.
    if (CaptionTagIgnore[s]) {
      text.replace(QChar(13), u' ');
      text.replace(QChar(10), u' ');
    }
  }
  c.Font.SetSize(gMeasuredSize[s] * m.t);
  // 4. The reference glyph.
  SetTextCharacterExtra(c.Handle(), CaptionChWidth[s] * m.t);
  const SIZE ref = c.TextExtent(CaptionReferenceGlyph());
  TCaptionMetrics metrics;
  metrics.W = int(std::int64_t(ref.cx) * m.sx / 100 / m.t);
  metrics.L = int(std::int64_t(ref.cy) * m.sy / 100 / m.t);
  if (in.Measuring) {
    lines.clear();
    TLineBreaker breaker(in, m, wrap, metrics.W);
    int h = metrics.L / 2 + breaker.Break(text, lines, metrics.L);
    h += CaptionChHeight[s] * int(lines.size());
    // A lone line is given the height of two, spacing included.
    if (CaptionOneTwoLine[s] && lines.size() == 1) h += CaptionChHeight[s] + metrics.L;
    return h + (h & 1);
  }
  // Nothing is broken or measured again here; the value returned is half a line rounded up to
  // even, not the caption's height.
  DrawCaptionLines(in, m, metrics, wrap, lines);
  const int half = metrics.L / 2;
  return half + (half & 1);
}
