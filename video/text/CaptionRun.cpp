// The drawing pass of the caption layout: lines placed by alignment and dialogue indents, runs of
// equal style drawn with shadow, outline and body, ruby text centred over its base.
#include <algorithm>
#include <atomic>
#include <cmath>
#include "foundation/numeric/CpuFeatures.h"
#include "foundation/pproc/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "platform/gfx/BidiRuns.h"
#include "video/text/CaptionRun.h"
#include "video/text/DirectWrite.h"
#include "video/text/TextDrawing.h"

namespace {

// Set by the drawing loop and copied into each text's effects as LineIndex, which is how the
// background box (-1) is told from the lines, counted from 0.
std::atomic<int> gLineCounter{0};

bool sameRun(const TCaptionStyle* a, const TCaptionStyle* b) {
  if (!a || !b) return a == b;
  return a->IsEqual(b);
}

// By its use below, step 1 marks base text, 2 the ruby text set above it, and 0 ordinary text.
int rubyStep(const TCaptionStyle* r) { return r ? r->RubyStep : 0; }

// Characters beyond the recorded runs have no style; a null run is drawn in the body colour.
const TCaptionStyle* styleAt(const TCaptionCalRec& line, qsizetype i) {
  return i < qsizetype(line.Style.size()) ? line.Style[std::size_t(i)] : nullptr;
}

// A character below 32 is drawn as a blank.
QString drawnText(QString text) {
  // One character replaces one character, so positions in the drawn text still match the entries
  // of Style.
  for (QChar& ch : text)
    if (ch.unicode() < 32) ch = u' ';
  return text;
}

// Keeps the pen (FX, FY) and the ruby base while it walks the lines. FX is held in pixels times
// FM.v and FY in plain pixels, so a horizontal distance has to go through scaled() before it is
// added to FX. The input, mode and metrics are held by reference and must outlive the drawer.
class TRunDrawer {
 public:
  TRunDrawer(const TCaptionLayoutInput& in, const TCaptionMode& m, const TCaptionMetrics& metrics, int wrap)
      : FIn(in), FC(*in.Canvas), FM(m), FMetrics(metrics), FWrap(wrap), FStyle(std::clamp(in.StyleIndex, 0, 3)) {}

