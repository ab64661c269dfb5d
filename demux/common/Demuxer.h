#pragma once
// The records every container parser shares: a demuxer over one source stream, its three
// demux streams with packet queues, the per-stream format headers, and the callback record a
// parser's open routine installs. All state lives in plain records; the routines below take
// the record first. A demuxer is used by one thread at a time; only the packet pool is shared.
#include "demux/common/VideoSequenceInfo.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/win32/Guid.h"
#include "platform/win32/WinTypes.h"
#include <cstdint>
#include <vector>

class TStream;
class TMemoryStream;
class TInt64List;
struct Tdemuxer;
struct TURL;

struct Tdemux_packet {
  std::int32_t len;
  double pts;  // seconds; 0 = no time stamp
  std::int64_t pos;
  std::uint8_t* buffer;  // owned unless the packet is a clone (master set)
  std::int32_t alloc_len;
  std::int32_t flags;
  std::int32_t refcount;
  Tdemux_packet* master;
  Tdemux_packet* next;
};

struct Tdemux_stream {
  std::int32_t buffer_pos;
  std::int32_t buffer_size;
  std::uint8_t* buffer;  // borrowed from current
  double pts;
  std::int32_t pts_bytes;
  std::int32_t eof;
  std::int64_t pos;
  std::int64_t dpos;
  std::int32_t pack_no;
  std::int32_t flags;
  std::int32_t packs;
  std::int32_t bytes;
  Tdemux_packet* first;
  Tdemux_packet* last;
  Tdemux_packet* current;
  std::int32_t id;  // StreamIdFirst: the first stream of its kind; StreamIdNone: drop its packets
  Tdemuxer* demuxer;
  Tdemux_packet* asf_packet;
  std::int32_t asf_seq;
  std::uint32_t ss_mul, ss_div;
  void* sh;
  TMemoryStream* OldBuf;  // owned
  std::uint8_t* codecdata;  // owned (malloc)
  std::int32_t codeclen;

  static constexpr std::int32_t StreamIdFirst = -1;
  static constexpr std::int32_t StreamIdNone = -2;
};

// Owned blocks of the headers are malloc'd and released with free.
struct Tdemux_audio_header {
  Tdemux_stream* ds;
  std::uint32_t format;
  std::int64_t pos_state;
  std::int32_t samplerate;
  std::int32_t samplesize;
  std::int32_t channels;
  std::int32_t i_bps;
  void* priv;
  std::uint8_t* codec_header;
  std::int32_t codec_header_len;
  WAVEFORMATEX* wf;  // followed by cbSize extra bytes
  std::int32_t wf_len;
  std::uint8_t* extra_format;
  std::int32_t extra_format_len;
  std::int32_t frame_size;
  char16_t lang[61];
  char16_t name[61];  // the track's own title, when the file gives one
  // Seconds of stream time where the sound ends when the container says so exactly (an
  // encoder's padding after it is not played); 0 when it does not.
  double sound_end;
};

struct Tdemux_video_header {
  Tdemux_stream* ds;
  std::uint32_t format;
  std::int64_t pos_state;
  double fps;
  double frametime;
  std::int32_t aspect_x, aspect_y;
  std::int32_t i_bps;
  std::int32_t disp_w, disp_h;
  void* priv;
  BITMAPINFOHEADER* bih;  // biSize counts the codec data behind it
  TVideoSequenceInfo seq_info;
  std::int32_t width, height;
  double num_frames;
  std::int32_t num_frames_decoded;
  char16_t lang[61];
};

struct Tdemux_sub_header {
  std::int32_t type;  // 20 = DVD subpictures
  Tdemux_video_header* picture_header;  // owned
  Tdemux_stream* ds;
  std::int32_t inited;
  Tdemux_video_header* xsub_header;  // borrowed
  char16_t lang[61];
};

struct Tmkv_chapter {
  std::int64_t start, _end;  // 100 ns
  char16_t title[256];
};

struct Tstreaming_ctrl {
  TURL* url;  // owned: released through url_free
  std::int32_t status, buffering;
  std::uint32_t prebuffer_size;
  std::uint8_t* buffer;  // owned (malloc)
  std::uint32_t buffer_size, buffer_pos, bandwidth;
  std::int32_t (*streaming_read)(Tdemuxer* demuxer, void* buffer, std::int32_t count, Tstreaming_ctrl* ctrl);
  std::int32_t (*streaming_seek)(Tdemuxer* demuxer, std::int64_t pos, Tstreaming_ctrl* ctrl);
  void* data;  // owned: released through data_free, or free() without one
  void (*url_free)(TURL* url);
  void (*data_free)(void* data);
};

