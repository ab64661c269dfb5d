#pragma once
// ADTS AAC carried in PES packets, cut into single raw frames: the packets' bytes are collected
// in the demux stream's carry-over buffer (OldBuf), so frames spanning two PES packets are
// joined, and each whole frame is queued without its header with the PES packet's time.
#include <cstdint>
#include "demux/common/Demuxer.h"

// Takes one PES payload; the first frame found also leaves a copy of the buffer in the stream's
// codecdata (the header read takes the ADTS header from it). The frames queued.
std::int32_t ReframeAdtsPayload(Tdemux_stream* ds, const std::uint8_t* data, std::int32_t len, double pts,
                                std::int64_t pos);
// Forgets a partly collected frame (after a seek).
void ResetAdtsReframer(Tdemux_stream* ds);
