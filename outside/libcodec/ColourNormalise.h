#pragma once
// The program's picture road converts YUV to RGB as BT.601 studio range. Pictures the stream
// marks as BT.709 or full range are brought to that form here, once, so every later conversion
// shows their colours as the stream meant them.
#include <cstdint>

struct TPlanarPicture {
  std::uint8_t* data[3];
  int linesize[3];
  int width, height;
  int chromaShiftX, chromaShiftY;  // 4:2:0 is 1, 1; no chroma planes: gray
  bool gray;
};

// What must change: nothing for BT.601 studio range.
struct TColourSource {
  bool bt709 = false;
  bool fullRange = false;
  bool NeedsChange() const { return bt709 || fullRange; }
};

// Writes the converted picture into to (same size and layout; may be from itself).
// Large pictures are done in row bands on a few threads.
void NormaliseToBt601Studio(const TPlanarPicture& from, const TPlanarPicture& to, TColourSource source);