  void DrawLines(TCaptionCalList& lines) {
    const int s = FStyle;
    // 1. The body colour.
    FBody = CaptionUseAltColor && FAlt != 0 && !FIn.NoEffect ? COLORREF(FAlt) : COLORREF(CaptionPrimColor[s]);
    FC.Brush.Style = TBrushStyle::bsClear;
    FY = FMetrics.L / 4;
    // 2. Dialogue turns: a line opening with a dash sets the indent of the lines after it.
    bool paraAlign = CaptionParaAlign[s];
    int align = CaptionAlign[s];
    int indent = 0;
    for (TCaptionCalRec& line : lines) {
      // A dash at both ends is not a dialogue turn. One real turn switches the whole caption to
      // left alignment, including the lines before it, whose indent stays 0.
      if (CaptionAutoParaAlign[s] && line.Caption.startsWith(u'-') && !line.Caption.endsWith(u'-')) {
        paraAlign = true;
        align = 0;
        qsizetype n = 0;
        while (n < line.Caption.size() && (line.Caption[n] == u' ' || line.Caption[n] == u'-')) ++n;
        // The font must be set before measuring, as the indent is the width of the opening dashes
        // and blanks in that line's style. "- Hi" gives the width of two characters, while "-Hi"
        // has just one and gives no indent.
        ApplyCaptionFont(FC, s, line.Style.empty() ? nullptr : line.Style.front(), honourRuns());
        indent = n <= 1 ? 0 : scaled(FC.TextExtent(line.Caption.left(n)).cx);
        line.mislen = 0;
      } else {
        line.mislen = indent;
      }
    }
    // 3. The paragraph width.
    int paragraph = 0;
    if (paraAlign && (align == 0 || align == 2))
      for (const TCaptionCalRec& line : lines) paragraph = std::max(paragraph, int(line.Width));
    if (paragraph == 0) paragraph = FWrap;
    // 4. The background box, once.
    gLineCounter = -1;
    if (!lines.empty() && CaptionBkgnd[s] && !FIn.NoEffect) {
      FX = 0;
      drawRun(QString(), nullptr, FBody);
    }
    gLineCounter = 0;
    for (const TCaptionCalRec& line : lines) {
      // Lines below the picture draw nothing.
      if (FIn.Dib && FY >= FIn.Dib->Height()) break;
      // 5. The pen at the line's start.
      if (line.IsRubyLine) FY += FMetrics.L / 3;
      // The widest line is centred as a block and the others align to its side. With a wrap of
      // 1000 and a widest line of 600, left lines start at 200 + 4 = 204; a right-aligned line of
      // 400 starts at 600 - 200 - 4 = 396 and ends at 796.
      int x = align == 0   ? (FWrap - paragraph) / 2 + 4
              : align == 2 ? (FWrap - line.Width) - (FWrap - paragraph) / 2 - 4
                           : (FWrap - line.Width) / 2;
      FX = (x + (FIn.Width - FWrap) / 2) * FM.v;
      if (align == 0) FX += line.mislen;
      // -1 means that no ruby base is open; a base must not carry over from the line before.
      FBase = -1;
      FRubyCentred = false;
      // 6. Runs of equal style, drawn from left to right in Unicode's visual order: a run is cut
      // where the text changes direction, and pieces of one run are gathered while they follow
      // each other in the text.
      const QString shown = drawnText(line.Caption);
      QString gathered;
      qsizetype gatheredFrom = 0;
      const TCaptionStyle* current = nullptr;
      COLORREF colour = FBody;
      bool started = false;
      auto sameStyle = [&](qsizetype a, qsizetype b) { return sameRun(styleAt(line, a), styleAt(line, b)); };
      for (const TBidiRun& piece : VisualPieces(shown, sameStyle)) {
        const TCaptionStyle* run = styleAt(line, piece.From);
        // A piece joins the gathered text only if it has the same style and starts right where
        // that text ends. After characters 0 to 4, a piece from 5 is added, while one from 8
        // starts a new draw.
        if (!started || !sameRun(run, current) || piece.From != gatheredFrom + gathered.size()) {
          // The old text is drawn before the new run is entered, because it still needs the old
          // font, spacing and ruby base.
          if (started) flush(gathered, current, colour, line, gatheredFrom);
          if (!started || !sameRun(run, current)) {
            // Skipped when only the direction changed, so a base cut by bidirectional text keeps
            // its starting point.
            enterRun(run, current, started);
            colour = runColour(run);
          }
          current = run;
          started = true;
          gatheredFrom = piece.From;
        }
        gathered += shown.mid(piece.From, piece.Length);
      }
      if (started) flush(gathered, current, colour, line, gatheredFrom);
      // 7. The next line.
      FY += CaptionChHeight[s] + FMetrics.L;
      ++gLineCounter;
    }
  }

  TColor FAlt = 0;

 private:
  bool honourRuns() const { return CaptionHTML[FStyle]; }
  // 64-bit arithmetic keeps the product from overflowing when the font's units are fine and the
  // text is wide.
  int scaled(LONG width) const { return int(std::int64_t(width) * FM.sx / 100 / FM.v); }

  // Sets the run's font; its colour (the body colour when it names none).
  COLORREF runColour(const TCaptionStyle* run) {
    try {
      ApplyCaptionFont(FC, FStyle, run, honourRuns());
    } catch (...) {
      // If the run's font cannot be applied, the text is still drawn, in the body colour.
      return FBody;
    }
    if (!run || !honourRuns() || run->FontColor == 0x1FFFFFFF) return FBody;
    return COLORREF(run->FontColor) & 0xFFFFFF;
  }