// demux_seek flags.
constexpr std::int32_t SeekAbsolute = 1;
constexpr std::int32_t SeekFraction = 2;
// demux_control commands and results.
constexpr std::int32_t DemuxCtrlTimeLength = 10;
constexpr std::int32_t DemuxCtrlNotImplemented = -1;
constexpr std::int32_t DemuxCtrlUnknown = 0;
constexpr std::int32_t DemuxCtrlExact = 1;
constexpr std::int32_t DemuxCtrlEstimate = 2;

// What a container parser offers; a nil entry means the parser does not support it. A
// parser's open routine installs its one static record with SetDemuxCallbacks.
struct TDemuxCallbacks {
  // 1 = success, anything else = failure.
  std::int32_t (*read_header)(Tdemuxer* demuxer);
  // Queues the next container unit's packets; 0 at the end of data or on a fatal error.
  std::int32_t (*demux_fill_buffer)(Tdemuxer* demuxer, Tdemux_stream* ds);
  // Time reached in seconds, or -1.0.
  double (*demux_seek)(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t reserved, double pos);
  std::int32_t (*demux_control)(Tdemuxer* demuxer, std::int32_t cmd, void* arg);
  void (*demux_close)(Tdemuxer* demuxer);
  void (*demux_open_progress)(Tdemuxer* demuxer);
  void (*demux_clone)(Tdemuxer* copy);
  void (*demux_keyframe)(Tdemuxer* demuxer, TInt64List* list, std::int64_t offset);
};

struct Tdemuxer : TDemuxCallbacks {
  static constexpr int MaxStreamIds = 8192;

  void* priv;  // freed with free() after demux_close; a parser keeping an object there deletes it in demux_close and clears it
  TStream* stream;  // owned
  GUID clsid;
  Tdemux_audio_header* a_streams[MaxStreamIds];
  Tdemux_video_header* v_streams[MaxStreamIds];
  Tdemux_sub_header* s_streams[MaxStreamIds];
  Tdemux_stream* audio;
  Tdemux_stream* video;
  Tdemux_stream* sub;
  std::int64_t filepos;
  std::int64_t movi_start, movi_end;
  double temppts;
  std::int64_t sum_time;
  bool probe;
  std::int64_t llTotal, llCurrent;
  // GetTickCount before which demux_open_progress has nothing to do (0: call it when idle).
  std::uint32_t progress_retry_tick;
  std::int32_t seq_num;
  std::int32_t num_stream_ids;
  std::int32_t stream_ids[20];
  std::int32_t sockhan;
  Tstreaming_ctrl* streaming_ctrl;  // owned
  bool seekable;
  std::int64_t content_length;
  std::int32_t synced;
  HWND mainwnd;
  double diffpos;
  std::int32_t mpeg_pts_error;
  std::int32_t num_elementary_packets100, num_elementary_packets101, num_elementary_packets12x,
      num_elementary_packets1B6, num_elementary_packetsPES, num_mpeg12_startcode, num_h264_slice, num_h264_dpa,
      num_h264_dpb, num_h264_dpc, num_h264_idr, num_h264_sps, num_h264_pps;
  std::int32_t telecine;
  double telecine_cnt;
  std::int32_t num_mp3audio_packets;
  std::uint8_t* videobuffer;  // owned (malloc)
  std::int32_t videobuf_len;
  std::uint8_t videobuf_code[4];
  std::int32_t videobuf_code_len;
  std::int32_t next_nal;
  double first_pts;
  std::vector<Tmkv_chapter> chapters;
  std::int32_t num_chapters;
  std::uint32_t selaudformat;
  char* init_title;  // owned (malloc)
};

