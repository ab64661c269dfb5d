#pragma once
// The codec header FFmpeg wants from the header bytes of a media type's format block.
#include <cstdint>
#include <vector>
extern "C" {
#include <libavcodec/codec_id.h>
}

struct AM_MEDIA_TYPE;

// H.264 in an MPEG-2 video format block carries its parameter sets each behind a 16-bit length,
// with the NAL length size in dwFlags: that becomes an avcC record (length 0: start codes).
// Every other header is taken as it is.
std::vector<std::uint8_t> DecoderExtradata(AVCodecID id, const std::uint8_t* header, std::int32_t length,
                                           const AM_MEDIA_TYPE* mt);
