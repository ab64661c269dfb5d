/*
 * Turns played sound into a picture in three steps. UpdateSoundData stores the newest block and
 * its format under FBlockLock; TimerStep copies a short window out under the same lock, analyses
 * it unlocked and invalidates; DrawTo paints what the analysers hold last. FVisType picks both
 * analyser and painter: 0 to 2 bars, 3 to 5 scope, 6 nothing, 7 and up meters. TimerStep and
 * DrawTo also refresh FAcceptsSound, so a hidden control stops the copying.
 */
#include "controls/SkinAudioVisual.h"
#include "controls/SkinLabel.h"
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
constexpr std::uint32_t kClearRow = 0x010101;
// A bitmap mode other than copy and the alpha modes draws with the source's colour key.
constexpr int kColourKeyed = 1;

std::uint32_t pixelOf(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r & 0xFF) << 16) | (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF);
}

// Each of red, green and blue a step k / n of the way from start to end (TColor is 0x00BBGGRR).
std::uint32_t between(TColor start, TColor end, std::int64_t k, std::int64_t n) {
  // TColor keeps red in its low byte, so shift 0 is red. Halfway (k 50 of n 100) from red to green
  // gives red 255 - 127 = 128 and green 127. n must not be 0.
  const auto part = [&](int shift) {
    const std::int64_t s = (start >> shift) & 0xFF, e = (end >> shift) & 0xFF;
    return int(s + (e - s) * k / n);
  };
  return pixelOf(part(0), part(8), part(16));
}

std::uint32_t pixelOf(TColor c) { return ColorOf(c).rgb() | 0xFF000000u; }

bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// The part of the back bitmap that may be drawn on; right and bottom are exclusive.
struct TClip {
  int left, top, right, bottom;
  void set(TFastDIB& dib, int x, int y, std::uint32_t colour) const {
    if (x >= left && x < right && y >= top && y < bottom) dib.SetPixel(x, y, colour);
  }
  void fill(TFastDIB& dib, int x0, int y0, int x1, int y1, std::uint32_t colour) const {
    x0 = std::max(x0, left), y0 = std::max(y0, top), x1 = std::min(x1, right), y1 = std::min(y1, bottom);
    if (x1 > x0 && y1 > y0) dib.FillRect(x0, y0, x1 - x0, y1 - y0, colour);
  }
  // A pen line as the system draws it: the end point is left out.
  void line(TFastDIB& dib, int x0, int y0, int x1, int y1, std::uint32_t colour) const {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's algorithm: err weighs the x step against the y step, with dy kept negative. From
    // (0, 0) to (2, 1) it sets (0, 0) and (1, 1); equal ends draw nothing.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
      set(dib, x0, y0, colour);
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
};
}  // namespace

std::uint32_t TSkinAudioVisual::Now() {
  using namespace std::chrono;
  // The cast wraps after about 49.7 days; unsigned differences between two readings stay right
  // across the wrap.
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TSkinAudioVisual::TSkinAudioVisual(TWinControl* aOwner) : TBaseSkinControl(aOwner), FWaveBuffer(WaveBufferSize, 0) {
  FSpectrum.MinY = 0;
  FSpectrum.MaxY = 255;
  // 512 points, so that all 256 values the bars walk carry the spectrum (with 256 points only
  // the lower half would).
  FSpectrum.SetFFTSize(fts512);
  FSpectrum.MixChannels = true;
  FWaveform.MinY = -200;
  FWaveform.MaxY = 200;
  FWaveform.MixChannels = true;
  FTimer = std::make_unique<QTimer>();
  FTimer->setInterval(FRefreshTime);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { TimerStep(); });
}

TSkinAudioVisual::~TSkinAudioVisual() = default;

void TSkinAudioVisual::UpdateSoundData(const void* p, int len, int bps, int nch, int srate, bool isfloat) {
  if (!FAcceptsSound.load(std::memory_order_relaxed) || !p || len <= 0) return;
  const int n = std::min(len, WaveBufferSize);
  std::lock_guard<std::mutex> lock(FBlockLock);
  std::memcpy(FWaveBuffer.data(), p, std::size_t(n));
  FValidLen = n;
  // Stamped under the lock with the data, because TimerStep derives the position inside the block
  // from this age.
  FOldTime = Now();
  FBPS = bps;
  FNch = nch;
  FSRate = srate;
  FIsFloat = isfloat;
}

