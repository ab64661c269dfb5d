#pragma once
// The splitter's last resort: the codec library opens the file by its name and hands out its
// packets; this side turns the library's codec ids into our format tags and FourCCs and joins
// video frames handed over in pieces. No seeking, no length.
#include <QString>
#include <cstdint>
#include <vector>
#include "demux/common/Demuxer.h"
#include "platform/win32/WinTypes.h"

struct Tlibcodec_priv {
  using TInit = void* (*)(const char16_t*, std::uint8_t**, std::uint8_t**, std::int64_t*);
  using TProcess = std::int32_t (*)(void*, const std::uint8_t**, std::int32_t*, std::int64_t*, double*, std::int32_t*);
  using TFree = void (*)(void*);
  HMODULE module = nullptr;
  QString file_name;
  TInit init = nullptr;
  TProcess process = nullptr;
  TFree free = nullptr;
  void* handle = nullptr;
  std::int64_t reported = 0;
  std::vector<std::uint8_t> audio_format, video_format;
  std::vector<std::uint8_t> frame;  // a video frame being joined
  std::int32_t frame_len = 0;
  std::int64_t frame_pos = 0;  // of its first piece
  double frame_time = 0;
};

std::int32_t OpenLibcodecDemuxer(Tdemuxer* demuxer, const QString& fileName);
std::int32_t libcodec_read_header(Tdemuxer* demuxer);
std::int32_t libcodec_demux_fill_buffer(Tdemuxer* demuxer, Tdemux_stream* ds);
void libcodec_demux_close(Tdemuxer* demuxer);