  void enterRun(const TCaptionStyle* run, const TCaptionStyle* previous, bool started) {
    const int step = rubyStep(run), before = started ? rubyStep(previous) : 0;
    // A new base opens at the pen after ruby text or when none is open. Base runs that follow each
    // other in different styles share the first one's start, so the ruby is centred over all of
    // them.
    if (step == 1 && (before == 2 || FBase < 0)) {
      FBase = FX;
      // Ruby text that does not follow a base run starts at the pen itself.
      FRubyCentred = false;
    } else if (step == 2 && before != 1) {
      FBase = FX;
      FRubyCentred = false;
    } else if (step == 0) {
      FBase = -1;
      FRubyCentred = false;
    }
    // Ruby text keeps the spacing set for the run before it.
    if (step != 2) SetTextCharacterExtra(FC.Handle(), CaptionChWidth[FStyle] * FM.t);
  }

  // Draws the gathered run (from `from` in the line) and moves the pen past it.
  void flush(QString& gathered, const TCaptionStyle* run, COLORREF colour, const TCaptionCalRec& line, qsizetype from) {
    if (!gathered.isEmpty()) {
      QString rubySpan;
      // The whole ruby text is collected, beyond the current run, because centring needs its full
      // width even when its style changes midway.
      if (rubyStep(run) == 2)
        for (qsizetype j = from; j < line.Caption.size(); ++j) {
          const TCaptionStyle* r = j < qsizetype(line.Style.size()) ? line.Style[std::size_t(j)] : nullptr;
          if (rubyStep(r) != 2) break;
          rubySpan += line.Caption[j];
        }
      const int width = scaled(FC.TextExtent(gathered).cx);
      drawRun(gathered, run, colour, rubySpan);
      // Ruby text leaves the pen alone: the text after it continues behind the base, not behind
      // the ruby.
      if (rubyStep(run) != 2) FX += width;
    }
    gathered.clear();
  }

  void drawRun(const QString& text, const TCaptionStyle* run, COLORREF colour, const QString& rubySpan = QString()) {
    const int size = FC.Font.Height;
    const int extra = GetTextCharacterExtra(FC.Handle());
    try {
      int x = FX, y = FY, a = 1;
      if (FBase >= 0 && rubyStep(run) == 2) {
        // Half the font height for ruby text; the negative sign asks GDI for a character height
        // instead of a cell height.
        FC.Font.Height = -std::max(1, std::abs(size) / 2);
        if (!FRubyCentred) {
          // The span from FBase to FX is the base's width. A base from 100 to 180 with ruby 50
          // wide moves the start to 100 + (80 - 50) / 2 = 115; ruby 100 wide starts at 90 and
          // overhangs on both sides. Done once per base, as later pieces continue from the
          // advanced FBase.
          FBase += ((FX - FBase) - scaled(FC.TextExtent(rubySpan.isEmpty() ? text : rubySpan).cx)) / 2;
          FRubyCentred = true;
        }
        x = FBase;
        y = FY - FMetrics.L / 2;
        FBase += scaled(FC.TextExtent(text).cx);
        // Shadow and outline are halved along with the letters.
        a = 2;
      }
      // A colour of 0, black, stands for no choice here and gives way to the fallback colour.
      if (colour == 0) colour = FIn.FallbackColor;
      const int s = FStyle;
      if (FM.Raster) {
        const int shadow = CaptionShadowDepth[s] * FMetrics.W / 40 / a;
        DrawCaptionTextRasterized(FIn, FM, text, x, y, colour, CaptionOutlineDepth[s] * FMetrics.W / 20 / a, shadow);
      } else {
        const bool outline = CaptionOutline[s];
        // Depth 3 at a size of 40 without an outline gives (3 + 10) * 40 / 200 = 2.6, rounded to 3
        // pixels for GDI, and 1.6, rounded to 2, for Direct2D. For ruby the rounded value is
        // halved, so 3 becomes 1.
        auto offset = [&](int k, int size) { return int(std::lrint((CaptionShadowDepth[s] + k) * size / 200.0)) / a; };
        const POINT gdi{offset(outline ? 17 : 10, FMetrics.W), offset(outline ? 17 : 10, FMetrics.L)};
        const POINT direct{offset(outline ? 8 : 5, FMetrics.W), offset(outline ? 8 : 5, FMetrics.L)};
        DrawCaptionTextGdi(FIn, text, x, y, colour, gdi, direct);
      }
    } catch (...) {
    }
    // Restored after a failed draw too; otherwise the next run would be measured with the ruby's
    // half height.
    FC.Font.Height = size;
    SetTextCharacterExtra(FC.Handle(), extra);
  }

