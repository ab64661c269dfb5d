#pragma once
// FLI/FLC animations: the file header, the frame index and the decoding of one frame's
// sub-chunks into an 8-bit picture and its palette. Every run stays inside the palette and the
// x × y picture, whatever the file says.
#include <cstdint>
#include <vector>
#include "platform/vcl/Stream.h"

inline constexpr std::uint16_t FliMagic = 0xAF11;
inline constexpr std::uint16_t FlcMagic = 0xAF12;
inline constexpr std::uint16_t FlcPrefixChunk = 0xF100;
inline constexpr std::uint16_t FlcFrameChunk = 0xF1FA;

enum TFlcChunkType : std::uint16_t {
  FlcColor256 = 4,
  FlcDeltaFlc = 7,
  FlcColor64 = 11,
  FlcDeltaFli = 12,
  FlcBlack = 13,
  FlcByteRun = 15,
  FlcCopy = 16,
};

#pragma pack(push, 1)
struct TFLIC {
  std::uint32_t size;
  std::uint16_t id;
  std::uint16_t frames;
  std::uint16_t x;
  std::uint16_t y;
  std::uint16_t bpp;
  std::uint16_t flags;
  std::uint16_t ticks;  // the first two bytes of the speed field
  std::uint32_t next;
  std::uint32_t frit;
  std::uint8_t reserved[102];
};
#pragma pack(pop)
static_assert(sizeof(TFLIC) == 128);

struct TFLCFrameEntry {
  std::int64_t Position = 0;  // just after the frame chunk's 16-byte header
  bool KeyFrame = false;
  std::uint32_t size = 0;     // with the header
  std::uint16_t type = 0;
  std::uint16_t chunks = 0;
};

// The picture a frame is decoded into.
struct TFlcPicture {
  int x = 0, y = 0;
  std::vector<std::uint8_t> pixels;  // x bytes per row, y rows
  std::uint32_t palette[256] = {};   // 0x00RRGGBB
};

// What one sub-chunk changed.
struct TFlcChunkResult {
  bool fullPalette = false;
  bool fullImage = false;
};

// Frame duration in 100 ns units: speed in 1/70 s for FLI, in milliseconds for FLC.
std::int64_t FlcFrameDuration(const TFLIC& hdr);

// Reads the header at the stream's start; false unless it is an 8-bit FLI or FLC.
bool ReadFlcHeader(TStream& s, TFLIC& hdr);

// Indexes the frame chunks after the header and the optional prefix chunk. A damaged chunk
// ends the index before it.
std::vector<TFLCFrameEntry> IndexFlcFrames(TStream& s);

// Decodes one sub-chunk's payload (after its 6-byte header) into the picture.
TFlcChunkResult DecodeFlcChunk(std::uint16_t type, const std::uint8_t* data, std::size_t size, TFlcPicture& pic);

// Decodes a whole frame; true when it carried both a full palette and a full image.
bool DecodeFlcFrame(TStream& s, const TFLCFrameEntry& frame, TFlcPicture& pic);
