#pragma once
// Wave formats for the audio elementary streams of program and transport streams, built from
// the stream's first bytes.
#include <cstdint>
#include "demux/common/AudioFrameHeaders.h"
#include "demux/common/Demuxer.h"

// Replaces the header's wave format with a zeroed one of size bytes (cbSize = size - 18).
WAVEFORMATEX* SetWaveFormat(Tdemux_audio_header* sh, std::int32_t size, std::uint16_t tag);
// The header's format, byte rate, channels, rate and sample size, as its wave format gives them.
void TakeWaveFormatFields(Tdemux_audio_header* sh);
// Layers 1 and 2: an MPEG1WAVEFORMAT; layer 3: tag 55h.
bool SetMpegAudioWave(Tdemux_audio_header* sh, const TMpaFrameHeader& h);
// LPCM of DVDs: the 3-byte LPCM header (nil: 48 kHz stereo); deepSamples takes its 20 and 24
// bits, else 16 bits are announced.
bool SetLpcmWave(Tdemux_audio_header* sh, const std::uint8_t* header3, bool deepSamples);
// AAC from the first ADTS header in data (offset 0 when none is found).
bool SetAacWaveFromAdts(Tdemux_audio_header* sh, const std::uint8_t* data, std::int32_t len);
// AAC from an AudioSpecificConfig, which becomes the extra bytes.
bool SetAacWaveFromConfig(Tdemux_audio_header* sh, const std::uint8_t* config, std::int32_t len);

struct TAc3DtsDefaults {
  std::int32_t rate, bitRate, frameSize, channels;
};
// AC-3 or DTS: the first frame header in data (AC-3 looked for first unless dtsOnly); a DTS find
// makes the format DTS. Without one the defaults are announced.
bool SetAc3DtsWave(Tdemux_audio_header* sh, const std::uint8_t* data, std::int32_t len, bool dtsOnly,
                   const TAc3DtsDefaults& defaults);
