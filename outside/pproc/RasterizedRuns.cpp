/*
 * Keeps rasterized masks in a hash map bounded by bytes and by entries. A key is built by KeyOf,
 * or filled in by hand and passed to Seal; Find looks it up, and after a miss the caller hands the
 * fresh masks to Add, which evicts old entries first. A running tick, raised by hits and adds,
 * orders the entries by last use.
 */
#include "outside/pproc/RasterizedRuns.h"

#include <algorithm>
#include <bit>

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// The rotation brings the high bits, where a coordinate's exponent and first digits lie, back down.
std::uint64_t step(std::uint64_t lane, double v) {
  return std::rotl((lane ^ std::bit_cast<std::uint64_t>(v)) * 0x9E3779B97F4A7C15ull, 31);
}

}  // namespace

TRasterizedRuns::TRasterizedRuns(std::size_t maxBytes, std::size_t maxEntries)
    : FMaxBytes(maxBytes), FMaxEntries(std::max<std::size_t>(1, maxEntries)) {}

TRunKey TRasterizedRuns::KeyOf(const QPainterPath& outline, const TRasterOptions& options) {
  TRunKey key;
  key.options = options;
  const int n = outline.elementCount();
  key.points.reserve(std::size_t(n) * 3);
  for (int i = 0; i < n; ++i) {
    const QPainterPath::Element e = outline.elementAt(i);
    key.points.insert(key.points.end(), {e.x, e.y, double(e.type)});
  }
  Seal(key);
  return key;
}

// Must run after the last change to points or options, since Find searches by this hash. The
// border flag takes the low bit beside boxBlur: 3 with a border gives 7.
void TRasterizedRuns::Seal(TRunKey& key) {
  const TRasterOptions& o = key.options;
  std::uint64_t h = mix(mix(mix(0, std::uint64_t(o.xsub)), std::uint64_t(o.ysub)), std::uint64_t(o.boxBlur) * 2 + o.hasBorder);
  h = mix(mix(h, std::bit_cast<std::uint64_t>(o.widening)), std::bit_cast<std::uint64_t>(o.sigma));
  // Four lanes, so that each value waits for the one four before it and not for the last.
  std::uint64_t lanes[4] = {h, h ^ 1, h ^ 2, h ^ 3};
  const std::size_t n = key.points.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (std::size_t k = 0; k < 4; ++k)
      lanes[k] = step(lanes[k], key.points[i + k]);
  // Values left over go into lane 0: of nine, eight fill the lanes twice and the ninth lands here.
  for (; i < n; ++i) lanes[0] = step(lanes[0], key.points[i]);
  for (const std::uint64_t lane : lanes) h = mix(h, lane);
  key.hash = mix(h, n);
}

// The hash just narrows the search; options and points are compared in full. The pointer holds
// until Add evicts the entry, as the map does not move its elements.
const TRasterizedRun* TRasterizedRuns::Find(const TRunKey& key) {
  const auto [from, to] = FEntries.equal_range(key.hash);
  for (auto it = from; it != to; ++it) {
    TEntry& e = it->second;
    if (e.key.options == key.options && e.key.points == key.points) {
      e.used = ++FTick;
      return &e.run;
    }
  }
  return nullptr;
}

// The least recently used quarter goes at once, so that a full cache does not search on every add.
void TRasterizedRuns::MakeRoom(std::size_t bytes) {
  if (FEntries.empty() || (FBytes + bytes <= FMaxBytes && FEntries.size() < FMaxEntries)) return;
  std::vector<std::uint64_t> ticks;
  ticks.reserve(FEntries.size());
  for (const auto& [hash, e] : FEntries) ticks.push_back(e.used);
  // 64 entries lose 16, and fewer than eight lose one. Ticks are unique, so exactly this many go.
  const std::size_t drop = std::max<std::size_t>(1, ticks.size() / 4);
  std::nth_element(ticks.begin(), ticks.begin() + std::ptrdiff_t(drop - 1), ticks.end());
  const std::uint64_t last = ticks[drop - 1];
  for (auto it = FEntries.begin(); it != FEntries.end();)
    if (it->second.used <= last) {
      FBytes -= it->second.bytes;
      it = FEntries.erase(it);
    } else {
      ++it;
    }
  // Repeats until the new run fits; it ends because a round drops at least one entry and an empty
  // store returns.
  MakeRoom(bytes);
}

void TRasterizedRuns::Add(TRunKey key, const TRasterizedRun& run) {
  const std::size_t bytes = std::size_t(run.body.sizeInBytes()) + std::size_t(run.border.sizeInBytes()) +
                            key.points.size() * sizeof(double);
  // A run above a quarter of the budget is not kept, as it would push out too many others: with 4
  // MiB the limit is 1 MiB.
  if (bytes > FMaxBytes / 4) return;
  MakeRoom(bytes);
  // Read before the key is moved from. Equal keys are not merged here, so a caller should try Find
  // first.
  const std::uint64_t hash = key.hash;
  FEntries.emplace(hash, TEntry{std::move(key), run, ++FTick, bytes});
  FBytes += bytes;
}
