#pragma once
// DVD sub-picture units: their control sequences and their run-length pictures drawn, with an
// optional highlight, onto planar 4:2:0 pictures.
#include <cstdint>
#include <vector>

// The 24-byte highlight and display-area record (AM_PROPERTY_SPHLI's layout).
struct TSpHli {
  std::uint16_t HLISS;
  std::uint16_t Reserved;
  std::uint32_t StartPTM;  // 90 kHz
  std::uint32_t EndPTM;
  std::uint16_t StartX, StartY, StopX, StopY;
  std::uint8_t ColCon[4];  // colour nibbles (bytes 20, 21), contrast nibbles (22, 23)
};
static_assert(sizeof(TSpHli) == 24);

constexpr std::int64_t kSubpicOpenEnd = 0x7FFFFFFFFFFFFFFF;

struct TSubpicture {
  std::int64_t rtStart = 0;
  std::int64_t rtStop = kSubpicOpenEnd;
  std::vector<std::uint8_t> data;  // the sub-picture unit
  std::vector<std::uint8_t> hli;   // 24 bytes of highlight, or empty
  bool bForced = false;
};

// Palette entries: a reserved byte, then Y, Cr, Cb.
using TSubpicPalette = std::uint8_t[16][4];

// Reads the control sequences: the display area and colours into record, the two field offsets;
// sets bForced and, at a stop command, rtStop. False for a unit whose sizes or offsets do not fit.
bool ParseSubpicture(TSubpicture& sp, TSpHli& record, std::uint32_t offset[2]);

// Draws the sub-picture onto planes of w x h (luma stride w, chroma stride w / 2); nothing of it
// lands outside the picture.
void DrawSubpicture(TSubpicture& sp, const TSubpicPalette& palette, std::uint8_t* yy, std::uint8_t* uu,
                    std::uint8_t* vv, int w, int h);
