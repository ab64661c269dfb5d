// The two sharpeners of PProcDLL: the adaptive sharpener ("getAsharp") over libavfilter's
// contrast-adaptive sharpening, and the adaptive warp sharpener ("aws_run"), which pulls the
// pixels of each edge's slope towards its flat sides along a blurred edge map, thinning the
// edge without ringing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "codecs/postprocess/OutsideFilterRecords.h"
#include "outside/pproc/FilterGraph.h"
#include "outside/pproc/PProcModules.h"

namespace {

// strength in 512ths (1024 is the usual 2.0); the block filter and threshold have no
// counterpart in the contrast-adaptive filter, which adapts on its own.
void asharp(std::uint8_t* plane, int stride, int height, int visibleWidth, int t, int, int, int, bool, std::uint8_t*) {
  if (!plane || stride <= 0 || height <= 0) return;
  const int width = std::clamp(visibleWidth, 1, stride);
  const int strength = std::clamp(t, 0, 2048) * 1000 / 2048;  // 0..1 in thousandths
  thread_local std::unique_ptr<TFilterGraph> graph;
  thread_local int made = -1;
  if (!graph || made != strength) {
    graph = std::make_unique<TFilterGraph>("cas=strength=" + std::to_string(strength / 1000.0), AV_PIX_FMT_GRAY8);
    made = strength;
  }
  const std::uint8_t* const src[1] = {plane};
  std::uint8_t* const dst[1] = {plane};
  graph->Run(src, &stride, dst, &stride, width, height);
}

void* getAsharp(std::int32_t) { return reinterpret_cast<void*>(&asharp); }

using TMap = std::vector<std::uint8_t>;

// Gradient strength, clipped at the threshold and stretched to 0..255; the border stays 0.
void edgeMap(const TAwsPlane& p, int threshold, TMap& map) {
  const int w = p.width, h = p.height;
  map.assign(std::size_t(w) * std::size_t(h), 0);
  const int t = std::max(threshold, 1);
  for (int y = 1; y < h - 1; ++y) {
    const std::uint8_t *a = p.pointer + std::ptrdiff_t(y - 1) * p.pitch, *b = a + p.pitch, *c = b + p.pitch;
    for (int x = 1; x < w - 1; ++x) {
      const int gx = (a[x + 1] + 2 * b[x + 1] + c[x + 1]) - (a[x - 1] + 2 * b[x - 1] + c[x - 1]);
      const int gy = (c[x - 1] + 2 * c[x] + c[x + 1]) - (a[x - 1] + 2 * a[x] + a[x + 1]);
      const int e = std::min(std::abs(gx) + std::abs(gy), t);
      map[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t(e * 255 / t);
    }
  }
}

// passes of [1 2 1] (blur mode 0) or [1 4 6 4 1] each way, the edges repeated.
void blurMap(TMap& map, int w, int h, int passes, int mode) {
  static constexpr int k3[] = {1, 2, 1}, k5[] = {1, 4, 6, 4, 1};
  const int* k = mode == 0 ? k3 : k5;
  const int r = mode == 0 ? 1 : 2, shift = mode == 0 ? 2 : 4;
  TMap tmp(map.size());
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int s = 0;
        for (int i = -r; i <= r; ++i) s += k[i + r] * map[std::size_t(y * w + std::clamp(x + i, 0, w - 1))];
        tmp[std::size_t(y * w + x)] = std::uint8_t((s + (1 << (shift - 1))) >> shift);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int s = 0;
        for (int i = -r; i <= r; ++i) s += k[i + r] * tmp[std::size_t(std::clamp(y + i, 0, h - 1) * w + x)];
        map[std::size_t(y * w + x)] = std::uint8_t((s + (1 << (shift - 1))) >> shift);
      }
  }
}

// Each pixel is sampled (bilinear) away from where the map rises; scale maps the plane onto
// the map (2 for chroma warped by the luma map).
void warp(const TAwsPlane& src, const TAwsPlane& dst, const TMap& map, int mapWidth, int mapHeight, int scale, int depth) {
  const int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  auto at = [&](int x, int y) {
    return int(map[std::size_t(std::clamp(y, 0, mapHeight - 1)) * std::size_t(mapWidth) + std::size_t(std::clamp(x, 0, mapWidth - 1))]);
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = dst.pointer + std::ptrdiff_t(y) * dst.pitch;
    for (int x = 0; x < w; ++x) {
      const int mx = x * scale, my = y * scale;
      // In 256ths of a pixel of this plane.
      const int ox = (at(mx - 1, my) - at(mx + 1, my)) * depth / (1024 * scale);
      const int oy = (at(mx, my - 1) - at(mx, my + 1)) * depth / (1024 * scale);
      const int sx = std::clamp(x * 256 + ox, 0, (w - 1) * 256), sy = std::clamp(y * 256 + oy, 0, (h - 1) * 256);
      const int x0 = sx >> 8, y0 = sy >> 8, fx = sx & 255, fy = sy & 255;
      const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
      const std::uint8_t *r0 = src.pointer + std::ptrdiff_t(y0) * src.pitch, *r1 = src.pointer + std::ptrdiff_t(y1) * src.pitch;
      const int top = r0[x0] * (256 - fx) + r0[x1] * fx, bottom = r1[x0] * (256 - fx) + r1[x1] * fx;
      out[x] = std::uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
  }
}

void copyPlane(const TAwsPlane& src, const TAwsPlane& dst) {
  const int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  if (src.pointer == dst.pointer) return;
  for (int y = 0; y < h; ++y)
    std::memmove(dst.pointer + std::ptrdiff_t(y) * dst.pitch, src.pointer + std::ptrdiff_t(y) * src.pitch, std::size_t(w));
}

// Chroma mode 0 leaves the chroma as it was, 1 warps it along the luma's map, 2 along its own.
void awsRun(void* record) {
  TAwsSettings s;
  if (!record) return;
  std::memcpy(&s, record, sizeof s);
  if (!s.src[0].pointer || !s.dst[0].pointer || s.src[0].width < 3 || s.src[0].height < 3) return;
  const int passes = std::clamp(s.blur, 0, 8), depth = std::clamp(s.depth, -65536, 65536);
  TMap luma;
  edgeMap(s.src[0], s.threshold, luma);
  blurMap(luma, s.src[0].width, s.src[0].height, passes, s.blurMode);
  warp(s.src[0], s.dst[0], luma, s.src[0].width, s.src[0].height, 1, depth);
  for (int p = 1; p < 3; ++p) {
    if (!s.src[p].pointer || !s.dst[p].pointer) continue;
    if (s.chromaMode == 1) {
      warp(s.src[p], s.dst[p], luma, s.src[0].width, s.src[0].height, 2, depth);
    } else if (s.chromaMode == 2 && s.src[p].width >= 3 && s.src[p].height >= 3) {
      TMap own;
      edgeMap(s.src[p], s.threshold, own);
      blurMap(own, s.src[p].width, s.src[p].height, passes, s.blurMode);
      warp(s.src[p], s.dst[p], own, s.src[p].width, s.src[p].height, 1, depth);
    } else {
      copyPlane(s.src[p], s.dst[p]);
    }
  }
}

}  // namespace

void AddPProcSharpenerExports(VirtualModuleExports& exports) {
  exports["getAsharp"] = ExportAddress(getAsharp);
  exports["aws_run"] = ExportAddress(awsRun);
}
