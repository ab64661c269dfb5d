#pragma once
// The coverage masks of the runs a rasterizer context drew last, by their outline and the options
// they were rasterized with. A caption or an on-screen text shown again (a line that stays while
// the other changes, a redraw after a style change, a message repeated) then skips the scan and
// the widening. Entries match only on an equal outline, so a hit gives what a fresh run would.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <cstdint>
#include <vector>

struct TRasterOptions {
  int xsub = 0, ysub = 0, boxBlur = 0;
  double widening = 0, sigma = 0;
  bool hasBorder = false;
  bool operator==(const TRasterOptions&) const = default;
};

struct TRasterizedRun {
  QImage body, border;  // Format_Alpha8, same size
  QPoint origin;
};

struct TRunKey {
  std::vector<double> points;  // x, y and type of every element
  TRasterOptions options;
  std::uint64_t hash = 0;
};

class TRasterizedRuns {
 public:
  static TRunKey KeyOf(const QPainterPath& outline, const TRasterOptions& options);
  const TRasterizedRun* Find(const TRunKey& key);
  void Add(TRunKey key, const TRasterizedRun& run);

 private:
  struct TEntry {
    TRunKey key;
    TRasterizedRun run;
    std::uint64_t used = 0;
    std::size_t bytes = 0;
  };
  std::vector<TEntry> FEntries;
  std::size_t FBytes = 0;
  std::uint64_t FTick = 0;
};
