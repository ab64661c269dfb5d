#pragma once
// Inside the "mplayer" library stand-in: FFmpeg demuxes the stream into the demux streams'
// packet queues and decodes what it has decoders for; decoded pictures pass the filter chain to
// the host's video-output driver. The host never enters the library from two threads at once.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <deque>
#include <string>
#include <vector>
#include "outside/mplayer/MPlayerRecords.h"
#include "platform/win32/Library.h"

using namespace mplayer;

struct SwsContext;
struct SwrContext;
class TMpDvdTitle;

// What exp_open_stream opened: the container, read from a file or from a DVD title's VOBs.
struct TMpStream {
  std::string Name;
  AVFormatContext* Format = nullptr;
  AVIOContext* Io = nullptr;  // for a DVD title
  TMpDvdTitle* Dvd = nullptr;
};

struct TMpVideoDecoder {
  const AVStream* Stream = nullptr;
  AVCodecContext* Codec = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  std::deque<AVFrame*> Pending;  // decoded, not yet drawn: one picture leaves per decode call
  bool Draining = false, Drained = false;
};

struct TMpAudioDecoder {
  const AVStream* Stream = nullptr;
  AVCodecContext* Codec = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  SwrContext* Resample = nullptr;
  AVChannelLayout InLayout{};
  int InRate = 0, InFormat = -1;
  std::vector<std::uint8_t> Out;  // 16-bit samples decoded beyond what the last call took
  bool Drained = false;
};

// One filter of the chain: "pp" post-processes, "vo" converts to what the driver takes and draws.
struct mplayer::Tvf_instance {
  std::string Name;
  std::vector<std::string> Args;
  Tvf_instance* Next = nullptr;
  // "vo"
  std::uint32_t Format = 0;  // YV12 or YUY2 once configured
  int Width = 0, Height = 0;
  SwsContext* Scale = nullptr;
  std::vector<std::uint8_t> Converted;
  // "pp"
  void* Context = nullptr;  // libpostproc's context and mode
  void* Mode = nullptr;
  int ContextWidth = 0, ContextHeight = 0;
  AVFrame* Processed = nullptr;
};

// Appends a line to the text exp_get_dbgtext returns.
void MpLog(const std::string& line);
// The post-processing quality exp_set_pp chose (0: none).
int MpPostProcessLevel();
// exp_set_dvd_device's text and exp_set_dvd_chapter's first chapter.
std::string MpDvdDevice();
int MpDvdFirstChapter();

// Reads the container until a packet of ds is queued; false at its end (ds->eof set).
bool MpDemuxFill(Tdemux_stream* ds);
// The next packet of ds out of its queue (nil at the end); the caller frees it.
Tdemux_packet* MpDemuxTake(Tdemux_stream* ds);
void MpFreePacket(Tdemux_packet* packet);
// Every queued packet and the current one gone.
void MpFlushDemuxStream(Tdemux_stream* ds);

void MpFreeDemuxer(Tdemuxer* demuxer);
// A header's decoder closed (nothing when none was opened); the header keeps its stream.
void MpUninitAudio(Tsh_audio* sh);
void MpUninitVideo(Tsh_video* sh);

// The picture through the chain from its head to the driver.
void MpFilterPicture(Tvf_instance* filter, Tsh_video* sh, const AVFrame* frame);
void MpFreeFilters(Tvf_instance* chain);

// A DVD title's VOBs as the bytes of one program stream; nil when the device or title is not there.
AVIOContext* MpOpenDvdTitle(const std::string& device, int title, TMpDvdTitle*& owner);
void MpCloseDvdTitle(TMpDvdTitle* title);

// Each part of the library adds its exports.
void AddMpDemuxExports(VirtualModuleExports& exports);
void AddMpDecoderExports(VirtualModuleExports& exports);
void AddMpFilterExports(VirtualModuleExports& exports);
