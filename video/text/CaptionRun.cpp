// The drawing pass of the caption layout: lines placed by alignment and dialogue indents, runs of
// equal style drawn with shadow, outline and body, ruby text centred over its base.
#include <algorithm>
#include <atomic>
#include <cmath>
#include "audio/dsp/DspUtils.h"
#include "codecs/postprocess/PProcBindings.h"
#include "foundation/options/OptionVariables.h"
#include "video/text/CaptionRun.h"
#include "video/text/DirectWrite.h"
#include "video/text/TextDrawing.h"

namespace {

std::atomic<int> gLineCounter{0};

bool sameRun(const TCaptionStyle* a, const TCaptionStyle* b) {
  if (!a || !b) return a == b;
  return a->IsEqual(b);
}

int rubyStep(const TCaptionStyle* r) { return r ? r->RubyStep : 0; }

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
      if (CaptionAutoParaAlign[s] && line.Caption.startsWith(u'-') && !line.Caption.endsWith(u'-')) {
        paraAlign = true;
        align = 0;
        qsizetype n = 0;
        while (n < line.Caption.size() && (line.Caption[n] == u' ' || line.Caption[n] == u'-')) ++n;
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
      // 5. The pen at the line's start.
      if (line.IsRubyLine) FY += FMetrics.L / 3;
      int x = align == 0   ? (FWrap - paragraph) / 2 + 4
              : align == 2 ? (FWrap - line.Width) - (FWrap - paragraph) / 2 - 4
                           : (FWrap - line.Width) / 2;
      FX = (x + (FIn.Width - FWrap) / 2) * FM.v;
      if (align == 0) FX += line.mislen;
      FBase = -1;
      FRubyCentred = false;
      // 6. Runs of equal style.
      QString gathered;
      const TCaptionStyle* current = nullptr;
      COLORREF colour = FBody;
      bool started = false;
      for (qsizetype i = 0; i < line.Caption.size(); ++i) {
        const TCaptionStyle* run = i < qsizetype(line.Style.size()) ? line.Style[std::size_t(i)] : nullptr;
        if (!started || !sameRun(run, current)) {
          if (started) flush(gathered, current, colour, line, i);
          enterRun(run, current, started);
          colour = runColour(run);
          current = run;
          started = true;
        }
        const QChar ch = line.Caption[i];
        gathered += ch.unicode() < 32 ? QChar(u' ') : ch;
      }
      if (started) flush(gathered, current, colour, line, line.Caption.size());
      // 7. The next line.
      FY += CaptionChHeight[s] + FMetrics.L;
      ++gLineCounter;
    }
  }

  TColor FAlt = 0;

 private:
  bool honourRuns() const { return CaptionHTML[FStyle]; }
  int scaled(LONG width) const { return int(std::int64_t(width) * FM.sx / 100 / FM.v); }

  // Sets the run's font; its colour (the body colour when it names none).
  COLORREF runColour(const TCaptionStyle* run) {
    try {
      ApplyCaptionFont(FC, FStyle, run, honourRuns());
    } catch (...) {
      return FBody;
    }
    if (!run || !honourRuns() || run->FontColor == 0x1FFFFFFF) return FBody;
    return COLORREF(run->FontColor) & 0xFFFFFF;
  }

  void enterRun(const TCaptionStyle* run, const TCaptionStyle* previous, bool started) {
    const int step = rubyStep(run), before = started ? rubyStep(previous) : 0;
    if (step == 1 && (before == 2 || FBase < 0)) {
      FBase = FX;
      FRubyCentred = false;
    } else if (step == 2 && before != 1) {
      FBase = FX;
      FRubyCentred = false;
    } else if (step == 0) {
      FBase = -1;
      FRubyCentred = false;
    }
    if (step != 2) SetTextCharacterExtra(FC.Handle(), CaptionChWidth[FStyle] * FM.t);
  }

  // Draws the gathered run and moves the pen past it.
  void flush(QString& gathered, const TCaptionStyle* run, COLORREF colour, const TCaptionCalRec& line, qsizetype next) {
    if (!gathered.isEmpty()) {
      QString rubySpan;
      if (rubyStep(run) == 2)
        for (qsizetype j = next - gathered.size(); j < line.Caption.size(); ++j) {
          const TCaptionStyle* r = j < qsizetype(line.Style.size()) ? line.Style[std::size_t(j)] : nullptr;
          if (rubyStep(r) != 2) break;
          rubySpan += line.Caption[j];
        }
      const int width = scaled(FC.TextExtent(gathered).cx);
      drawRun(gathered, run, colour, rubySpan);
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
        FC.Font.Height = -std::max(1, std::abs(size) / 2);
        if (!FRubyCentred) {
          FBase += ((FX - FBase) - scaled(FC.TextExtent(rubySpan.isEmpty() ? text : rubySpan).cx)) / 2;
          FRubyCentred = true;
        }
        x = FBase;
        y = FY - FMetrics.L / 2;
        FBase += scaled(FC.TextExtent(text).cx);
        a = 2;
      }
      if (colour == 0) colour = FIn.FallbackColor;
      if (FM.Raster) drawRasterized(text, x, y, a, colour);
      else drawGdi(text, x, y, a, colour);
    } catch (...) {
    }
    FC.Font.Height = size;
    SetTextCharacterExtra(FC.Handle(), extra);
  }

  TCaptionTextEffects effects() const {
    const int s = FStyle;
    TCaptionTextEffects e;
    e.NoEffect = FIn.NoEffect;
    e.DrawMode = CaptionDrawMode;
    e.LineIndex = gLineCounter;
    e.Style = s;
    e.ShadowDepth = float(CaptionShadowDepth[s]);
    e.OutlineDepth = float(CaptionOutlineDepth[s]);
    e.ShadowTrans = FIn.Effect ? CaptionShadowTrans[s] : 0;
    e.OutlineTrans = FIn.Effect ? CaptionOutlineTrans[s] : 0;
    e.BakTrans = FIn.Effect ? CaptionBakTrans[s] : 0;
    e.PrimTrans = FIn.Effect ? CaptionPrimTrans[s] : 0;
    e.ShadowColor = COLORREF(CaptionShadowColor[s]);
    e.OutlineColor = COLORREF(CaptionOutlineColor[s]);
    e.BakColor = COLORREF(CaptionBakColor[s]);
    e.OnStockEVR = FIn.OnStockEVR;
    e.Shadow = CaptionShadow[s];
    e.Outline = CaptionOutline[s];
    e.Bkgnd = CaptionBkgnd[s];
    return e;
  }

  void drawGdi(const QString& text, int x, int y, int a, COLORREF colour) {
    const int s = FStyle;
    const bool direct = CaptionDirectWrite && !FIn.PathFlag;
    TCaptionTextEffects e = effects();
    if (CaptionShadow[s]) {
      const int k = direct ? (CaptionOutline[s] ? 8 : 5) : (CaptionOutline[s] ? 17 : 10);
      const int d = CaptionShadowDepth[s];
      const int dx = int(std::lrint((d + k) * FMetrics.W / 200.0)) / a;
      const int dy = int(std::lrint((d + k) * FMetrics.L / 200.0)) / a;
      FC.Font.Color = COLORREF(CaptionShadowColor[s]);
      e.ShadowPass = true;
      if (direct) DirectWriteCaptionTextOut(FC, x + dx, y + dy, e, -1, text);
      else FC.TextOut(x + dx, y + dy, text);
    }
    FC.Font.Color = colour;
    e.ShadowPass = false;
    if (direct) DirectWriteCaptionTextOut(FC, x, y, e, -1, text);
    else FC.TextOut(x, y, text);
  }

  void drawRasterized(const QString& text, int x, int y, int a, COLORREF colour) {
    if (text.isEmpty()) return;
    const int s = FStyle;
    const TPProcBindings& b = PProcBindings();
    void* ras = b.Rasterizer[0];
    HDC dc = FC.Handle();
    b.Ras_BeginPath(ras, dc);
    TextOutW(dc, 0, 0, text);
    b.Ras_EndPath(ras, dc);
    if (FM.sx != 100 || FM.sy != 100) b.Ras_Transform(ras, 0, 0, double(FM.sx), double(FM.sy), 0, 0, 0);
    b.Ras_ScanConvert(ras);
    const bool outline = CaptionOutline[s] && CaptionOutlineDepth[s] > 0;
    if (outline) b.Ras_CreateWidenedRegion(ras, CaptionOutlineDepth[s] * FMetrics.W / 20 / a);
    const double blur = b.UtilsLibraryPresent && CaptionOutline[s] && FIn.NoBrush ? CaptionGBlur[s] : 0.0;
    b.Ras_Rasterize(ras, (x / 8) & 7, y & 7, 0, blur);
    TRasSurface surface;
    surface.Width = FIn.Width;
    surface.Height = FIn.Height;
    if (FIn.DirectBits) {
      surface.Bits = FIn.DirectBits;
      surface.Pitch = FIn.DirectPitch;
    } else {
      surface.Width = FIn.Dib->Width();
      surface.Height = FIn.Dib->Height();
      surface.Bits = FIn.Dib->PBits();
      surface.Pitch = FIn.Dib->Width() * 4;
    }
    const RECT clip{0, 0, surface.Width, surface.Height};
    RECT bounds{};
    const bool sse2 = CPUFeatures().HasSSE2;
    auto draw = [&](int px, int py, COLORREF c, int trans, bool body, bool border) {
      const DWORD words[2] = {CaptionColourWord(c, FIn.Effect ? trans : 0), 0xFFFFFFFF};
      b.Ras_Draw(&surface, sse2, ras, &bounds, &clip, nullptr, px, py, words, body, border);
    };
    if (CaptionShadow[s]) {
      const int off = CaptionShadowDepth[s] * FMetrics.W / 40 / a;
      draw(off * 8 + x, (off + y) * 8, COLORREF(CaptionShadowColor[s]), CaptionShadowTrans[s], true, outline);
    }
    if (outline) draw(x, y * 8, COLORREF(CaptionOutlineColor[s]), CaptionOutlineTrans[s], false, true);
    draw(x, y * 8, colour, CaptionPrimTrans[s], true, false);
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

int CaptionLineCounter() { return gLineCounter; }

DWORD CaptionColourWord(COLORREF colour, int transparency) {
  return (SwapRedBlue(colour) & 0xFFFFFF) | (RasterizerOpacity(255 - std::clamp(transparency, 0, 255)) << 24);
}

void DrawCaptionLines(const TCaptionLayoutInput& in, const TCaptionMode& m, const TCaptionMetrics& metrics, int wrap,
                      TCaptionCalList& lines) {
  TRunDrawer drawer(in, m, metrics, wrap);
  drawer.FAlt = CaptionAlternativeColor();
  drawer.DrawLines(lines);
}
