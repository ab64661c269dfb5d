#pragma once
// Comparing a media type with a saved one and reading a video type's picture aspect and size.
#include <cstdint>
#include "platform/dshow/DShowTypes.h"

// Equal flags (as truth values), sample size, format size and the three GUIDs, and the same
// first min(format size, 1024) format bytes as savedFormat.
bool IsEqualMediaTypeFormat(const AM_MEDIA_TYPE& saved, const AM_MEDIA_TYPE& candidate, const BYTE* savedFormat);

// Aspect from a VIDEOINFOHEADER2 or the MPEG sequence header, reduced; a result with a term
// below 2 is 0:0 (no aspect). Width and height from the bitmap or the sequence header.
void GetMediaTypeAspectRatio(const AM_MEDIA_TYPE& mt, std::uint32_t& aspectX, std::uint32_t& aspectY,
                             std::int32_t& height, std::int32_t& width);
