#pragma once
// Frame lengths of the bitstreams the audio decoder frames itself (AC-3, E-AC-3, DTS).
#include <cstdint>

struct TAudioFrameInfo {
  int length = 0;        // bytes of the whole frame; 0: no frame starts here
  int bitrate = 0;       // bits per second
  int sampleRate = 0;
  int samples = 0;       // samples per channel in the frame
};

// buffer holds at least 14 bytes. E-AC-3 frames (bsid 11..16) are measured too.
TAudioFrameInfo ParseAC3Header(const std::uint8_t* p);
// 16-bit big-endian core frames.
TAudioFrameInfo ParseDTSHeader(const std::uint8_t* p);

// The AC-3 bit rate (kbit/s) of a frame-size code's index 0..18 (clamped).
int AC3BitrateKbps(int index);
