#pragma once
// The levels filter: input and output ranges, a gamma and five curve modes on the luma, with
// the chroma scaled to match; the input range can follow the picture (averaged over 32 frames).
#include <array>
#include <cstdint>
#include "video/picture/YV12Image.h"

struct TLevelsParams {
  int mode = 0;
  bool autoIn = false;
  int inMin = 16, inMax = 235, outMin = 0, outMax = 255, gamma = 100;
  bool fullLuma = false, onlyLuma = false;
  bool operator==(const TLevelsParams&) const = default;
};

class TLevelsFilter {
 public:
  void Process(TYV12Image* img, const TLevelsParams& params);
  const std::array<std::uint8_t, 256>& LumaTable() const { return FLuma; }
  const std::array<std::uint8_t, 256>& ChromaTable() const { return FChroma; }
  // Builds the tables for the given (already resolved) input range.
  void BuildTables(const TLevelsParams& p);

 private:
  void autoInput(const TYV12Image* img, TLevelsParams& p);
  std::array<std::uint8_t, 256> FLuma{}, FChroma{};
  TLevelsParams FBuilt{};
  bool FHaveTables = false;
  std::array<int, 32> FLoRing{}, FHiRing{};
  int FRingPos = 0;
  bool FRingsStarted = false;
};
