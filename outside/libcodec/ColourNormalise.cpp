/*
 * Rewrites 8-bit planar pictures that are BT.709, full range or both as BT.601 studio range. The
 * matrix is worked out once per picture in floating point, stored as fixed-point integers and then
 * applied to bands of rows, which share it read-only.
 */
#include "outside/libcodec/ColourNormalise.h"

#include <algorithm>
#include "foundation/bands/RowBands.h"

namespace {

// Fraction bits of the coefficients: 1.0 is stored as 16384. Products with 8-bit samples stay far
// inside a 32-bit int.
constexpr int kShift = 14;

// Studio-range values relative to 16 and 128: Y' = y·Y + u·U + v·V for each output channel.
struct TCoefficients {
  // yu and yv are zero when only the range changes, as the matrix is then the identity.
  int yy, yu, yv;  // luma
  // Chroma needs no luma term: a grey has zero chroma under both standards.
  int uu, uv;      // Cb
  int vu, vv;      // Cr
};

// The YCbCr of a BT.709 picture expressed in BT.601 terms (both normalised: luma 0..1, chroma
// -0.5..0.5), then scaled for studio range; full-range input is scaled down to studio first.
TCoefficients coefficientsFor(TColourSource s) {
  double n[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (s.bt709) {
    auto toRgb = [](double kr, double kb, double m[3][3]) {
      const double kg = 1 - kr - kb;
      // R = y + 2(1-kr) pr; B = y + 2(1-kb) pb; G = (y - kr R - kb B) / kg
      m[0][0] = 1, m[0][1] = 0, m[0][2] = 2 * (1 - kr);
      m[2][0] = 1, m[2][1] = 2 * (1 - kb), m[2][2] = 0;
      m[1][0] = 1, m[1][1] = -kb * 2 * (1 - kb) / kg, m[1][2] = -kr * 2 * (1 - kr) / kg;
    };
    auto fromRgb = [](double kr, double kb, double m[3][3]) {
      const double kg = 1 - kr - kb;
      m[0][0] = kr, m[0][1] = kg, m[0][2] = kb;
      m[1][0] = -kr / (2 * (1 - kb)), m[1][1] = -kg / (2 * (1 - kb)), m[1][2] = 0.5;
      m[2][0] = 0.5, m[2][1] = -kg / (2 * (1 - kr)), m[2][2] = -kb / (2 * (1 - kr));
    };
    double a[3][3], b[3][3];
    // Decodes to RGB with the BT.709 weights and encodes again with those of BT.601; the product b
    // * a does both in one step.
    toRgb(0.2126, 0.0722, a);
    fromRgb(0.299, 0.114, b);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        n[i][j] = 0;
        for (int k = 0; k < 3; ++k) n[i][j] += b[i][k] * a[k][j];
      }
  }
  // Full-range white shows the scaling: yy becomes 14071, 255 * 14071 rounds to 219 after the
  // shift, and adding 16 gives 235.
  const double inY = s.fullRange ? 219.0 / 255.0 : 1.0, inC = s.fullRange ? 224.0 / 255.0 : 1.0;
  // The conversion to int cuts towards zero, so half is added away from zero to get the nearest
  // value.
  auto fix = [](double v) { return int(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5)); };
  TCoefficients c;
  c.yy = fix(n[0][0] * inY);
  // Chroma spans 224 steps and luma 219, so a chroma share added to luma is rescaled.
  c.yu = fix(n[0][1] * 219.0 / 224.0 * inC);
  c.yv = fix(n[0][2] * 219.0 / 224.0 * inC);
  c.uu = fix(n[1][1] * inC), c.uv = fix(n[1][2] * inC);
  c.vu = fix(n[2][1] * inC), c.vv = fix(n[2][2] * inC);
  return c;
}

inline std::uint8_t clip(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Works in chroma rows, each with all the luma rows it covers, so no two bands write the same row.
void convertRows(const TPlanarPicture& from, const TPlanarPicture& to, const TCoefficients& c, bool full,
                 int firstChromaRow, int endChromaRow) {
  constexpr int round = 1 << (kShift - 1);
  const int yOffset = full ? 0 : 16;
  const int bw = 1 << from.chromaShiftX, bh = 1 << from.chromaShiftY;
  const int chromaWidth = (from.width + bw - 1) >> from.chromaShiftX;
  for (int cy = firstChromaRow; cy < endChromaRow; ++cy) {
    const std::uint8_t* su = from.data[1] + std::ptrdiff_t(cy) * from.linesize[1];
    const std::uint8_t* sv = from.data[2] + std::ptrdiff_t(cy) * from.linesize[2];
    std::uint8_t* du = to.data[1] + std::ptrdiff_t(cy) * to.linesize[1];
    std::uint8_t* dv = to.data[2] + std::ptrdiff_t(cy) * to.linesize[2];
    // The last chroma row may cover fewer luma rows: at height 5 with halved chroma, row 2 covers
    // only one.
    const int rows = std::min(bh, from.height - cy * bh);
    for (int cx = 0; cx < chromaWidth; ++cx) {
      const int u = su[cx] - 128, v = sv[cx] - 128;
      // The chroma share and the rounding half are the same for the whole block, so they are
      // summed once.
      const int luma = c.yu * u + c.yv * v + round;
      du[cx] = clip(128 + ((c.uu * u + c.uv * v + round) >> kShift));
      dv[cx] = clip(128 + ((c.vu * u + c.vv * v + round) >> kShift));
      const int x0 = cx * bw, x1 = std::min(x0 + bw, from.width);
      for (int r = 0; r < rows; ++r) {
        const std::ptrdiff_t row = std::ptrdiff_t(cy * bh + r);
        const std::uint8_t* sy = from.data[0] + row * from.linesize[0];
        std::uint8_t* dy = to.data[0] + row * to.linesize[0];
        for (int x = x0; x < x1; ++x) dy[x] = clip(16 + ((c.yy * (sy[x] - yOffset) + luma) >> kShift));
      }
    }
  }
}

// Leaves the chroma planes of the target untouched.
void convertGray(const TPlanarPicture& from, const TPlanarPicture& to, const TCoefficients& c, bool full, int y0,
                 int y1) {
  const int yOffset = full ? 0 : 16;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* s = from.data[0] + std::ptrdiff_t(y) * from.linesize[0];
    std::uint8_t* d = to.data[0] + std::ptrdiff_t(y) * to.linesize[0];
    for (int x = 0; x < from.width; ++x) d[x] = clip(16 + ((c.yy * (s[x] - yOffset) + (1 << (kShift - 1))) >> kShift));
  }
}

}  // namespace

void NormaliseToBt601Studio(const TPlanarPicture& from, const TPlanarPicture& to, TColourSource source) {
  // Nothing is written to the target in this case, so the caller has to go on using the source
  // picture.
  if (!source.NeedsChange() || from.width <= 0 || from.height <= 0) return;
  const TCoefficients c = coefficientsFor(source);
  // Rounded up so that an odd last line is included: 1081 lines with halved chroma make 541 units.
  const int units = from.gray ? from.height : (from.height + (1 << from.chromaShiftY) - 1) >> from.chromaShiftY;
  RunInRowBands(units, std::size_t(from.width) * from.height * 3 / 2, [&](int first, int end) {
    if (from.gray) convertGray(from, to, c, source.fullRange, first, end);
    else convertRows(from, to, c, source.fullRange, first, end);
  });
}
