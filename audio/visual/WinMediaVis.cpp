/*
 * Draws each frame into DrawBMP from two prepared pictures, the background in Back and a
 * full-height bar in Bar, and then stretches it onto the caller's device context. A frame starts
 * as a blend of BlendBMP, the copy of the last picture, with Back, and ends by refreshing that
 * copy. Preset 0 draws bars, 1 waves, and 2 bars and then waves, so there the waves are blended
 * over the bars just drawn.
 */
#include "audio/visual/WinMediaVis.h"
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "audio/visual/AlphaBlend.h"
#include "foundation/language/MessageTexts.h"
#include "platform/gfx/Gdi.h"

namespace {
// COLORREF keeps red in the low byte and the bitmap keeps blue there, so the two change places:
// 0xEBFFD5 becomes 0xFFD5FFEB.
std::uint32_t pixelOf(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF) | 0xFF000000u; }

// Row y of height rows: each of red, green and blue a rounded linear step from start to end.
void fillGradient(TFastDIB& dib, COLORREF start, COLORREF end) {
  const int h = dib.Height();
  for (int y = 0; y < h; ++y) {
    auto channel = [&](int shift) {
      const int a = int(start >> shift & 0xFF), b = int(end >> shift & 0xFF);
      // Divides by h, not h - 1, so the last row stops just short of the end colour: from 213 to 3
      // over 201 rows it is 4.
      return COLORREF(a + int(std::lround(double(b - a) * y / h))) << shift;
    };
    dib.FillRect(0, y, dib.Width(), 1, pixelOf(channel(0) | channel(8) | channel(16)));
  }
}

// Reads from the source's left edge and drops pixels outside either bitmap. At width 300 the strip
// of band 42 starts at 295 and keeps five of its seven columns.
void copyRect(const TFastDIB& from, int fromY, TFastDIB& to, int x, int y, int width, int height) {
  for (int r = 0; r < height; ++r) {
    const int sy = fromY + r, dy = y + r;
    if (sy < 0 || sy >= from.Height() || dy < 0 || dy >= to.Height()) continue;
    const int x0 = std::max(0, x), x1 = std::min(to.Width(), x + width);
    for (int dx = x0; dx < x1; ++dx)
      if (dx - x < from.Width()) to.SetPixel(dx, dy, from.GetPixel(dx - x, sy));
  }
}

HRESULT giveText(BSTR* out, const QString& text) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text);
  return S_OK;
}
}  // namespace

// A new peak holds for 31 calls, then falls by 0.4, 0.44 and so on, up to 2 a call. The bar falls
// by 11 - falloff while more than 4 above s, then snaps to it: with falloff 8 and s 10, a bar at
// 20 goes to 17, 14 and 10.
void TVisBand::Step(int s, int falloff, int& bar, float& peak) {
  if (float(s) > Peak) {
    Peak = float(s);
    PeakWait = 0;
    PeakFallOff = 0.4f;
  } else if (PeakWait <= 30) {
    ++PeakWait;
  } else {
    Peak -= PeakFallOff;
    PeakFallOff = std::min(2.0f, PeakFallOff * 1.1f);
    if (Peak < 0) Peak = 0;
  }
  if (Bar > s + 4)
    Bar = std::max(0, Bar - (11 - falloff));
  else
    Bar = s;
  bar = Bar;
  peak = Peak;
}

TWinMediaVis::TWinMediaVis(int width, int height) : TComObject(QStringLiteral("Built-in visualisation")) { CreateBitmap(width, height); }

void TWinMediaVis::CreateBitmap(int visWidth, int visHeight) {
  DrawBMP.SetSize(visWidth, visHeight);
  BlendBMP.SetSize(visWidth, visHeight);
  DrawBMP.FillRect(0, 0, visWidth, visHeight, 0xFF000000u);
  BlendBMP.FillRect(0, 0, visWidth, visHeight, 0xFF000000u);
  // UpdateBar takes its sizes from Back and Bar, so both are set before it runs.
  Back.SetSize(visWidth, visHeight);
  Bar.SetSize(7, visHeight + 1);
  UpdateBar();
}

