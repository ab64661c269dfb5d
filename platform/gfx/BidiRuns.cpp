/*
 * Splits a line into runs of one bidi level with FriBidi, works out their order from left to
 * right, and cuts them further where the style changes. FriBidi counts code points while callers
 * get UTF-16 positions, so BidiRuns converts as it merges characters. VisualPieces joins the
 * steps: runs, then pieces in logical order, then those pieces put in visual order.
 */
#include "platform/gfx/BidiRuns.h"

#include <fribidi.h>
#include <algorithm>
#include <QList>

namespace {

// Only these can make any of a line run right to left (a first strong isolate may turn out so).
bool mayRunRightToLeft(const QList<uint>& text) {
  for (const uint c : text) switch (QChar::direction(char32_t(c))) {
      case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE:
      case QChar::DirRLO: case QChar::DirRLI: case QChar::DirFSI:
        return true;
      default:
        break;
    }
  return false;
}

}  // namespace

std::vector<TBidiRun> BidiRuns(const QString& text) {
  if (text.isEmpty()) return {};
  const TBidiRun whole{0, text.size(), 0};
  const QList<uint> ucs4 = text.toUcs4();
  // Without such a character no odd level can arise, and only odd levels lead to reversal, so a
  // single run at level 0 draws the same.
  if (!mayRunRightToLeft(ucs4)) return {whole};
  const FriBidiStrIndex n = FriBidiStrIndex(ucs4.size());
  std::vector<FriBidiChar> chars(ucs4.begin(), ucs4.end());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size());
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  // The neutral start value lets the first strong character decide; a line with none falls back to
  // left to right.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    return {whole};
  std::vector<TBidiRun> runs;
  qsizetype at = 0;
  for (FriBidiStrIndex i = 0; i < n; ++i) {
    // A character past the basic plane is two UTF-16 units of the same level.
    const qsizetype units = chars[std::size_t(i)] > 0xFFFF ? 2 : 1;
    const int level = levels[std::size_t(i)];
    if (!runs.empty() && runs.back().Level == level) runs.back().Length += units;
    else runs.push_back(TBidiRun{at, units, level});
    // For "a", U+1F600 and a Hebrew letter, `at` goes 0, 1, 3, giving the runs {0, 2 units + 1,
    // level 0} and {3, 1, level 1}.
    at += units;
  }
  return runs;
}

std::vector<std::size_t> VisualRunOrder(const std::vector<TBidiRun>& runs) {
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Starts above any real level, so a line with no odd run skips the reversing loop.
  int highest = 0, lowestOdd = 1 << 30;
  for (const TBidiRun& r : runs) {
    highest = std::max(highest, r.Level);
    if (r.RightToLeft()) lowestOdd = std::min(lowestOdd, r.Level);
  }
  // From the highest level down to the lowest odd one, every stretch at that level or above turns round.
  for (int level = highest; level >= lowestOdd; --level)
    for (std::size_t i = 0; i < order.size();) {
      // Levels are read through `order`, since earlier passes have moved the runs. Levels 0 1 2 1
      // 0 end as indexes 0 3 2 1 4.
      if (runs[order[i]].Level < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < order.size() && runs[order[end]].Level >= level) ++end;
      std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(end));
      i = end;
    }
  return order;
}

std::vector<TBidiRun> VisualPieces(const QString& text, const std::function<bool(qsizetype, qsizetype)>& sameStyle) {
  std::vector<TBidiRun> pieces;
  for (const TBidiRun& level : BidiRuns(text))
    for (qsizetype i = level.From; i < level.From + level.Length; ++i) {
      // The first character of a run starts a new piece, so back() exists and sameStyle is not
      // asked across a level change.
      if (i > level.From && sameStyle(i - 1, i)) ++pieces.back().Length;
      else pieces.push_back(TBidiRun{i, 1, level.Level});
    }
  std::vector<TBidiRun> ordered;
  // Pieces are ordered rather than runs, because two styles inside one right-to-left run must swap
  // places too.
  for (const std::size_t k : VisualRunOrder(pieces)) ordered.push_back(pieces[k]);
  return ordered;
}
