#pragma once
// AVI (with the OpenDML extensions), the On2 variants and AMV: the open routine checks the RIFF
// header and installs the callbacks below. Every chunk is read through one flat index, taken
// from `idx1` or the OpenDML indexes, or built by scanning the `movi` data (a first batch at the
// open, the rest in small steps while the file plays).
#include "demux/common/Demuxer.h"
#include <array>
#include <cstdint>
#include <vector>

struct Tavi_index_entry {
  std::uint32_t ckid;
  std::uint32_t flags;  // bits 0-15: index flags (1 list, 10h key frame); bits 16-31: offset bits 32-47
  std::uint32_t offset;
  std::uint32_t size;
};
static_assert(sizeof(Tavi_index_entry) == 16);

constexpr std::uint32_t AviIndexList = 0x1;
constexpr std::uint32_t AviIndexKeyFrame = 0x10;

inline std::int64_t avi_entry_offset(const Tavi_index_entry& e) {
  return std::int64_t(e.flags >> 16) << 32 | std::int64_t(e.offset);
}

#pragma pack(push, 1)
struct TAVIStreamHeader {
  std::uint32_t fccType, fccHandler, dwFlags;
  std::uint16_t wPriority, wLanguage;
  std::uint32_t dwInitialFrames, dwScale, dwRate, dwStart, dwLength, dwSuggestedBufferSize, dwQuality, dwSampleSize;
  std::int16_t left, top, right, bottom;
};
struct TMainAVIHeader {
  std::uint32_t dwMicroSecPerFrame, dwMaxBytesPerSec, dwPaddingGranularity, dwFlags, dwTotalFrames, dwInitialFrames,
      dwStreams, dwSuggestedBufferSize, dwWidth, dwHeight, dwScale, dwRate, dwStart, dwLength;
};
#pragma pack(pop)
static_assert(sizeof(TAVIStreamHeader) == 56 && sizeof(TMainAVIHeader) == 56);

struct Tavi_priv {
  static constexpr std::int32_t MaxStreams = 100;

  Tavi_priv* parent = nullptr;  // a thumbnail copy: the state whose index it reads
  // The flat index; a copy reads its parent's (AviIndex), which may grow under it.
  std::vector<Tavi_index_entry> index;
  bool scanned = false;  // the index is built by scanning the data (else read from the file)
  std::int64_t other_cursor = 0, audio_cursor = 0, video_cursor = 0, sub_last = 0;
  std::int64_t idx_offset = 0;
  std::int64_t next_scan_pos = 0;
  std::int32_t scan_retries = 0;
  std::uint32_t scan_retry_tick = 0;
  std::int64_t audio_pos = 0, video_pos = 0, sub_pos = 0;
  std::int32_t video_frame_no = 0;
  std::int32_t audio_block_size = 1;
  std::int64_t audio_blocks = 0;
  double audio_seek_time = 0;
  double video_pts = 0;
  std::uint32_t video_frames = 0;
  double audio_duration = 0;
  std::int32_t odml = 0;
  TMainAVIHeader main_header{};
  bool is_amv = false;
  // The `strh` of each stream number, as read.
  std::array<TAVIStreamHeader, MaxStreams> stream_headers{};
  std::int32_t stream_count = 0;
};

// 1 when the 12 bytes at the stream's position are an AVI (amv false: "AVI " or "ON2f" in a
// "RIFF" or "ON2 " header) or an AMV ("AMV ") header; the callbacks are then installed.
std::int32_t OpenAviDemuxer(Tdemuxer* demuxer, bool amv);
std::int32_t avi_read_header(Tdemuxer* demuxer);
std::int32_t avi_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
double avi_demux_seek(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t keyframe, double seconds);
std::int32_t avi_demux_control(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
void avi_demux_close(Tdemuxer* demuxer);
void avi_demux_clone(Tdemuxer* copy);
void avi_demux_open_progress(Tdemuxer* demuxer);
void avi_demux_keyframe(Tdemuxer* demuxer, TInt64List* list, std::int64_t offset);

inline Tavi_priv* AviPriv(const Tdemuxer* demuxer) { return static_cast<Tavi_priv*>(demuxer->priv); }
inline std::vector<Tavi_index_entry>& AviIndex(Tavi_priv* priv) { return priv->parent ? priv->parent->index : priv->index; }

// Set when a scanned video stream's key frames cannot be told from its data: seeking then works
// without key-frame lists. The main window clears it when a medium starts.
extern bool NoKeyFrameInfo;
