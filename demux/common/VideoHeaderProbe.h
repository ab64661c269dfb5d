#pragma once
// Describing a video elementary stream of a program or transport stream to its decoder: the
// stream's own sequence headers, read through the start-code reader, fill the video header's
// size, aspect, rate and bitmap block. The demux stream stands on the stream's first packet.
#include <cstdint>
#include <vector>
#include "demux/common/Demuxer.h"

// Replaces the header's bitmap block with a zeroed one of alloc bytes (at least 40): biSize,
// size, 24 bits, compression and an image size of w x h x 3. Nil when it cannot be had.
BITMAPINFOHEADER* SetVideoBih(Tdemux_video_header* sh, std::int32_t biSize, std::int32_t alloc, std::int32_t width,
                              std::int32_t height, std::uint32_t compression);

// MPEG-1/2: the first sequence header and the extension behind it (left in the video buffer,
// where the media type takes them from). False when none is found or one does not parse.
bool ProbeMpeg12Video(Tdemux_stream* ds, Tdemux_video_header* sh);
// VC-1: sequence header and entry point become the bitmap block's codec data. False when either
// is missing.
bool ProbeVC1Video(Tdemux_stream* ds, Tdemux_video_header* sh);
// MPEG-4 Part 2: the first of up to six video object layers that parses.
bool ProbeMpeg4Video(Tdemux_stream* ds, Tdemux_video_header* sh);

// H.264: the first sequence parameter set (reference flag set) read through the start-code
// reader into the video buffer and parsed into the header's seq_info, rate and size. The unit's
// length, 0 when there is none.
std::int32_t ReadFirstH264Sps(Tdemux_stream* ds, Tdemux_video_header* sh);

struct TAvcParameterSets {
  std::vector<std::uint8_t> sps, pps;  // without start codes
  std::int32_t width = 0, height = 0;
};
// Looks for an SPS of at least minSize x minSize and a PPS in the stream's current packet and
// up to maxPackets - 1 more, at 3- and 4-byte start codes. 1088 coded lines count as 1080 when
// asked.
bool FindAvcParameterSets(Tdemux_stream* ds, std::int32_t maxPackets, std::int32_t minSize, bool crop1088,
                          TAvcParameterSets& ps);
// An "AVC1" block with the configuration record of the parameter sets behind the 40 bytes.
bool SetAvcConfigBih(Tdemux_video_header* sh, const TAvcParameterSets& ps);

// An HEVC stream in start-code form: its size from the first SPS in maxPackets packets, as a
// bitmap header of FourCC "HEVC". False when none is found.
bool ProbeHevcVideo(Tdemux_stream* ds, Tdemux_video_header* sh, std::int32_t maxPackets);
