#pragma once
// Frame headers of the audio streams the demuxers cut: ADTS AAC with the AudioSpecificConfig
// the decoders take, and MPEG audio layers 1 to 3.
#include <cstdint>

// An AudioSpecificConfig for object type |profile| + 1 at the sampling index of rate, with the
// channel count; a negative profile adds the SBR signal (5 bytes). Answers the bytes written.
std::int32_t MakeAACConfig(std::uint8_t* dest, std::int32_t profile, std::int32_t rate, std::int32_t channels);

// The 13-bit frame length of the ADTS header at p (7 bytes), header included; 0 when it is none.
// rate and blocks (raw data blocks of the frame) may be null.
std::int32_t ParseADTSHeader(const std::uint8_t* p, std::int32_t* rate, std::int32_t* blocks);
// The sampling index of a rate, as the AAC encoders round (11 below 9391 Hz).
std::int32_t AacRateIndex(std::int32_t rate);
// The table rate of an ADTS sampling index (0 for 12 and above).
std::int32_t AacSampleRate(std::int32_t index);

struct TMpaFrameHeader {
  std::int32_t length = 0;  // bytes, padding included; -1 when no header
  std::int32_t channels = 0, mode = 0, mode_ext = 0, emphasis = 0;
  bool original = false, copyright = false, private_bit = false, padding = false, protection = false;
  std::int32_t version_bits = 0;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  std::int32_t bitrate = 0;  // kbit/s
  std::int32_t layer = 0;  // 1..3
  std::int32_t samples_per_frame = 0;
  std::int32_t samplerate = 0;
};

// The frame length of an MPEG audio header, or -1. With more than 4 bytes the header is looked
// for first (an FFh followed by a byte of F0h or more); out may be null.
std::int32_t ParseMpegAudioHeader(const std::uint8_t* data, std::int32_t len, TMpaFrameHeader* out);
// The four bytes of value in memory order (least significant first) are a frame header.
bool IsMpegAudioHeader(std::uint32_t value);
std::int32_t MpegAudioFrameLength(const std::uint8_t* header4);
