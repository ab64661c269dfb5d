#pragma once
// What the files of the FLV parser share among themselves.
#include "demux/flv/FlvDemuxer.h"

struct TFlvTag {
  std::int64_t pos = 0;  // of the back pointer
  std::uint32_t previous = 0;
  std::uint8_t type = 0;
  std::uint32_t size = 0;  // data bytes
  std::uint32_t timestamp = 0;  // ms
  std::int64_t data = 0;  // position of the data
  std::int64_t end() const { return data + size; }
};

constexpr std::int32_t FlvTagHeaderSize = 15;

// The tag header at the stream's position (the stream left at its data); false when fewer than
// 15 bytes remain or the data does not lie wholly within the stream.
bool flv_read_tag_header(Tdemuxer* demuxer, TFlvTag& tag);
// The next plausible tag from pos: the stream at its back pointer; false when none.
bool flv_resync(Tdemuxer* demuxer, std::int64_t pos);
// The first data byte, or -1 (end of stream or 0: unusable).
std::int32_t flv_read_first_byte(Tdemuxer* demuxer);
void flv_read_metadata(Tdemuxer* demuxer, std::int64_t end);
bool flv_setup_audio(Tdemuxer* demuxer, const TFlvTag& tag, std::int32_t first);
bool flv_setup_video(Tdemuxer* demuxer, const TFlvTag& tag, std::int32_t first);
// The parameter sets of an AVC configuration record, each behind its 16-bit length.
std::int32_t flv_copy_parameter_sets(const std::uint8_t* record, std::int32_t length, std::uint8_t* dest);
