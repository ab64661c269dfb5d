#pragma once
// What the demux entry points and their caller agree on beyond the three calls.
#include <cstdint>

// The format blocks the caller hands over: a wave format or a bitmap header, each with up to
// 2048 bytes of codec data behind it.
constexpr std::int32_t DemuxAudioBlockSize = 18 + 2048;
constexpr std::int32_t DemuxVideoBlockSize = 40 + 2048;

// Codec_DemuxProcess results: a packet of either kind, nothing yet (call again), the end of the
// file, or a read error (both end the streams).
constexpr std::int32_t DemuxResultVideo = 0;
constexpr std::int32_t DemuxResultAudio = 1;
constexpr std::int32_t DemuxResultNothing = 2;
constexpr std::int32_t DemuxResultEnd = -1;
constexpr std::int32_t DemuxResultError = -2;
