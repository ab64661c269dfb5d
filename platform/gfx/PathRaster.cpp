#include "platform/gfx/PathRaster.h"

#include <QPainter>
#include <xmmintrin.h>
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// Signed areas per pixel: each row holds width + 2 cells, the last ones taking what falls at or
// right of the area's right edge.
class TAccumulator {
 public:
  TAccumulator(int w, int h) : FW(w), FH(h), FStride(w + 2), FCells(std::size_t(FStride) * std::size_t(h), 0.f) {}

  void Line(QPointF a, QPointF b) {
    // Clip to the rows; what lies left of the area keeps its winding at column 0, and what lies
    // right of it adds nothing inside.
    if (a.y() == b.y()) return;
    float dir = 1;
    if (a.y() > b.y()) {
      std::swap(a, b);
      dir = -1;
    }
    if (b.y() <= 0 || a.y() >= FH) return;
    const double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    if (a.y() < 0) a = QPointF(a.x() - a.y() * dxdy, 0);
    if (b.y() > FH) b = QPointF(a.x() + (FH - a.y()) * dxdy, FH);
    // Split where the line crosses the left and right edges, so each piece lies on one side.
    double ys[4] = {a.y(), 0, 0, b.y()};
    int n = 1;
    for (const double edge : {0.0, double(FW)}) {
      if (dxdy == 0) break;
      const double t = a.y() + (edge - a.x()) / dxdy;
      if (t > a.y() && t < b.y()) ys[n++] = t;
    }
    std::sort(ys + 1, ys + n);
    ys[n] = b.y();
    for (int i = 0; i < n; ++i) {
      const double y0 = ys[i], y1 = ys[i + 1];
      const double x0 = a.x() + (y0 - a.y()) * dxdy, x1 = a.x() + (y1 - a.y()) * dxdy;
      piece(std::clamp(x0, 0.0, double(FW)), y0, std::clamp(x1, 0.0, double(FW)), y1, dir);
    }
  }

  void Resolve(QImage& mask) const {
    for (int y = 0; y < FH; ++y) {
      const float* c = FCells.data() + std::size_t(y) * std::size_t(FStride);
      std::uint8_t* out = mask.scanLine(y);
      // Running sums four cells at a time: each lane adds the lanes before it, then the carry.
      const __m128 sign = _mm_set1_ps(-0.f), one = _mm_set1_ps(1.f), scale = _mm_set1_ps(255.f), half = _mm_set1_ps(0.5f);
      __m128 carry = _mm_setzero_ps();
      int x = 0;
      for (; x + 4 <= FW; x += 4) {
        __m128i v = _mm_castps_si128(_mm_loadu_ps(c + x));
        v = _mm_castps_si128(_mm_add_ps(_mm_castsi128_ps(v), _mm_castsi128_ps(_mm_slli_si128(v, 4))));
        v = _mm_castps_si128(_mm_add_ps(_mm_castsi128_ps(v), _mm_castsi128_ps(_mm_slli_si128(v, 8))));
        const __m128 sums = _mm_add_ps(_mm_castsi128_ps(v), carry);
        carry = _mm_shuffle_ps(sums, sums, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 cover = _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_andnot_ps(sign, sums), one), scale), half);
        const __m128i bytes = _mm_cvttps_epi32(cover);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(packed);
        std::memcpy(out + x, &four, 4);
      }
      float sum = _mm_cvtss_f32(carry);
      for (; x < FW; ++x) {
        sum += c[x];
        out[x] = std::uint8_t(std::min(std::fabs(sum), 1.f) * 255.f + 0.5f);
      }
    }
  }

 private:
  // y0 < y1, both within the rows, x within [0, width].
  void piece(double x0, double y0, double x1, double y1, float dir) {
    const double dxdy = (x1 - x0) / (y1 - y0);
    double x = x0;
    for (int row = int(y0); row < FH && row < y1; ++row) {
      const double top = std::max<double>(row, y0), bottom = std::min<double>(row + 1, y1);
      if (bottom <= top) continue;
      const double next = x + dxdy * (bottom - top);
      const float d = float(bottom - top) * dir;
      float* c = FCells.data() + std::size_t(row) * std::size_t(FStride);
      const double lo = std::min(x, next), hi = std::max(x, next);
      const int loCell = int(lo);
      const int hiCell = int(std::ceil(hi));
      if (hiCell <= loCell + 1) {
        // Within one column: the part right of the line's mean goes to the next cell.
        const float right = float(0.5 * (x + next) - loCell);
        c[loCell] += d * (1 - right);
        c[loCell + 1] += d * right;
      } else {
        const double s = 1.0 / (hi - lo);
        const double f0 = lo - loCell;
        const double a0 = 0.5 * s * (1 - f0) * (1 - f0);
        const double f1 = hi - hiCell + 1;
        const double am = 0.5 * s * f1 * f1;
        c[loCell] += float(d * a0);
        if (hiCell == loCell + 2) {
          c[loCell + 1] += float(d * (1 - a0 - am));
        } else {
          const double a1 = s * (1.5 - f0);
          c[loCell + 1] += float(d * (a1 - a0));
          for (int k = loCell + 2; k < hiCell - 1; ++k) c[k] += float(d * s);
          const double a2 = a1 + (hiCell - loCell - 3) * s;
          c[hiCell - 1] += float(d * (1 - a2 - am));
        }
        c[hiCell] += float(d * am);
      }
      x = next;
    }
  }

  int FW, FH, FStride;
  std::vector<float> FCells;
};

// Curves as lines no farther than a fiftieth of a pixel from them: chords lie inside the curve, and
// coarser ones take visibly from the edge pixels.
void addCubic(std::vector<QPointF>& poly, QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
  const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
  const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
  const int n = std::clamp(int(std::ceil(std::sqrt(dd * 0.75 / 0.02))), 1, 256);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, u = 1 - t;
    poly.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  }
}

}  // namespace

QImage PathCoverageAlpha8(const QPainterPath& path, const QRect& area) {
  QImage mask(area.size(), QImage::Format_Alpha8);
  mask.fill(0);
  if (path.isEmpty() || area.isEmpty()) return mask;
  if (path.fillRule() != Qt::WindingFill) {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(-area.topLeft());
    p.fillPath(path, Qt::black);
    return mask;
  }
  TAccumulator acc(area.width(), area.height());
  const QPointF origin = area.topLeft();
  std::vector<QPointF> poly;
  auto close = [&] {
    for (std::size_t i = 0; i + 1 < poly.size(); ++i) acc.Line(poly[i], poly[i + 1]);
    if (poly.size() > 1) acc.Line(poly.back(), poly.front());
    poly.clear();
  };
  for (int i = 0, n = path.elementCount(); i < n; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QPointF p = QPointF(e.x, e.y) - origin;
    if (e.type == QPainterPath::MoveToElement) {
      close();
      poly.push_back(p);
    } else if (e.type == QPainterPath::LineToElement) {
      poly.push_back(p);
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < n && !poly.empty()) {
      const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
      addCubic(poly, poly.back(), p, QPointF(c2.x, c2.y) - origin, QPointF(end.x, end.y) - origin);
      i += 2;
    }
  }
  close();
  acc.Resolve(mask);
  return mask;
}
