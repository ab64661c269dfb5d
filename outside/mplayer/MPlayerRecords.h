#pragma once
// The records and entry points the "mplayer" library shares with its host: the demuxer, its
// demux streams and packets, the stream headers, the picture handed to the video-output driver,
// and the driver itself. Native layouts; host and library are built together.
#include <cstdint>
#include "platform/dshow/FormatBlocks.h"

// Apart from the program's own demuxer records of the same names.
namespace mplayer {

struct Tdemuxer;
struct Tmp_image;

// One demuxed packet; the library owns it.
struct Tdemux_packet {
  int len = 0;
  double pts = 0;  // seconds
  std::uint8_t* buffer = nullptr;
  int flags = 0;  // non-zero: key frame
  Tdemux_packet* next = nullptr;
};

struct Tdemux_stream {
  double pts = 0;  // seconds, of the packet last read
  int eof = 0;
  Tdemux_packet* first = nullptr;    // next queued packet
  Tdemux_packet* current = nullptr;  // the packet being read
  int id = -1;                       // stream index; negative: none, -2 switches the stream off
  void* sh = nullptr;                // Tsh_audio or Tsh_video
  Tdemuxer* demuxer = nullptr;
  Tdemux_packet* last = nullptr;  // the queue's tail
  int queued = 0;
};

struct Tsh_audio {
  int samplerate = 0;
  int channels = 0;
  int a_buffer_len = 0;      // compressed bytes held; cleared after a seek
  int a_out_buffer_len = 0;  // decoded bytes held; cleared after a seek
  WAVEFORMATEX* wf = nullptr;  // followed by cbSize bytes
  Tdemux_stream* ds = nullptr;
  void* priv = nullptr;
};

struct Tvf_instance;

struct Tvo_info {
  const char* name;
  const char* short_name;
  const char* author;
  const char* comment;
};

// The video-output driver the host hands the library; the library calls it with C linkage.
struct Tvo_functions {
  const Tvo_info* info;
  int (*preinit)(const char* arg);
  int (*config)(std::uint32_t width, std::uint32_t height, std::uint32_t d_width, std::uint32_t d_height,
                std::uint32_t fullscreen, char* title, std::uint32_t format);
  int (*control)(std::uint32_t request, void* data);
  int (*draw_frame)(std::uint8_t* src[]);
  int (*draw_slice)(std::uint8_t* src[], int stride[], int w, int h, int x, int y);
  void (*draw_osd)();
  void (*flip_page)();
  void (*check_events)();
  void (*uninit)();
};

// The picture formats the driver can take.
constexpr std::uint32_t IMGFMT_YV12 = MAKEFOURCC('Y', 'V', '1', '2');
constexpr std::uint32_t IMGFMT_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');

// vo_control requests.
constexpr std::uint32_t VOCTRL_QUERY_FORMAT = 2;
constexpr std::uint32_t VOCTRL_DRAW_IMAGE = 13;
// vo_control's answer to a format query: the driver takes it.
constexpr int VFCAP_DRIVER_TAKES = 0x17;

struct Tsh_video {
  std::uint32_t format = 0;  // FourCC
  int inited = 0;            // 0: no decoder opened
  float timer = 0;           // seconds of decoded video
  int num_frames_decoded = 0;
  double pts = 0;
  int num_buffered_pts = 0;  // cleared after a seek
  float fps = 0;
  float frametime = 0;
  float aspect = 0;  // display aspect, 0 when not known
  int i_bps = 0;     // compressed bytes per second, 0 when not known
  int disp_w = 0, disp_h = 0;
  const Tvo_functions* video_out = nullptr;
  Tvf_instance* vfilter = nullptr;
  BITMAPINFOHEADER* bih = nullptr;  // followed by the codec's extra bytes
  Tdemux_stream* ds = nullptr;
  void* priv = nullptr;
};

struct Tdemuxer {
  std::int64_t movi_start = 0, movi_end = 0;  // bytes of the media data
  void* stream = nullptr;
  int seekable = 0;
  Tdemux_stream* audio = nullptr;
  Tdemux_stream* video = nullptr;
  Tsh_audio* a_streams[256] = {};
  Tsh_video* v_streams[256] = {};
  void* priv = nullptr;
};

// The picture of a draw request.
struct Tmp_image {
  int width = 0, height = 0;
  std::uint8_t* planes[3] = {};
  int stride[3] = {};
  std::uint32_t imgfmt = 0;
};

// exp_demux_seek flags.
constexpr int MP_SEEK_ABSOLUTE = 1;
constexpr int MP_SEEK_FRACTION = 3;

// The library's exports, in the order of its export table.
extern "C" {
using Texp_init = void (*)();
using Texp_parse_codec_cfg = int (*)(const char* cfgfile);
using Texp_open_stream = void* (*)(const char* filename, int vcd_track, int* file_format);
using Texp_demux_open = Tdemuxer* (*)(void* stream, int file_format, int audio_id, int video_id, int dvdsub_id,
                                      const char* filename);
using Texp_init_best_audio_codec = int (*)(Tsh_audio* sh, char** codecs, char** families);
using Texp_init_best_video_codec = void (*)(Tsh_video* sh, char** codecs, char** families);
using Texp_init_best_video_out = const Tvo_functions* (*)(char** drivers);
using Texp_video_read_properties = int (*)(Tsh_video* sh);
using Texp_demux_info_print = void (*)(Tdemuxer* demuxer);
using Texp_video_read_frame = int (*)(Tsh_video* sh, float* frame_time, std::uint8_t** start, int force_fps);
using Texp_decode_video = int (*)(Tsh_video* sh, std::uint8_t* start, int in_size, int drop_frame);
using Texp_decode_audio = int (*)(Tsh_audio* sh, std::uint8_t* buf, int minlen, int maxlen);
using Texp_vf_open_filter = Tvf_instance* (*)(Tvf_instance* next, const char* name, char** args);
using Texp_append_filters = Tvf_instance* (*)(Tvf_instance* last);
using Texp_demuxer_get_time_length = double (*)(Tdemuxer* demuxer);
using Texp_uninit_audio = void (*)(Tsh_audio* sh);
using Texp_uninit_video = void (*)(Tsh_video* sh);
using Texp_free_demuxer = void (*)(Tdemuxer* demuxer);
using Texp_demux_seek = int (*)(Tdemuxer* demuxer, float pos, int flags);
using Texp_free_stream = void (*)(void* stream);
using Texp_get_dbgtext = const char16_t* (*)();  // wide (UTF-16) text
using Texp_reset_dbgtext = void (*)();
using Texp_set_pp = void (*)(int level);
using Texp_set_dvd_device = void (*)(const char* device);
using Texp_set_dvd_chapter = void (*)(int first, int last, int angle);
using Texp_stream_enable_cache = int (*)(void* stream, int size, int min, int seek_limit);
using Texp_get_version = const char* (*)();
using Texp_ds_fill_buffer = int (*)(Tdemux_stream* ds);
using Texp_set_window = void (*)(void* window);
}

}  // namespace mplayer
