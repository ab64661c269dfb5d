#pragma once
// The coverage masks of the runs a rasterizer context drew last, by their outline and the options
// they were rasterized with. A caption or an on-screen text shown again (a line that stays while
// the other changes, a redraw after a style change, a message repeated) then skips the scan and
// the widening. Entries match only on an equal outline, so a hit gives what a fresh run would.
// The same store keeps the masks of single glyphs (GlyphGroups.h), with room for more of them.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
  // Whole runs: about twenty lines of full-HD captions with their borders, enough for the lines
  // of the last few cues and the messages shown beside them.
  TRasterizedRuns() : TRasterizedRuns(4u << 20, 64) {}
  TRasterizedRuns(std::size_t maxBytes, std::size_t maxEntries);
  static TRunKey KeyOf(const QPainterPath& outline, const TRasterOptions& options);
  // The hash of a key whose points and options are filled in.
  static void Seal(TRunKey& key);
  const TRasterizedRun* Find(const TRunKey& key);
  void Add(TRunKey key, const TRasterizedRun& run);

 private:
  struct TEntry {
    TRunKey key;
    TRasterizedRun run;
    std::uint64_t used = 0;
    std::size_t bytes = 0;
  };
  void MakeRoom(std::size_t bytes);
  std::size_t FMaxBytes, FMaxEntries;
  std::unordered_multimap<std::uint64_t, TEntry> FEntries;
  std::size_t FBytes = 0;
  std::uint64_t FTick = 0;
};
