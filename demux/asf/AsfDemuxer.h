#pragma once
// ASF (WMA, WMV, DVR-MS): a header object of sub-objects, a data object of fixed-size packets
// whose payloads carry pieces of media objects, and an optional simple index. All values are
// little-endian; GUIDs are compared as the 16 bytes the file stores.
#include "demux/common/Demuxer.h"
#include <cstdint>
#include <memory>
#include <vector>

// The simple index: its entry interval and each entry's packet number (the packet counts and
// the head's other fields are not needed).
struct TAsfSimpleIndex {
  std::uint64_t interval = 0;  // 100 ns
  std::vector<std::uint32_t> packet;
};

struct Tasf_priv {
  std::uint8_t header[30] = {};  // header object GUID, size, object count, two reserved bytes
  std::vector<std::uint8_t> packet;  // one data packet
  std::int32_t packetsize = 0;
  double packetrate = 0;  // packets per second
  std::int32_t movielength = 0;  // whole seconds
  // Audio spread (scrambling): 1, 1, 1 without one.
  std::int32_t scrambling_h = 1, scrambling_w = 1, scrambling_b = 1;
  std::uint32_t preroll = 0;  // ms
  std::int64_t first_time = -1;  // ms of the file's first payload; -1 until it is seen
  // Network state, kept with the rest for the transports that feed this demuxer.
  bool eos = false;
  std::int32_t incarnation = 4, prev_incarnation = 3;
  std::uint8_t chunk_header[12] = {};
  std::int32_t chunk_left = 0;
  std::int32_t pad_left = 0;
  // What a seek asks the network transport for, beside the byte position.
  double seek_time = 0;
  std::int32_t seek_packets = 0;
  std::shared_ptr<const TAsfSimpleIndex> index;  // shared with a clone
  // DVR-MS recordings.
  bool dvr_ms = false;
  std::uint32_t dvr_state = 0xFFFFFFFF;  // MPEG start-code state of the frame-boundary finder
  bool dvr_frame_started = false;
  double dvr_last_vid_pts = 0;
  std::int64_t dvr_last_vid_seq = -1;
  std::vector<std::int32_t> vid_repdata_sizes, aud_repdata_sizes;  // 65535: the size is in each payload
  std::int32_t vid_ext_timing_index = -1, aud_ext_timing_index = -1, vid_ext_frame_index = -1;
  double avg_vid_frame_time = 0;  // seconds

  // Reading starts again at a packet boundary: no frame is under way.
  void ResetFrameFinder() {
    dvr_state = 0xFFFFFFFF;
    dvr_frame_started = false;
    dvr_last_vid_pts = 0;
  }
};

// The negotiation record of a network stream (its control's data): the streams the server's
// header lists and the ones chosen for the bandwidth.
struct Tasf_streaming_ctrl {
  std::int32_t streaming_type = 0;  // 0 unknown, 1 live, 2 prerecorded, 3 redirector, 4 plain ASF, 5 auth, 6 moved
  std::int32_t request = 1;
  std::vector<std::int32_t> audio_streams, video_streams;
  std::int32_t audio_id = 0, video_id = 0;
};

inline Tasf_priv* AsfPriv(const Tdemuxer* demuxer) { return static_cast<Tasf_priv*>(demuxer->priv); }

// 1 when the stream begins with an ASF header object of at most 256 sub-objects. A network start
// may have made the state already; it is kept.
std::int32_t OpenAsfDemuxer(Tdemuxer* demuxer);
std::int32_t AsfReadHeader(Tdemuxer* demuxer);
// The demuxer's state, made (with its close routine) when missing.
Tasf_priv* AsfEnsurePriv(Tdemuxer* demuxer);
std::int32_t AsfFillBuffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double AsfSeek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t forward, double seconds);
std::int32_t AsfControl(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void AsfKeyFrames(Tdemuxer* demuxer, TInt64List* list, std::int64_t base);
void AsfClone(Tdemuxer* copy);
void AsfCloseClone(Tdemuxer* demuxer);
void AsfClose(Tdemuxer* demuxer);

// One payload (or sub-payload, offset -1) of a data packet: joined into the stream's packet
// under assembly. 0 when it was dropped.
std::int32_t AsfReadPayload(Tdemuxer* demuxer, std::int32_t stream, std::uint32_t object, std::uint32_t time,
                            std::int64_t offset, bool key, const std::uint8_t* data, std::int32_t len);
// Undoes the audio spread of a packet in place (span x width blocks of block bytes per group).
void AsfDescramble(std::uint8_t* data, std::int32_t len, std::int32_t span, std::int32_t width, std::int32_t block);
// Reads the simple index from the start of the stream (at most 6 top-level objects); the
// stream position is restored.
void AsfReadSimpleIndex(Tdemuxer* demuxer);
