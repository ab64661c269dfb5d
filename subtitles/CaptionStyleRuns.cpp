/*
 * Packs a per-character style list into runs, each holding a style and the index just past its
 * last character. An empty list or a single run needs no allocation, because the style pointer
 * sits where the pointer to the run array would be. FRunCount decides which of the two is valid,
 * so copying, moving and releasing all test it first. Reading finds the run by binary search, and
 * expanding writes the runs back out.
 */
#include "subtitles/CaptionStyleRuns.h"
#include <algorithm>
#include <cassert>
#include <utility>

// Every caption entry holds one: a pointer and two counts, less than an empty std::vector.
static_assert(sizeof(TCaptionStyleRuns) == 16);

TCaptionStyleRuns::TCaptionStyleRuns(const TCaptionStyleList& styles) : FSize(std::uint32_t(styles.size())) {
  if (styles.empty()) return;
  std::uint32_t runs = 1;
  for (std::size_t i = 1; i < styles.size(); ++i) runs += styles[i] != styles[i - 1];
  FRunCount = runs;
  if (runs == 1) {
    FStyle = styles.front();
    return;
  }
  FRuns = new TRun[runs];
  std::uint32_t r = 0;
  // Goes one past the last character so that the final run is closed too: styles A A B give {A, 2}
  // and {B, 3}.
  for (std::size_t i = 1; i <= styles.size(); ++i) {
    if (i < styles.size() && styles[i] == styles[i - 1]) continue;
    FRuns[r++] = TRun{styles[i - 1], std::uint32_t(i)};
  }
}

TCaptionStyleRuns::TCaptionStyleRuns(const TCaptionStyleRuns& other) { copyFrom(other); }

TCaptionStyleRuns::TCaptionStyleRuns(TCaptionStyleRuns&& other) noexcept
    : FSize(other.FSize), FRunCount(other.FRunCount) {
  FStyle = other.FStyle;
  if (!inlineRun()) FRuns = std::exchange(other.FRuns, nullptr);
  // With zero counts the source reads as empty and inline, so its destructor leaves the moved
  // array alone.
  other.FSize = other.FRunCount = 0;
}

TCaptionStyleRuns& TCaptionStyleRuns::operator=(const TCaptionStyleRuns& other) {
  if (this != &other) {
    release();
    copyFrom(other);
  }
  return *this;
}

TCaptionStyleRuns& TCaptionStyleRuns::operator=(TCaptionStyleRuns&& other) noexcept {
  if (this != &other) {
    release();
    FSize = other.FSize;
    FRunCount = other.FRunCount;
    FStyle = other.FStyle;
    if (!inlineRun()) FRuns = std::exchange(other.FRuns, nullptr);
    other.FSize = other.FRunCount = 0;
  }
  return *this;
}

TCaptionStyleRuns::~TCaptionStyleRuns() { release(); }

void TCaptionStyleRuns::release() noexcept {
  // Must be asked before the counts are reset, or the array would never be freed.
  if (!inlineRun()) delete[] FRuns;
  FStyle = nullptr;
  FSize = FRunCount = 0;
}

// Overwrites the union without freeing it, so the target must be new or just released.
void TCaptionStyleRuns::copyFrom(const TCaptionStyleRuns& other) {
  if (other.inlineRun()) {
    FStyle = other.FStyle;
  } else {
    FRuns = new TRun[other.FRunCount];
    std::copy(other.FRuns, other.FRuns + other.FRunCount, FRuns);
  }
  FSize = other.FSize;
  FRunCount = other.FRunCount;
}

TCaptionStyle* TCaptionStyleRuns::operator[](std::size_t i) const {
  assert(i < FSize);
  if (inlineRun()) return FStyle;
  // Finds the first run whose End is above i: with {A, 2} and {B, 3}, index 1 gives A and index 2
  // gives B.
  const TRun* run = std::upper_bound(FRuns, FRuns + FRunCount, i,
                                     [](std::size_t at, const TRun& r) { return at < r.End; });
  return run->Style;
}

void TCaptionStyleRuns::AppendTo(TCaptionStyleList& out) const {
  if (inlineRun()) {
    out.insert(out.end(), FSize, FStyle);
    return;
  }
  std::uint32_t begin = 0;
  for (const TRun* r = FRuns; r != FRuns + FRunCount; ++r) {
    out.insert(out.end(), r->End - begin, r->Style);
    begin = r->End;
  }
}

TCaptionStyleList TCaptionStyleRuns::Expand() const {
  TCaptionStyleList out;
  AppendTo(out);
  return out;
}
