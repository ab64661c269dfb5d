#pragma once
// The packets of one demux stream read as one byte stream, cut at MPEG start codes (00 00 01 xx):
// one start-code unit at a time is copied into the demuxer's video buffer. Start codes are
// reported as 0x100 + the byte after 00 00 01.
#include <cstdint>
#include "demux/common/Demuxer.h"

// The video buffer's allocation and the part of it that is filled.
constexpr std::int32_t VideoBufferAlloc = 0x100000 + 116;
constexpr std::int32_t VideoBufferFill = 0x100000;

// Allocates the demuxer's video buffer when missing; false when it cannot be had.
bool EnsureVideoBuffer(Tdemuxer* demuxer);
// Empties the video buffer and forgets a start code already read.
void ResetVideoBuffer(Tdemuxer* demuxer);

// The next payload byte (0..255), moving to the next packet when the current one is used; -1
// when no packet follows.
std::int32_t DemuxGetChar(Tdemux_stream* ds);
// Copies up to len bytes across packets (dest nil: skips them); the count, short only at the end.
std::int32_t DemuxReadData(Tdemux_stream* ds, std::uint8_t* dest, std::int32_t len);
// Reads until the last three bytes read are 00 00 01, maxlen bytes were read or the stream
// ends; the bytes go to dest when it is not nil. 1 when the pattern was found; count = bytes read.
std::int32_t DemuxFindStartCode(Tdemux_stream* ds, std::uint8_t* dest, std::int32_t maxlen, std::int32_t& count);

// The next start code (0 at the end); with one already read it is answered again.
std::int32_t SyncVideoPacket(Tdemux_stream* ds);
// Appends the unit of the start code read to the video buffer: its length, 0 when fewer than
// 5 bytes of room are left.
std::int32_t ReadVideoPacket(Tdemux_stream* ds);
// The start code after the current unit.
std::int32_t SkipVideoPacket(Tdemux_stream* ds);

// After a start code was read: the current packet's bytes before the code are dropped, so that
// the packet begins with it (a seek hands the decoder no tail of the picture before); the reader
// stays just past the code. Nothing happens when the code began in an earlier packet. The
// answer is the number of MPEG-1/2 picture starts (00 00 01 00) among the bytes dropped.
std::int32_t DropBeforeStartCode(Tdemux_stream* ds);

// Whether decoding of a stream of the format (an elementary-stream format code) can start at
// the start code: a sequence header or GOP, a VOP, a VC-1 sequence header or entry point, an
// H.264 IDR slice or sequence parameter set.
bool IsDecodingStart(std::uint32_t format, std::int32_t code);

// In memory: where the first 00 00 01 at or after from begins, and where the unit before it
// ends (a 4-byte code's leading zero belongs to the code); len (and unitEnd len) when none.
std::int32_t FindStartCodeIn(const std::uint8_t* p, std::int32_t len, std::int32_t from, std::int32_t& unitEnd);
