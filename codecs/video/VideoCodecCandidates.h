#pragma once
// The order in which the video decoder tries its wrappers for a stream: first, for a stream
// asking for a dedicated library, the entries of the first line that matches its codec; then the
// general entries. Each entry is created, Init'ed and freed again when Init fails.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TBaseVideoCodec;

struct TVideoCodecCandidate {
  int line;  // dedicated lines 1..7; 0: the general entries
  // Whether the line (all its entries) applies to codec c (the id without the dedicated bit).
  bool (*lineMatches)(std::uint32_t c, const bool* switches);
  // Whether this entry of the line is tried; nullptr: always.
  bool (*entryApplies)(std::uint32_t c, const bool* switches);
  std::function<TBaseVideoCodec*()> create;  // empty: that wrapper is not part of this program
  QString library;
  bool fullCodecId;  // Init gets the codec id with its dedicated bit
};

// The program's order; wrappers it does not have are listed without a factory.
std::vector<TVideoCodecCandidate> DefaultVideoCodecCandidates();
