#pragma once
// The lists a walk of an AVI header is inside, innermost last. Walking them with this stack
// rather than by recursion keeps a file from growing the call stack.
#include <algorithm>
#include <cstdint>
#include <vector>
#include "demux/common/Demuxer.h"
#include "platform/vcl/Stream.h"

class TAviListStack {
 public:
  explicit TAviListStack(std::int64_t end) : FLists{{end, -1}} {}
  bool Empty() const { return FLists.empty(); }
  // Where the innermost list ends.
  std::int64_t End() const { return FLists.back().end; }
  // Lists nested deeper than any real file are passed over, not entered.
  bool MayEnter() const { return FLists.size() <= std::size_t(MaxNestingDepth); }
  // A list ending at end (held to the file's size) is entered; next is where its enclosing list
  // goes on after it.
  void Enter(std::int64_t end, std::int64_t fileSize, std::int64_t next) { FLists.push_back({std::min(end, fileSize), next}); }
  // The innermost list is done: the enclosing one goes on after it, or ends too when that place
  // cannot be reached.
  void Finish(TStream& s) {
    for (;;) {
      const std::int64_t resume = FLists.back().next;
      FLists.pop_back();
      if (FLists.empty() || s.Seek(resume, soBeginning) == resume) return;
    }
  }

 private:
  struct TList {
    std::int64_t end;
    std::int64_t next;  // -1 for the outermost
  };
  std::vector<TList> FLists;
};