void TSkinAudioVisual::SetActive(bool value) {
  if (FActive.exchange(value) == value) return;
  {
    std::lock_guard<std::mutex> lock(FBlockLock);
    std::fill(FWaveBuffer.begin(), FWaveBuffer.end(), 0);
  }
  // The timer runs only while the display is on, so an idle display wakes nothing.
  auto apply = [this, value] {
    if (value) FTimer->start();
    else FTimer->stop();
    Invalidate();
  };
  // A QTimer may be started and stopped only on its own thread. The queued call carries value by
  // copy and is dropped if the timer is destroyed first.
  if (onGuiThread()) apply();
  else QMetaObject::invokeMethod(FTimer.get(), apply, Qt::QueuedConnection);
}

int TSkinAudioVisual::TimerInterval() const { return FTimer->interval(); }
bool TSkinAudioVisual::TimerRunning() const { return FTimer->isActive(); }

void TSkinAudioVisual::SetRefreshTime(int value) {
  if (value == FRefreshTime) return;
  // Zero or less gives 50 ms, and 1 to 5 become 5.
  FRefreshTime = value <= 0 ? 50 : value <= 5 ? 5 : value;
  FTimer->setInterval(FRefreshTime);
}

void TSkinAudioVisual::SetBarWidth(int value) {
  if (value == FBarWidth) return;
  FBarWidth = value;
  BuildBarGradient();
}

void TSkinAudioVisual::SetBarDistance(int value) {
  if (value == FBarDistance) return;
  FBarDistance = value;
  BuildBarGradient();
}

void TSkinAudioVisual::SetBarStartColor(TColor value) {
  if (value == FBarStartColor) return;
  FBarStartColor = value;
  BuildBarGradient();
}

void TSkinAudioVisual::SetBarEndColor(TColor value) {
  if (value == FBarEndColor) return;
  FBarEndColor = value;
  BuildBarGradient();
}

void TSkinAudioVisual::Resize() {
  TBaseSkinControl::Resize();
  // The gradient is as high as the control: the skin sets the colours before the layout.
  if (FBarBmp.Height() != FHeight) BuildBarGradient();
}

void TSkinAudioVisual::BuildBarGradient() {
  FBarBmp.SetSize(std::max(0, FBarWidth), std::max(0, FHeight));
  FBarBmp.SetTransparentColor(kClearRow);
  // At least 1, as a modulus of 0 is undefined. LineDivide 3 colours rows 0, 3, 6 and so on; the
  // rows between hold the key colour and stay see-through.
  const int divide = std::max(1, LineDivide);
  for (int i = 0; i < FBarBmp.Height() && FBarBmp.Width() > 0; ++i) {
    const std::uint32_t colour = i % divide != 0 ? kClearRow : between(FBarStartColor, FBarEndColor, i + 1, FHeight);
    FillDWords(FBarBmp.GetScanLine(i), std::size_t(FBarBmp.Width()), colour);
  }
  Invalidate();
}

// The age counts in whole 8 ms steps, which also turns bits into bytes. At 44100 Hz, 16 bits, 2
// channels and e = 100: 44 * 12 * 16 * 2 = 16896 bytes, that is 96 ms of 44 frames each.
std::int64_t TSkinAudioVisual::AnalysisOffset(std::uint32_t e, int srate, int bps, int nch, int validLen) {
  const std::int64_t size = std::int64_t(bps) * AnalysisFrames * nch / 8;
  std::int64_t offset = std::int64_t(srate / 1000) * (e / 8) * bps * nch;
  // Once the block has played out, its last 512 frames stay selected; a block shorter than that
  // gives a negative number, raised to 0 at the end.
  offset = std::min(offset, validLen - size);
  const std::int64_t frame = std::int64_t(bps) * nch / 8;
  // Rounds down to a whole frame; a start inside one would swap channels or split samples.
  if (frame > 0) offset = offset / frame * bps * nch / 8;
  return std::max<std::int64_t>(offset, 0);
}

void TSkinAudioVisual::TimerStep() { TimerStep(Now()); }