  const TCaptionLayoutInput& FIn;
  TCanvas& FC;
  const TCaptionMode& FM;
  const TCaptionMetrics& FMetrics;
  const int FWrap, FStyle;
  COLORREF FBody = 0xFFFFFF;
  int FX = 0, FY = 0, FBase = -1;
  bool FRubyCentred = false;
};

}  // namespace

namespace {
TCaptionTextEffects captionEffects(const TCaptionLayoutInput& in) {
  const int s = std::clamp(in.StyleIndex, 0, 3);
  TCaptionTextEffects e;
  e.NoEffect = in.NoEffect;
  e.DrawMode = CaptionDrawMode;
  e.LineIndex = gLineCounter;
  e.Style = s;
  e.ShadowDepth = float(CaptionShadowDepth[s]);
  e.OutlineDepth = float(CaptionOutlineDepth[s]);
  // Without in.Effect every transparency is 0, which means opaque.
  e.ShadowTrans = in.Effect ? CaptionShadowTrans[s] : 0;
  e.OutlineTrans = in.Effect ? CaptionOutlineTrans[s] : 0;
  e.BakTrans = in.Effect ? CaptionBakTrans[s] : 0;
  e.PrimTrans = in.Effect ? CaptionPrimTrans[s] : 0;
  e.ShadowColor = COLORREF(CaptionShadowColor[s]);
  e.OutlineColor = COLORREF(CaptionOutlineColor[s]);
  e.BakColor = COLORREF(CaptionBakColor[s]);
  e.OnStockEVR = in.OnStockEVR;
  e.Shadow = CaptionShadow[s];
  e.Outline = CaptionOutline[s];
  e.Bkgnd = CaptionBkgnd[s];
  return e;
}
}  // namespace

void DrawCaptionTextGdi(const TCaptionLayoutInput& in, const QString& text, int x, int y, COLORREF colour,
                        POINT gdiShadow, POINT directShadow) {
  const int s = std::clamp(in.StyleIndex, 0, 3);
  TCanvas& c = *in.Canvas;
  // A GDI path records GDI calls only, so a caller that records one must not get Direct2D output.
  const bool direct = CaptionDirectWrite && !in.PathFlag;
  TCaptionTextEffects e = captionEffects(in);
  // The shadow goes first so that the text covers it where they overlap.
  if (CaptionShadow[s]) {
    const POINT d = direct ? directShadow : gdiShadow;
    c.Font.Color = COLORREF(CaptionShadowColor[s]);
    e.ShadowPass = true;
    if (direct) DirectWriteCaptionTextOut(c, x + d.x, y + d.y, e, -1, text);
    else c.TextOut(x + d.x, y + d.y, text);
  }
  c.Font.Color = colour;
  e.ShadowPass = false;
  if (direct) DirectWriteCaptionTextOut(c, x, y, e, -1, text);
  else c.TextOut(x, y, text);
}

