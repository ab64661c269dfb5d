#include "outside/pproc/RasterizedRuns.h"

#include <algorithm>
#include <bit>

namespace {

// About twenty lines of full-HD captions with their borders: enough for the lines of the last few
// cues and the messages shown beside them.
constexpr std::size_t kMaxBytes = 4u << 20;
constexpr std::size_t kMaxEntries = 64;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

TRunKey TRasterizedRuns::KeyOf(const QPainterPath& outline, const TRasterOptions& options) {
  TRunKey key;
  key.options = options;
  const int n = outline.elementCount();
  key.points.reserve(std::size_t(n) * 3);
  std::uint64_t h = mix(mix(mix(0, std::uint64_t(options.xsub)), std::uint64_t(options.ysub)),
                        std::uint64_t(options.boxBlur) * 2 + options.hasBorder);
  h = mix(mix(h, std::bit_cast<std::uint64_t>(options.widening)), std::bit_cast<std::uint64_t>(options.sigma));
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = outline.elementAt(i);
    for (const double v : {e.x, e.y, double(e.type)}) {
      key.points.push_back(v);
      h = mix(h, std::bit_cast<std::uint64_t>(v));
    }
  }
  key.hash = h;
  return key;
}

const TRasterizedRun* TRasterizedRuns::Find(const TRunKey& key) {
  for (TEntry& e : FEntries)
    if (e.key.hash == key.hash && e.key.options == key.options && e.key.points == key.points) {
      e.used = ++FTick;
      return &e.run;
    }
  return nullptr;
}

void TRasterizedRuns::Add(TRunKey key, const TRasterizedRun& run) {
  const std::size_t bytes = std::size_t(run.body.sizeInBytes()) + std::size_t(run.border.sizeInBytes()) +
                            key.points.size() * sizeof(double);
  if (bytes > kMaxBytes / 4) return;
  while (!FEntries.empty() && (FBytes + bytes > kMaxBytes || FEntries.size() >= kMaxEntries)) {
    const auto oldest = std::min_element(FEntries.begin(), FEntries.end(),
                                         [](const TEntry& a, const TEntry& b) { return a.used < b.used; });
    FBytes -= oldest->bytes;
    std::swap(*oldest, FEntries.back());
    FEntries.pop_back();
  }
  FEntries.push_back(TEntry{std::move(key), run, ++FTick, bytes});
  FBytes += bytes;
}
