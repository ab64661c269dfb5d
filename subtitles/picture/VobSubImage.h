#pragma once
// One DVD sub-picture unit decoded into a 32-bit picture (BGRA, alpha 0 = transparent): its
// display control sequences give the colours, the rectangle and the display time, its two
// interlaced run-length fields the pixels.
#include <cstdint>
#include <vector>
#include "platform/win32/WinTypes.h"

class TVobSubImage {
 public:
  TVobSubImage();
  TVobSubImage(const TVobSubImage&) = delete;
  TVobSubImage& operator=(const TVobSubImage&) = delete;

  // packetsize: the unit's size (bytes of lpData that may be read); datasize: the offset of its
  // first display control sequence. False when nothing could be decoded.
  bool Decode(const std::uint8_t* lpData, int packetsize, int datasize, bool afCustomPal, int atridx,
              const std::uint32_t* aorgpal, const std::uint32_t* acuspal, bool fTrim);
  void GetPacketInfo(const std::uint8_t* lpData, int packetsize, int datasize);
  void Invalidate();
  // Cuts the picture to its first Width pixels and Height rows, re-centred horizontally.
  void ResizeSubImage(int Width, int Height);

  SIZE org{0, 0};
  std::vector<std::uint32_t> lpTemp1, lpTemp2;
  std::uint16_t nOffset[2] = {0, 0};
  std::uint16_t nPlane = 0;
  bool fCustomPal = false;
  std::uint8_t fAligned = 1;
  int tridx = 0;
  const std::uint32_t* orgpal = nullptr;
  const std::uint32_t* cuspal = nullptr;
  int iLang = -1, iIdx = -1;
  bool fForced = false;
  std::int64_t FSubdelay = 0;
  RECT FSubRect{0, 0, 0, 0};
  struct TSubPal {
    std::uint8_t pal = 0, tr = 0;
  } FSubpal[4];
  // The current pixels: FSubRect's width x height, rows top first.
  std::uint32_t* lpPixels = nullptr;

 private:
  bool AllocPixels(int width, int height);
  void FreePixels();
  void DrawPixels(int x, int y, int length, int colorid);
  int GetNibble(const std::uint8_t* lpData, int size);
  void TrimSubImage();

  std::uint16_t paletteWord = 0, contrastWord = 0;
};
