#pragma once
// Two outlines compared figure by figure, whatever order their figures were added in.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

// The closed figures of a path, each as its points, in an order of their own: a fallback font's
// glyphs come out of Qt's addText in another order than its line's.
inline std::vector<std::vector<double>> PathFigures(const QPainterPath& path) {
  std::vector<std::vector<double>> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo() || out.empty()) out.emplace_back();
    out.back().insert(out.back().end(), {e.x, e.y});
  }
  auto key = [](const std::vector<double>& f) { return std::pair{std::lround(f[0] * 64), std::lround(f[1] * 64)}; };
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return out;
}

inline void ExpectSameFigures(const QPainterPath& got, const QPainterPath& want) {
  const auto g = PathFigures(got), w = PathFigures(want);
  ASSERT_EQ(g.size(), w.size());
  for (std::size_t f = 0; f < g.size(); ++f) {
    ASSERT_EQ(g[f].size(), w[f].size()) << "figure " << f;
    for (std::size_t k = 0; k < g[f].size(); ++k) ASSERT_NEAR(g[f][k], w[f][k], 1e-6 * (1 + std::fabs(w[f][k]))) << f;
  }
}

