#pragma once
// The program's codec ids (an older numbering than this FFmpeg's) to FFmpeg's, by one explicit
// table: never by casting.
extern "C" {
#include <libavcodec/codec_id.h>
}
#include <cstdint>

// AV_CODEC_ID_NONE for an id we do not know. The FourCC picks the variant some ids stand for
// (MJPG filed under JPEG-LS, the screen and image codecs filed under VC-1).
AVCodecID VideoCodecIdToAV(std::uint32_t codecId, std::uint32_t fourcc);

// Audio ids (from 0x15020 on one above this FFmpeg's numbering) to FFmpeg's; the private ids
// that stand for several codecs take the variant from the subtype's FourCC. AV_CODEC_ID_NONE
// for ids the library does not decode (the raw PCM family is converted by the caller).
AVCodecID AudioCodecIdToAV(std::uint32_t codecId, std::uint32_t fourcc);
// Whether a codec id of the decode entry points is an audio one.
bool IsAudioCodecId(std::uint32_t codecId);

// The other way, for the demux entry points: the first id of the tables for an FFmpeg codec;
// 0 for one they do not name.
std::uint32_t VideoCodecIdFromAV(AVCodecID av);
std::uint32_t AudioCodecIdFromAV(AVCodecID av);