// Packet flow limits: filling one stream stops while the other holds this much.
constexpr std::int32_t MaxQueuedPackets = 81920;
constexpr std::int32_t MaxQueuedBytes = 0x800000;
// No packet payload is made larger than this, whatever a file claims.
constexpr std::int32_t MaxDemuxPacketLen = 256 * 1024 * 1024;
// Outside input past these ends its stream as damage; each is far beyond what real files use.
// Lists, elements and metadata values nested deeper than this: real files nest a few levels,
// and a parser's walk must not grow the stack with the file.
constexpr int MaxNestingDepth = 32;
// What one frame may inflate to (a track's zlib compression): an uncompressed 4K picture fits.
constexpr std::int32_t MaxInflatedFrame = 32 * 1024 * 1024;
// Bytes waiting on one splitter output pin before the demux thread stops filling it.
constexpr std::int64_t MaxPinQueueBytes = 32 * 1024 * 1024;
// The most that one pin's media samples may hold together when a packet makes them grow.
constexpr std::int64_t MaxPinSampleBytes = 96 * 1024 * 1024;
// Zero bytes kept behind every payload, so readers that look a few bytes ahead stay inside.
constexpr std::int32_t DemuxPacketPadding = 8;

void SetDemuxCallbacks(Tdemuxer* demuxer, const TDemuxCallbacks& callbacks);

Tdemuxer* NewDemuxer(TStream* stream, std::int32_t reserved, std::int32_t aid, std::int32_t vid, std::int32_t sid);
void FreeDemuxer(Tdemuxer* demuxer);
Tdemux_stream* NewDemuxerStream(Tdemuxer* demuxer, std::int32_t id);
void FreeDemuxerStream(Tdemux_stream* ds);

// id outside 0..8191 gives nullptr.
Tdemux_audio_header* NewAudioHeader(Tdemuxer* demuxer, std::int32_t id);
Tdemux_video_header* NewVideoHeader(Tdemuxer* demuxer, std::int32_t id);
Tdemux_sub_header* NewSubHeader(Tdemuxer* demuxer, std::int32_t id, std::int32_t type);
void FreeAudioHeader(Tdemux_audio_header* sh);
void FreeVideoHeader(Tdemux_video_header* sh);
void FreeSubHeader(Tdemux_sub_header* sh);

// nullptr when the pool is exhausted, len is out of range or the payload cannot be had.
Tdemux_packet* NewDemuxPacket(std::int32_t len);
Tdemux_packet* CopyDemuxPacket(const Tdemux_packet* dp);
void FreeDemuxPacket(Tdemux_packet* dp);
// False (packet unchanged) when the new payload cannot be had.
bool ResizeDemuxPacket(Tdemux_packet* dp, std::int32_t len);

void AddStreamPacket(Tdemux_stream* ds, Tdemux_packet* dp);
bool ReadStreamPacket(Tdemux_stream* ds, TStream* stream, std::int32_t len, double pts, std::int64_t pos,
                      std::int32_t flags);
std::int32_t FillStreamBuffer(Tdemux_stream* ds);
std::int32_t FillStreamBufferOf(Tdemux_stream** ds);
void FreeStreamPackets(Tdemux_stream* ds);
double SeekDemuxer(Tdemuxer* demuxer, std::int32_t flags, std::uint8_t reserved, double pos);
// Before a seek, when the demuxer has a current subtitle stream: every subtitle stream is
// announced to the main window again with its next frame, which starts its subtitles anew.
void AnnounceSubtitlesAgain(Tdemuxer* demuxer);
// After an absolute seek to want that reached a later place (a parser may land on its nearest
// key frame, after the time), seeks back in growing steps until it lands at or before want: the
// place reached (negative when a seek fails).
double SeekDemuxerBackTo(Tdemuxer* demuxer, double want, double reached);
// DemuxCtrlTimeLength of a stream without an index: the bytes from movi_start to movi_end at the
// header's byte rate, whole seconds, as an estimate (DemuxCtrlUnknown when that is not above 0).
std::int32_t ByteRateTimeLength(const Tdemuxer* demuxer, const Tdemux_audio_header* sh, std::int32_t cmd, void* arg);
void CallOpenProgress(Tdemuxer* demuxer);
// The number a subtitle stream is announced under: 1 + the subtitle headers with lower ids.
std::int32_t SubtitleStreamNumber(const Tdemuxer* demuxer, std::int64_t id);
// A bitmap header of the size with extra bytes behind it (biSize counting them), biSizeImage
// for the bit count; nil when it cannot be had.
BITMAPINFOHEADER* NewBitmapHeader(std::int32_t width, std::int32_t height, std::uint32_t compression, WORD bitCount,
                                  WORD planes, const std::uint8_t* extra = nullptr, std::int32_t extraLen = 0);
// The header of the video stream the demuxer plays (its video stream's id), or nil.
Tdemux_video_header* SelectedVideoHeader(const Tdemuxer* demuxer);
