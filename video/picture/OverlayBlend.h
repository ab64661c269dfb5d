#pragma once
// Overlay pictures drawn into the work picture: copied, blended with one alpha, or blended
// through masks, between a source and a destination rectangle (left, top, right, bottom in luma
// pixels) clipped to both pictures.
#include <cstdint>
#include "video/picture/YV12Image.h"

// The rectangles as left, top, right and bottom (right and bottom exclusive).
struct TPictureRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

void CopyYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst);
// Alpha 0 draws nothing, 255 copies.
void BlendYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst, int alpha);
// Through masks laid out like s (a copy when s has no luma mask).
void MaskBlendYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst,
                       const std::uint8_t* yMask, const std::uint8_t* uvMask);
// Through s's own masks.
void MaskCopyYV12Rect(const TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst);
// The overlay drawing of the on-screen display and the captions: s's masks scaled by alpha,
// kept in s until alpha changes (reset s->OldAlpha to 0 after rebuilding its masks).
void DrawYV12Image(TYV12Image* s, TYV12Image* d, TPictureRect src, TPictureRect dst, int alpha);