void TSkinAudioVisual::TimerStep(std::uint32_t now) {
  // Comes before the early return so that a hidden control also clears the flag.
  FAcceptsSound = FNeedPaint && FVisible;
  if (!FNeedPaint || !FVisible || !FActive) return;
  int bps, nch;
  bool isFloat;
  std::int64_t size;
  {
    std::lock_guard<std::mutex> lock(FBlockLock);
    if (FBPS <= 0 || FNch <= 0) return;
    bps = FBPS, nch = FNch, isFloat = FIsFloat;
    size = std::int64_t(bps) * AnalysisFrames * nch / 8;
    const std::int64_t offset = AnalysisOffset(now - FOldTime, FSRate, bps, nch, FValidLen);
    size = std::clamp<std::int64_t>(size, 0, WaveBufferSize - offset);
    // Copied so that the analysis runs without the lock and the streaming thread waits for no more
    // than this copy.
    FWindow.assign(FWaveBuffer.begin() + offset, FWaveBuffer.begin() + offset + size);
  }
  FDrawBPS = bps, FDrawNch = nch;
  try {
    if (FVisType <= 2 || FVisType >= 7) {
      FSpectrum.Logarithmic = FVisType >= 7;
      // Only the meters read a second channel row, and only for sound with two channels or more;
      // the bars need one mixed spectrum.
      FSpectrum.MixChannels = nch < 2 || FVisType < 7;
      FSpectrum.Process(FWindow.data(), int(size), bps, nch, isFloat);
    } else {
      FWaveform.Process(FWindow.data(), int(size), bps, nch, isFloat);
    }
  } catch (...) {
    // The frame repaints from the analysers' last output.
  }
  Invalidate();
}

void TSkinAudioVisual::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TBaseSkinControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || FVisType > 6) return;
  // A click steps from 0 to 6 and back to 0, with 6 as the blank stage; the meter types ignore it.
  FVisType = FVisType == 6 ? 0 : FVisType + 1;
  Invalidate();
}

void TSkinAudioVisual::DrawTo(TFastDIB& Dib) {
  TBaseSkinControl::DrawTo(Dib);
  FAcceptsSound = FNeedPaint && FVisible;
  if (!FNeedPaint || !FActive || FVisType == 6 || FDrawBPS <= 0 || FDrawNch <= 0) return;
  if (FVisType <= 2) drawBars(Dib, Now());
  else if (FVisType <= 5) drawScope(Dib);
  else drawMeters(Dib);
}

void TSkinAudioVisual::drawBars(TFastDIB& Dib, std::uint32_t now) {
  const TClip clip{std::max(FLeft, 0), std::max(FTop, 0), std::min(FLeft + FWidth, Dib.Width()),
                   std::min(FTop + FHeight, Dib.Height())};
  const int b = std::max(1, FBarWidth + FBarDistance);
  const int g = std::max(1, (FWidth - 2 * b) / b);
  if (FPeakValue.size() != Bins) FPeakValue.assign(Bins, 0);
  if (FMaxValue.size() != Bins) FMaxValue.assign(Bins, 0);
  if (FPeakTime.size() != Bins) FPeakTime.assign(Bins, 0);
  const std::int32_t* values = FSpectrum.Buffer()[0];
  const std::int32_t m = *std::max_element(values, values + 256);
  // Scales the loudest value to 256: a maximum of 64 gives f = 4. A silent spectrum keeps 1 to
  // avoid dividing by zero.
  const double f = m == 0 ? 1.0 : 256.0 / m;
  const int h0 = FHeight;
  const std::uint32_t peak = pixelOf(PeakColor);
  const RECT bounds = MakeRect(clip.left, clip.top, clip.right, clip.bottom);
  std::int64_t v = 0;
  int n = 0;
  for (int i = 0; i < 256; ++i) {
    v = std::max<std::int64_t>(v, values[i]);
    // v gathers the maximum of a group; a bar is drawn at every g-th value and at 255. Index 0
    // would close a group at once, so its value goes to the first bar.
    if (i == 0 || (i % g != 0 && i != 255)) continue;
    const int x = n++ * b;
    v = std::int64_t(double(v) * f);
    const int y = int(h0 - 1 - h0 * v / 256);
    if (PeakVisual) {
      // y counts from the top, so a smaller y is louder: it lifts the peak and restarts its hold
      // time. After PeakFallTime the peak drops PeakFallDistance pixels a paint until it lies
      // below y, when this branch puts it back on y.
      if (y < FPeakValue[i]) {
        FPeakValue[i] = y;
        FPeakTime[i] = now;
      } else if (std::uint32_t(now - PeakFallTime) >= FPeakTime[i]) {
        FPeakValue[i] += PeakFallDistance;
      }
      for (int j = 0; j < PeakHeight; ++j)
        clip.fill(Dib, FLeft + x, FTop + FPeakValue[i] + j, FLeft + x + FBarWidth, FTop + FPeakValue[i] + j + 1, peak);
    }
    // Lets bars sink gradually: 200 followed by silence paints 200, 190, 175, 160. The peak above
    // uses the value before this smoothing.
    if (FMaxValue[i] > v) {
      v = FMaxValue[i];
      FMaxValue[i] -= 15;
    } else {
      FMaxValue[i] = int(v - 10);
    }
    const int h = int(std::min<std::int64_t>((h0 - 1) * v / 256, h0));
    if (h > 0) {
      // Type 0 reads the gradient at the bar's own rows, so a colour belongs to a height; type 1
      // reads from row 0, so each bar's top has the start colour; type 2 uses one colour chosen by
      // v.
      if (FVisType == 0)
        DrawFastDIB(bounds, Dib, FLeft + x, FTop + h0 - h, FBarWidth, h, FBarBmp, 0, h0 - h, kColourKeyed);
      else if (FVisType == 1)
        DrawFastDIB(bounds, Dib, FLeft + x, FTop + h0 - h, FBarWidth, h, FBarBmp, 0, 0, kColourKeyed);
      else
        clip.fill(Dib, FLeft + x, FTop + h0 - h, FLeft + x + FBarWidth, FTop + h0, between(FBarStartColor, FBarEndColor, v, 255));
    }
    v = 0;
  }
}

