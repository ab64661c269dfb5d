#pragma once
// Parsers of the sequence headers video streams carry: MPEG-1/2 sequence header and extensions,
// the H.264 sequence parameter set with its VUI, the VC-1 advanced-profile sequence header. Each
// takes the bytes after the start code (or NAL header) and how many there are; bits beyond
// that read as zeros.
#include <cstdint>
#include "demux/common/VideoSequenceInfo.h"

class TBitStream;

// n bits (up to 8; GetBits16 up to 16) at bit offset pos, most significant first.
std::uint32_t GetBits(const std::uint8_t* data, std::int32_t len, std::int32_t pos, std::int32_t n);
std::uint32_t GetBits16(const std::uint8_t* data, std::int32_t len, std::int32_t pos, std::int32_t n);
// Exp-Golomb codes (ue, se); pos moves past the code. More than 31 leading zeros give 0.
std::uint32_t ReadExpGolomb(const std::uint8_t* data, std::int32_t len, std::int32_t& pos);
std::int32_t ReadExpGolombSigned(const std::uint8_t* data, std::int32_t len, std::int32_t& pos);
std::uint32_t BitStreamReadUE(TBitStream& bs);
std::int32_t BitStreamReadSE(TBitStream& bs);
// Copies src to dest without the 03 of each 00 00 03 and writes the result back over src;
// the new length.
std::int32_t RemoveEmulationBytes(std::uint8_t* dest, std::uint8_t* src, std::int32_t count);

// 0 on success, 1 when the marker bit is missing.
std::int32_t ParseMpegSequenceHeader(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
// A sequence or picture coding extension; 0 on success or for other extensions, 1 when refused.
std::int32_t ParseMpegExtension(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
std::int32_t ParseMpegSequenceExtension(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
std::int32_t ParseMpegPictureCodingExtension(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
// The SPS after its NAL header byte: the bit position reached. fps is frames per second x 10000.
std::int32_t ParseH264Sps(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
// The HEVC SPS after its two NAL header bytes: the bit position reached, 0 when no size was read.
std::int32_t ParseHevcSps(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);
// Non-zero for an advanced-profile header (fps in frames per second).
std::int32_t ParseVC1SequenceHeader(TVideoSequenceInfo& info, const std::uint8_t* data, std::int32_t len);

// The display aspect of an MPEG aspect_ratio_information code: 4:3, 16:9, 2.21:1 or 0:0.
void MpegAspectOfCode(std::int32_t code, std::int32_t& x, std::int32_t& y);
