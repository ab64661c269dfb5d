#pragma once
// The records the post-processing library's picture filters are handed: the XviD
// post-processor's state and the adaptive warp sharpener's settings.
#include <cstddef>
#include <cstdint>

// Filled by "init_postproc" once, then handed to every "image_postproc".
struct TXVIDPostProc {
  std::int32_t initialised = 0;
  std::int32_t deblockStrength = 0;  // the deblockers' difference factor
  std::int32_t deringStrength = 0;
};

// "image_postproc" flags.
inline constexpr std::int32_t kXvidDeblockY = 4, kXvidDeblockUV = 8, kXvidDeringY = 0x40, kXvidDeringUV = 0x20;

// The adaptive warp sharpener's settings: three source, destination and work planes, then
// the converted parameters; packed, as the library reads it.
#pragma pack(push, 4)
struct TAwsPlane {
  std::uint8_t* pointer;
  std::int32_t height, width, pitch;
};
struct TAwsSettings {
  TAwsPlane src[3], dst[3], work[3];
  std::int32_t threshold;  // 0..256
  std::int32_t blur;       // blur passes of the edge map
  std::int32_t depth;      // pull, in 512ths of a pixel per step of the map
  std::int32_t chromaMode;
  std::int32_t blurMode;
};
#pragma pack(pop)
static_assert(offsetof(TAwsSettings, threshold) == 9 * sizeof(TAwsPlane));