void TSkinAudioVisual::drawScope(TFastDIB& Dib) {
  const TClip clip{std::max(FLeft, 0), std::max(FTop, 0), std::min(FLeft + FWidth, Dib.Width()),
                   std::min(FTop + FHeight, Dib.Height())};
  const std::uint32_t pen = pixelOf(OscColor);
  const std::int32_t* w = FWaveform.Buffer()[0];
  const int mid = FHeight / 2;
  int px = 0, py = mid;
  // Points right of the control fall outside the clip.
  for (int i = 0; i < std::min(VisualPoints, FWidth); ++i) {
    // The waveform is set to -200 to 200, so dividing by 400 spans the height: FHeight 100 and a
    // value of -100 give -25 + 50 = 25.
    const int y = int(std::int64_t(w[i]) * FHeight / 400 + mid);
    if (FVisType == 3) clip.set(Dib, FLeft + i, FTop + y, pen);
    else if (FVisType == 4) clip.line(Dib, FLeft + px, FTop + py, FLeft + i, FTop + y, pen);
    else clip.line(Dib, FLeft + i, FTop + mid, FLeft + i, FTop + y, pen);
    px = i, py = y;
  }
}

int TSkinAudioVisual::channelLevel(int ch) const {
  const std::int32_t* row = FSpectrum.Buffer()[ch];
  std::int64_t sum = 0;
  for (int i = 0; i < 64; ++i) sum += row[i];
  return int(std::clamp<std::int64_t>(sum, 0, 1 << 30));
}

void TSkinAudioVisual::drawMeters(TFastDIB& Dib) {
  const RECT bounds = MakeRect(std::max(FLeft, 0), std::max(FTop, 0), FLeft + FWidth, FTop + FHeight);
  if (FVisType == 8 && ImageCount < 1) return;
  for (int side = 0; side < 2; ++side) {
    const TFastDIB& picture = side == 0 ? FLeftImage : FRightImage;
    if (picture.Empty()) continue;
    int px = 0, py = 0;
    if (side == 1) (VertImage ? py : px) = VertImage ? FLeftImage.Height() : FLeftImage.Width();
    // Sound with one channel fills one row, so both sides show row 0.
    const int level = channelLevel(side == 1 && FDrawNch > 1 ? 1 : 0);
    if (FVisType == 7) {
      // A copy, because each paint rewrites the alpha and the skin's picture must keep its own.
      TFastDIB copy;
      picture.Clone(copy);
      // A mean of 128 on an opaque pixel gives alpha 128 with 255, but 1020, cut to 255, with 32.
      const int d = UseIncMode ? 32 : 255;
      for (int y = 0; y < copy.Height(); ++y) {
        std::uint32_t* row = copy.GetScanLine(y);
        for (int x = 0; x < copy.Width(); ++x) {
          std::int64_t a = std::int64_t(level / 64) * (row[x] >> 24) / d;
          if (a > 254) a = 255;
          row[x] = (row[x] & 0x00FFFFFFu) | (std::uint32_t(a) << 24);
        }
      }
      DrawFastDIB(bounds, Dib, FLeft + px, FTop + py, copy.Width(), copy.Height(), copy, 0, 0, dmAlpha);
    } else {
      const int fh = picture.Height() / ImageCount;
      // Above 255 frames the level has no step: the first frame shows.
      const int step = 255 / ImageCount;
      // Ten images give step 25, so level 1600 gives 50 / 25 = frame 2, counted from 0; the cap
      // keeps loud sound on the last frame.
      const int k = step > 0 ? std::min(level / 32 / step, ImageCount - 1) : 0;
      DrawFastDIB(bounds, Dib, FLeft + px, FTop + py, picture.Width(), fh, picture, 0, k * fh, kColourKeyed);
    }
  }
}
