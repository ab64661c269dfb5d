#include "subtitles/picture/StretchSubImage.h"

#include <algorithm>
#include <thread>
#include "subtitles/picture/StretchWorkers.h"

// Each sample is bilinear in alpha and in alpha-weighted colour, which separates: the two rows
// of a sample are blended once per destination row, then each sample blends two columns. The
// weights are the 16.16 positions' fractions cut to 8 bits, which keeps every sum in 32 bits.
namespace {

using TTap = TStretchScratch::TTap;
using TColumn = TStretchScratch::TColumn;
constexpr std::uint32_t kTransparent = 0xFF000000u;
// From this many destination pixels a blit is shared among threads.
constexpr std::int64_t kParallelPixels = 256 * 1024;

int bandCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return int(std::clamp(cores, 1u, 4u));
}

TTap tap(std::int64_t v, int n) {
  if ((v >> 16) >= n - 1) return TTap{n - 1, n - 1, 0};
  const auto i = std::int32_t(v >> 16);
  return TTap{i, i + 1, std::int32_t(v & 0xFFFF)};
}

void taps(std::vector<TTap>& out, int n, std::int64_t half, int size) {
  out.resize(std::size_t(n) * 2);
  for (int k = 0; k < n; ++k) {
    const std::int64_t v = std::int64_t(k) * 2 * half;
    out[std::size_t(k) * 2] = tap(v, size);
    out[std::size_t(k) * 2 + 1] = tap(v + half, size);
  }
}

// The rows of a tap blended over source columns lo..hi, in 8-bit weights: alpha, and colour
// weighted by alpha (in 1/256), both within 16 bits.
// The rows of both vertical taps blended and added over source columns lo..hi, in 8-bit
// weights: alpha and colour weighted by alpha (in 1/256), within 18 bits. The samples of a
// destination pixel share their columns, so the rows are summed before the columns are.
void blendRows(const std::uint32_t* src, int sw, const TTap& t0, const TTap& t1, int lo, int hi,
               std::vector<TColumn>& out) {
  auto premultiplied = [](std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    return TColumn{a, (a * (p & 0xFF)) >> 8, (a * ((p >> 8) & 0xFF)) >> 8, (a * ((p >> 16) & 0xFF)) >> 8};
  };
  const std::uint32_t* a0 = src + std::size_t(t0.i0) * std::size_t(sw);
  const std::uint32_t* a1 = src + std::size_t(t0.i1) * std::size_t(sw);
  const std::uint32_t* b0 = src + std::size_t(t1.i0) * std::size_t(sw);
  const std::uint32_t* b1 = src + std::size_t(t1.i1) * std::size_t(sw);
  const std::uint32_t u1 = std::uint32_t(t0.f) >> 8, u0 = 256 - u1, l1 = std::uint32_t(t1.f) >> 8, l0 = 256 - l1;
  for (int x = lo; x <= hi; ++x)
    out[std::size_t(x)] = premultiplied(a0[x]) * u0 + premultiplied(a1[x]) * u1 + premultiplied(b0[x]) * l0 +
                          premultiplied(b1[x]) * l1;
}

// The two column samples, each over both rows: sums within 27 bits.
inline void addSample(TColumn& sum, const std::vector<TColumn>& v, const TTap& t) {
  const std::uint32_t w1 = std::uint32_t(t.f) >> 8, w0 = 256 - w1;
  sum += v[std::size_t(t.i0)] * w0 + v[std::size_t(t.i1)] * w1;
}

}  // namespace

