#pragma once
// MPEG-2 transport streams: packets of 188, 192 or 204 bytes, programs found through their
// tables, and the audio, video and subtitle PIDs chosen from them.
#include "demux/common/Demuxer.h"

// True when the sniffer names a transport stream; the callbacks are then installed.
bool OpenMpegTsDemuxer(Tdemuxer* demuxer);
// 188, 204, 192 for a buffer of at least 6528 bytes whose 32 packets at that stride start with
// 47h (188 tested first), else 0.
std::int32_t TsPacketSize(const std::uint8_t* buffer, std::int32_t length);
