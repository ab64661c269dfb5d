#pragma once
// One caption entry's character styles as the model keeps them: runs of characters that share a
// style. Nearly every caption has one style throughout, and a list of one run needs no block of
// its own; read per character it is the same as the TCaptionStyleList it was made from.
#include <cstddef>
#include <cstdint>
#include "foundation/misc/ZuvMisc.h"

class TCaptionStyleRuns {
 public:
  TCaptionStyleRuns() = default;
  explicit TCaptionStyleRuns(const TCaptionStyleList& styles);
  TCaptionStyleRuns(const TCaptionStyleRuns& other);
  TCaptionStyleRuns(TCaptionStyleRuns&& other) noexcept;
  TCaptionStyleRuns& operator=(const TCaptionStyleRuns& other);
  TCaptionStyleRuns& operator=(TCaptionStyleRuns&& other) noexcept;
  ~TCaptionStyleRuns();

  // The number of characters.
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  // The style of character i (below size()).
  TCaptionStyle* operator[](std::size_t i) const;

  // One style per character, appended to out.
  void AppendTo(TCaptionStyleList& out) const;
  TCaptionStyleList Expand() const;

 private:
  // A run of two or more: the characters before End are of Style, from the previous run's End on.
  struct TRun {
    TCaptionStyle* Style;
    std::uint32_t End;
  };
  bool inlineRun() const { return FRunCount <= 1; }
  void release() noexcept;
  void copyFrom(const TCaptionStyleRuns& other);

  union {
    TCaptionStyle* FStyle = nullptr;  // one run: its style
    TRun* FRuns;                      // several: FRunCount runs
  };
  std::uint32_t FSize = 0;
  std::uint32_t FRunCount = 0;
};