void StretchSubImage(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dstw, int dsth, int dstpitch,
                     RECT r, TStretchScratch& s) {
  const int H = dsth < 0 ? -dsth : dsth;
  if (!src || !dst || sw <= 0 || sh <= 0 || dstw <= 0 || H <= 0) return;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.bottom < 0) r.bottom = -r.bottom;
  const std::int64_t dw = std::int64_t(r.right) - r.left, dh = std::int64_t(r.bottom) - r.top;
  const std::int64_t hx = dw >= 1 ? (std::int64_t(sw) * 65536 / dw) / 2 : 0;
  const std::int64_t hy = dh >= 1 ? (std::int64_t(sh) * 65536 / dh) / 2 : 0;
  // Moved back inside rather than cut; the steps stay, so an oversized rectangle shows part.
  if (r.right > dstw) r.left -= r.right - dstw, r.right = dstw;
  if (r.bottom > H) r.top -= r.bottom - H, r.bottom = H;
  r.left = std::clamp<LONG>(r.left, 0, dstw), r.right = std::clamp<LONG>(r.right, 0, dstw);
  r.top = std::clamp<LONG>(r.top, 0, H), r.bottom = std::clamp<LONG>(r.bottom, 0, H);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  taps(s.cols, w, hx, sw);
  taps(s.rows, h, hy, sh);
  // Where each source row has anything to show: the rest of the picture costs a fill.
  s.runs.clear();
  s.runStart.resize(std::size_t(sh) + 1);
  for (int y = 0; y < sh; ++y) {
    s.runStart[std::size_t(y)] = std::int32_t(s.runs.size());
    const std::uint32_t* row = src + std::size_t(y) * std::size_t(sw);
    for (int x = 0; x < sw;) {
      if (!(row[x] >> 24)) {
        ++x;
        continue;
      }
      const int lo = x;
      while (x < sw && (row[x] >> 24)) ++x;
      s.runs.push_back(lo), s.runs.push_back(x - 1);
    }
  }
  s.runStart[std::size_t(sh)] = std::int32_t(s.runs.size());
  // The destination columns whose samples reach each source column.
  s.firstDest.assign(std::size_t(sw), w);
  s.lastDest.assign(std::size_t(sw), -1);
  for (int x = 0; x < w; ++x) {
    const int from = s.cols[std::size_t(x) * 2].i0, to = s.cols[std::size_t(x) * 2 + 1].i1;
    for (int c = from; c <= to; ++c) {
      s.firstDest[std::size_t(c)] = std::min(s.firstDest[std::size_t(c)], x);
      s.lastDest[std::size_t(c)] = std::max(s.lastDest[std::size_t(c)], x);
    }
  }
  // Large pictures are shared among a few threads, every few rows each.
  const bool large = std::int64_t(w) * h >= kParallelPixels;
  if (large && !s.workers) s.workers = std::make_shared<TStretchWorkers>(bandCount());
  const int bands = large ? s.workers->Bands() : 1;
  s.bands.resize(std::size_t(std::max<std::size_t>(s.bands.size(), std::size_t(bands))));
  for (int b = 0; b < bands; ++b) {
    s.bands[std::size_t(b)].rows.assign(std::size_t(sw), TColumn{});
  }
  const std::ptrdiff_t stride = dstpitch / 4;
  auto band = [&](int b) {
    TStretchScratch::TBand& own = s.bands[std::size_t(b)];
    // Rows interleaved: the visible lines of a subtitle lie close together.
    for (int y = b; y < h; y += bands) {
    const int dy = r.top + y;
    std::uint32_t* out = dst + (dsth < 0 ? std::ptrdiff_t(H - 1 - dy) : std::ptrdiff_t(dy)) * stride + r.left;
    std::fill_n(out, w, kTransparent);
    const TTap& t0 = s.rows[std::size_t(y) * 2];
    const TTap& t1 = s.rows[std::size_t(y) * 2 + 1];
    // The visible runs of the rows this destination row reads, joined where they overlap.
    own.merged.clear();
    for (int sy : {t0.i0, t0.i1, t1.i0, t1.i1})
      own.merged.insert(own.merged.end(), s.runs.begin() + s.runStart[std::size_t(sy)],
                        s.runs.begin() + s.runStart[std::size_t(sy) + 1]);
    if (own.merged.empty()) continue;
    std::vector<std::int32_t>& m = own.merged;
    const std::size_t pairs = m.size() / 2;
    auto* pr = reinterpret_cast<std::pair<std::int32_t, std::int32_t>*>(m.data());
    std::sort(pr, pr + pairs);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
      if (kept && pr[i].first <= pr[kept - 1].second + 1) pr[kept - 1].second = std::max(pr[kept - 1].second, pr[i].second);
      else pr[kept++] = pr[i];
    }
    for (std::size_t i = 0; i < kept; ++i) {
      const int lo = pr[i].first, hi = pr[i].second;
      blendRows(src, sw, t0, t1, lo, hi, own.rows);
    }
    for (std::size_t i = 0; i < kept; ++i) {
      const int from = s.firstDest[std::size_t(pr[i].first)], to = s.lastDest[std::size_t(pr[i].second)];
      for (int x = from; x <= to; ++x) {
        const TTap& c0 = s.cols[std::size_t(x) * 2];
        const TTap& c1 = s.cols[std::size_t(x) * 2 + 1];
        TColumn sum = {0, 0, 0, 0};
        addSample(sum, own.rows, c0);
        addSample(sum, own.rows, c1);
        const TColumn avg = sum >> 18;
        const std::uint32_t alpha = avg[0];
        if (!alpha) continue;
        const std::uint32_t cb = avg[1] * alpha / 256, cg = avg[2] * alpha / 256, cr = avg[3] * alpha / 256;
        out[x] = (255 - std::min(alpha, 255u)) << 24 | std::min(cr, 255u) << 16 | std::min(cg, 255u) << 8 |
                 std::min(cb, 255u);
      }
    }
    // Outside the runs the blends stay zero: transparent, for the next row's taps.
    for (std::size_t i = 0; i < kept; ++i) {
      std::fill(own.rows.begin() + pr[i].first, own.rows.begin() + pr[i].second + 1, TColumn{});
    }
    }
  };
  if (bands > 1) s.workers->Run(band);
  else band(0);
}
