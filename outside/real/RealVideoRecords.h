#pragma once
// The records the RealVideo decoder libraries exchange with their caller (RV20toYUV420* and
// RV40toYUV420* entry points, C calling convention). Native records: host and module share them.
#include <cstddef>
#include <cstdint>

struct TRVInitRecord {
  std::uint16_t format;  // 11
  std::uint16_t width, height;
  std::uint16_t unused;
  std::uint32_t unused2;
  std::uint32_t subFormatFlags;  // bits 16-18: number of extra picture sizes
  std::uint32_t one;
  std::uint32_t subFormatVersion;
};

inline constexpr std::uint32_t kRVMessagePictureSizes = 0x24;
inline constexpr std::uint32_t kRVMessageReset = 20;

// Message 0x24: count (width, height) pairs, the stream's size first.
struct TRVCustomMessage {
  std::uint32_t id;
  std::uint32_t count;
  const std::uint32_t* sizes;
};

struct TRVHiveMessage {
  std::uint32_t id;
  std::uint32_t value;
};

// The frame data follows count + 1 segment records of 8 bytes: {1, offset}, little-endian.
struct TRVTransformIn {
  std::uint32_t length;
  std::uint32_t unused;
  std::uint32_t segmentCount;  // the number of segments less one
  const std::uint8_t* segments;
  std::uint32_t unused2;
  std::uint32_t timeMs;
};

inline constexpr std::uint32_t kRVPictureReady = 1;

struct TRVTransformOut {
  std::uint32_t flags;
  std::uint32_t unused;
  std::uint32_t timeMs;
  std::uint32_t width, height;
};

using TRVInit = std::uint32_t (*)(const TRVInitRecord*, void** handle);
using TRVCustomMessageProc = std::uint32_t (*)(const TRVCustomMessage*, void* handle);
using TRVHiveMessageProc = std::uint32_t (*)(const TRVHiveMessage*, void* handle);
using TRVTransform = std::uint32_t (*)(const std::uint8_t* data, std::uint8_t* out, const TRVTransformIn* in,
                                       TRVTransformOut* outRecord, void* handle);
using TRVFree = std::uint32_t (*)(void* handle);

// A planar 4:2:0 picture of w x h in the libraries' layout: Y, then U, then V, chroma at half size.
inline std::size_t RVPictureBytes(std::uint32_t w, std::uint32_t h) {
  return std::size_t(w) * h + 2 * (std::size_t(w / 2) * (h / 2));
}
