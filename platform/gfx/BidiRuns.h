#pragma once
// A line of text cut into runs of one embedding level by the Unicode bidirectional algorithm, the
// paragraph's direction taken from its first strong character. Text is measured run by run in
// logical order and drawn run by run in visual order.
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

struct TBidiRun {
  qsizetype From = 0, Length = 0;  // UTF-16 positions in the text
  int Level = 0;                   // odd: right to left
  bool RightToLeft() const { return Level & 1; }
};

// The runs in logical order; text with nothing right-to-left in it is one run at level 0.
std::vector<TBidiRun> BidiRuns(const QString& text);
// The indexes of the runs from left to right.
std::vector<std::size_t> VisualRunOrder(const std::vector<TBidiRun>& runs);
// The text cut where its direction changes and where sameStyle(i - 1, i) says no, from left to
// right: each piece is drawn alone, left of the next.
std::vector<TBidiRun> VisualPieces(const QString& text, const std::function<bool(qsizetype, qsizetype)>& sameStyle);