void TWinMediaVis::UpdateBar() {
  const std::uint32_t grid = pixelOf(fBack);
  TFastDIB bar;
  bar.SetSize(Bar.Width(), Bar.Height());
  fillGradient(bar, fBarStart, fBarEnd);
  for (int x = 0; x < bar.Width(); x += 2) bar.FillRect(x, 0, 1, bar.Height(), grid);
  for (int y = 1; y < bar.Height(); y += 2) bar.FillRect(0, y, bar.Width(), 1, grid);
  bar.Clone(Bar);
  TFastDIB back;
  back.SetSize(Back.Width(), Back.Height());
  fillGradient(back, fBackStart, fBackEnd);
  for (int y = 0; y < back.Height(); y += 2) back.FillRect(0, y, back.Width(), 1, grid);
  // Leaves columns 2, 4 and 6 of each seven open, which is where the open columns 1, 3 and 5 of a
  // bar drawn at 7 * i + 1 land.
  for (int j = 0; j < BandCount; ++j)
    for (int offset : {0, 1, 3, 5})
      if (7 * j + offset < back.Width()) back.FillRect(7 * j + offset, 0, 1, back.Height(), grid);
  back.Clone(Back);
}

void TWinMediaVis::drawBars(const TTimedLevel& levels) {
  BlendFastDIB(BlendBMP, Back, DrawBMP, 2);
  const int h = DrawBMP.Height();
  for (int i = 0; i < BandCount; ++i) {
    const std::uint8_t* row = levels.frequency[0];
    const int level = *std::max_element(row + BandEdges[i], row + BandEdges[i + 1]);
    // The cap leaves room for the two that EvenUp adds: at height 200, level 255 gives 253, is cut
    // to 198 and becomes a full bar of 200.
    const int s = std::min(level * h / (h + 1), h - 2);
    int bar = 0;
    float peak = 0;
    fBands[std::size_t(i)].Step(s, fFalloff, bar, peak);
    const int v = EvenUp(bar), p = EvenUp(int(std::lround(peak)));
    // Bar has one row more than the view, so view row y shows strip row y + 1, and the strip's
    // open even rows meet the background's open odd rows.
    if (v > 0) copyRect(Bar, Bar.Height() - v, DrawBMP, 7 * i + 1, h - v, 7, v);
    if (p > 0) copyRect(Bar, h - p + 1, DrawBMP, 7 * i + 1, h - p, 7, 1);
  }
  DrawBMP.Clone(BlendBMP);
}

void TWinMediaVis::drawWaves(const TTimedLevel& levels) {
  BlendFastDIB(BlendBMP, Back, DrawBMP, 2);
  const int w = std::min(DrawBMP.Width(), SA_BUFFER_SIZE), h = DrawBMP.Height();
  if (QImage* canvas = DrawBMP.GetCanvas()) {
    QPainter painter(canvas);
    for (int r = 0; r < 2; ++r) {
      painter.setPen(r == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255));
      QPoint last;
      for (int x = 0; x < w; ++x) {
        // 127 is the middle line: at height 200 it lies on row 100, while 0 gives row 1 and 254
        // gives row 199.
        const QPoint at(x, h / 2 + (h / 2 * (int(levels.waveform[r][x]) - 127)) / 128);
        if (x > 0) painter.drawLine(last, at);
        last = at;
      }
    }
  }
  DrawBMP.Clone(BlendBMP);
}

HRESULT TWinMediaVis::Render(TTimedLevel* levels, HDC dc, RECT* rect) {
  if (!levels || DrawBMP.Empty()) return E_POINTER;
  // The picture moves on even without a device context. A preset number other than 0 to 2 draws
  // nothing new, and the last picture is shown again.
  if (FCurrentPreset == 0 || FCurrentPreset == 2) drawBars(*levels);
  if (FCurrentPreset == 1 || FCurrentPreset == 2) drawWaves(*levels);
  if (dc && rect) {
    HDC source = CreateBitmapDC(DrawBMP.PBits(), DrawBMP.Width(), DrawBMP.Height(), DrawBMP.Width() * 4);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, source, 0, 0, DrawBMP.Width(),
               DrawBMP.Height(), SRCCOPY);
    DeleteDC(source);
  }
  return S_OK;
}

HRESULT TWinMediaVis::GetCapabilities(DWORD* capabilities) {
  if (!capabilities) return E_POINTER;
  *capabilities = 0;
  return S_OK;
}

HRESULT TWinMediaVis::GetTitle(BSTR* title) { return giveText(title, BuiltInVis4Msg); }

HRESULT TWinMediaVis::GetPresetTitle(LONG preset, BSTR* title) {
  return giveText(title, preset == 0 ? BuiltInVis1Msg : preset == 1 ? BuiltInVis2Msg : preset == 2 ? BuiltInVis3Msg : QString());
}

HRESULT TWinMediaVis::GetPresetCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 3;
  return S_OK;
}

HRESULT TWinMediaVis::SetCurrentPreset(LONG preset) {
  FCurrentPreset = int(preset);
  return S_OK;
}

HRESULT TWinMediaVis::GetCurrentPreset(LONG* preset) {
  if (!preset) return E_POINTER;
  *preset = FCurrentPreset;
  return S_OK;
}
