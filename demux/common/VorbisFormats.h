#pragma once
// The two format blocks of a Vorbis stream, built from its three header packets: `wf` (channels,
// rate, three bit rates, a quality of -1 and the packets) and the second block `extra_format`
// (channels, rate, 0, the three sizes and the packets).
#include "demux/common/Demuxer.h"
#include "demux/common/XiphLacing.h"

// False when a block cannot be had (the header keeps none). The bit rates are the lower, nominal
// and upper ones (one rate for all three when only one is known); missing packets have size 0.
bool SetVorbisFormats(Tdemux_audio_header* sh, std::uint32_t channels, std::uint32_t rate, std::uint32_t bitRate,
                      const TVorbisHeaderPackets& headers);
bool SetVorbisFormats(Tdemux_audio_header* sh, std::uint32_t channels, std::uint32_t rate, const std::uint32_t (&bitRates)[3],
                      const TVorbisHeaderPackets& headers);
// Queues the three header packets on the stream, untimed and not marked as key frames.
void QueueVorbisHeaders(Tdemux_stream* ds, const TVorbisHeaderPackets& headers);