void DrawCaptionTextRasterized(const TCaptionLayoutInput& in, const TCaptionMode& m, const QString& text, int x, int y,
                               COLORREF colour, int widen, int shadowOffset) {
  if (text.isEmpty()) return;
  const int s = std::clamp(in.StyleIndex, 0, 3);
  const TPProcBindings& b = PProcBindings();
  void* ras = b.Rasterizer[0];
  HDC dc = in.Canvas->Handle();
  // The glyphs are recorded as a path at the origin; their place comes in only with rasterizing
  // and drawing. The steps build on each other: path, scaling, scan conversion, widening for the
  // outline, then the mask that all draws below share.
  b.Ras_BeginPath(ras, dc);
  TextOutW(dc, 0, 0, text);
  b.Ras_EndPath(ras, dc);
  if (m.sx != 100 || m.sy != 100) b.Ras_Transform(ras, 0, 0, double(m.sx), double(m.sy), 0, 0, 0);
  b.Ras_ScanConvert(ras);
  const bool outline = CaptionOutline[s] && CaptionOutlineDepth[s] > 0;
  if (outline) b.Ras_CreateWidenedRegion(ras, widen);
  const double blur = b.UtilsLibraryPresent && CaptionOutline[s] && in.NoBrush ? CaptionGBlur[s] : 0.0;
  b.Ras_Rasterize(ras, (x / 8) & 7, y & 7, 0, blur);
  TRasSurface surface;
  // A direct target replaces the picture entirely, so Dib is not touched in that case.
  if (in.DirectBits) {
    surface.Width = in.Width;
    surface.Height = in.Height;
    surface.Bits = in.DirectBits;
    surface.Pitch = in.DirectPitch;
  } else {
    surface.Width = in.Dib->Width();
    surface.Height = in.Dib->Height();
    surface.Bits = in.Dib->PBits();
    surface.Pitch = in.Dib->Width() * 4;
  }
  const RECT clip{0, 0, surface.Width, surface.Height};
  RECT bounds{};
  const bool sse2 = CPUFeatures().HasSSE2;
  auto draw = [&](int px, int py, COLORREF c, int trans, bool body, bool border) {
    const DWORD words[2] = {CaptionColourWord(c, in.Effect ? trans : 0), 0xFFFFFFFF};
    b.Ras_Draw(&surface, sse2, ras, &bounds, &clip, nullptr, px, py, words, body, border);
  };
  // Shadow, outline and body are drawn in this order, each over the one before. x already carries
  // its finer unit and y does not, so only y is multiplied by 8: with x = 800, y = 50 and an
  // offset of 3, the body goes to (800, 400) and the shadow to (824, 424).
  if (CaptionShadow[s])
    draw(shadowOffset * 8 + x, (shadowOffset + y) * 8, COLORREF(CaptionShadowColor[s]), CaptionShadowTrans[s], true,
         outline);
  if (outline) draw(x, y * 8, COLORREF(CaptionOutlineColor[s]), CaptionOutlineTrans[s], false, true);
  draw(x, y * 8, colour, CaptionPrimTrans[s], true, false);
}

int CaptionLineCounter() { return gLineCounter; }
void SetCaptionLineCounter(int value) { gLineCounter = value; }

// Packs a colour for the rasterizer, whose top byte is opacity, the reverse of the setting:
// transparency 55 passes 200 to RasterizerOpacity. Values outside 0 to 255 are clamped, so 300
// counts as fully transparent.
DWORD CaptionColourWord(COLORREF colour, int transparency) {
  return (SwapRedBlue(colour) & 0xFFFFFF) | (RasterizerOpacity(255 - std::clamp(transparency, 0, 255)) << 24);
}

void DrawCaptionLines(const TCaptionLayoutInput& in, const TCaptionMode& m, const TCaptionMetrics& metrics, int wrap,
                      TCaptionCalList& lines) {
  TRunDrawer drawer(in, m, metrics, wrap);
  // Must be set before DrawLines, which picks the body colour from it first. Only FAlt comes from
  // outside the input, and 0 leaves the style set's primary colour in use.
  drawer.FAlt = CaptionAlternativeColor();
  drawer.DrawLines(lines);
}
