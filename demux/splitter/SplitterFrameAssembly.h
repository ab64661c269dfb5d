#pragma once
// Whole pictures out of the PES pieces of program and transport streams, for the video formats
// whose decoders want one picture per sample (H.264, VC-1, MPEG-4 Part 2). H.264 with a
// configuration record is cut into units at every start code and each unit is length-prefixed;
// units are joined into pictures at access-unit delimiters and at timed PES starts.
#include <cstdint>
#include <deque>
#include <vector>
#include "demux/common/Demuxer.h"

class TVideoFrameAssembler {
 public:
  // Whether the demuxer's selected video needs assembling.
  static bool Applies(Tdemuxer* demuxer);

  TVideoFrameAssembler() = default;
  ~TVideoFrameAssembler();
  TVideoFrameAssembler(const TVideoFrameAssembler&) = delete;
  TVideoFrameAssembler& operator=(const TVideoFrameAssembler&) = delete;

  // The next picture (the caller owns it), or nil. consumed tells whether data was read without
  // a picture coming out yet (the caller comes back soon).
  Tdemux_packet* Next(Tdemuxer* demuxer, Tdemux_stream* ds, bool& consumed);

 private:
  struct TUnit {
    std::vector<std::uint8_t> bytes;  // prefix (length or start code) and the unit
    double time;  // the packet's, or the stream's when the packet had none
    bool timed;
    std::int32_t flags;
  };
  Tdemux_packet* joinedPicture(bool atEnd);
  Tdemux_packet* nalPath(Tdemuxer* demuxer, Tdemux_stream* ds, bool& consumed);
  Tdemux_packet* startCodePath(Tdemuxer* demuxer, Tdemux_stream* ds, std::uint32_t format);
  void cutUnits(bool atEnd);

  std::vector<std::uint8_t> FTail;  // bytes of a unit not yet ended
  std::deque<TUnit> FUnits;
  bool FLengthPrefix = false;
  bool FCurrentTaken = false;  // the stream's current packet is already in FTail
  bool FEnded = false;
  // Time and flags of the last packet read, for the first unit that starts at or after
  // FPendingFrom in FTail.
  bool FPending = false, FPendingTimed = false;
  double FPendingTime = 0, FLastTime = 0;
  std::int32_t FPendingFlags = 0;
  std::size_t FPendingFrom = 0;
  bool FSeenSlice = false;
};
