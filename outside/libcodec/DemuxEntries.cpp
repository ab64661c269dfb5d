// The library's demux entry points: a file opened by name with libavformat, its best audio and
// video streams described in the caller's format blocks, and their packets handed out whole.
extern "C" {
#include <libavformat/avformat.h>
}
#include <QString>
#include <cstring>
#include <exception>
#include "outside/libcodec/CodecIds.h"
#include "outside/libcodec/DemuxEntries.h"
#include "platform/win32/FileNames.h"

#define ZUV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Has to stay equal to the 2048 in DemuxAudioBlockSize and DemuxVideoBlockSize: extraOf writes up
// to this much behind the header in the caller's block.
constexpr int kMaxExtra = 2048;

#pragma pack(push, 1)
// Packed, because codec data starts right behind the 18 bytes; natural alignment would pad the
// struct to 20 and move that data.
struct TWave {
  std::uint16_t wFormatTag, nChannels;
  std::uint32_t nSamplesPerSec, nAvgBytesPerSec;
  std::uint16_t nBlockAlign, wBitsPerSample, cbSize;
};
struct TBitmap {
  std::uint32_t biSize;
  std::int32_t biWidth, biHeight;
  std::uint16_t biPlanes, biBitCount;
  std::uint32_t biCompression, biSizeImage;
  std::int32_t biXPelsPerMeter, biYPelsPerMeter;
  std::uint32_t biClrUsed, biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(TWave) == 18 && sizeof(TBitmap) == 40);

// The handle behind the entry points. Its destructor also serves a half-opened demuxer, since both
// free calls accept a null pointer. A stream index is negative when the file has no such stream.
struct TLibDemuxer {
  AVFormatContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  int audio = -1, video = -1;
  ~TLibDemuxer() {
    av_packet_free(&packet);
    avformat_close_input(&ctx);
  }
};

// Copies at most kMaxExtra bytes and returns how many: 3000 bytes of extradata are cut to 2048,
// none gives 0.
int extraOf(const AVCodecParameters* p, std::uint8_t* dest) {
  const int n = p->extradata && p->extradata_size > 0 ? std::min(p->extradata_size, kMaxExtra) : 0;
  if (n) std::memcpy(dest, p->extradata, std::size_t(n));
  return n;
}

// Relies on Codec_DemuxInit having zeroed the block: a codec without a wave tag returns early and
// leaves wFormatTag 0. An id of 0x10055 becomes tag 0x55.
void describeAudio(const AVCodecParameters* p, std::uint8_t* block) {
  const std::uint32_t id = AudioCodecIdFromAV(p->codec_id);
  // The wave tag carries the id less 0x10000: ids beyond 16 bits have no form there.
  if (id < 0x10000 || id - 0x10000 > 0xFFFF) return;
  auto* wf = reinterpret_cast<TWave*>(block);
  wf->wFormatTag = std::uint16_t(id - 0x10000);
  wf->nChannels = std::uint16_t(p->ch_layout.nb_channels);
  wf->nSamplesPerSec = std::uint32_t(p->sample_rate);
  wf->nAvgBytesPerSec = std::uint32_t(p->bit_rate / 8);
  wf->nBlockAlign = std::uint16_t(p->block_align);
  wf->wBitsPerSample = std::uint16_t(p->bits_per_coded_sample ? p->bits_per_coded_sample : 16);
  wf->cbSize = std::uint16_t(extraOf(p, block + sizeof(TWave)));
}

void describeVideo(const AVCodecParameters* p, std::uint8_t* block) {
  const std::uint32_t id = p->codec_id == AV_CODEC_ID_H264 ? 0x34363248 : VideoCodecIdFromAV(p->codec_id);  // "H264"
  if (!id) return;
  auto* bih = reinterpret_cast<TBitmap*>(block);
  bih->biWidth = p->width;
  bih->biHeight = p->height;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = id;
  bih->biSizeImage = std::uint32_t(p->width) * std::uint32_t(p->height) * 3;
  // biSize counts the codec data too, so its length can be read back from there: 38 bytes of
  // extradata give 78.
  bih->biSize = std::uint32_t(sizeof(TBitmap) + extraOf(p, block + sizeof(TBitmap)));
}

}  // namespace

// The caller provides both blocks, in the sizes DemuxEntries.h gives, and they are filled in
// place. A file that cannot be opened leaves them untouched and returns null.
ZUV_EXPORT void* Codec_DemuxInit(const char16_t* fileName, std::uint8_t** audio, std::uint8_t** video, std::int64_t* value) {
  if (!fileName || !audio || !*audio || !video || !*video) return nullptr;
  try {
    auto* d = new TLibDemuxer();
    // The name's bytes (a name that is no UTF-8 holds byte escapes), not its UTF-8 text.
    const QByteArray path = EncodeFileName(QString(reinterpret_cast<const QChar*>(fileName)));
    if (avformat_open_input(&d->ctx, path.constData(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d->ctx, nullptr) < 0 || !(d->packet = av_packet_alloc())) {
      delete d;
      return nullptr;
    }
    d->audio = av_find_best_stream(d->ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    d->video = av_find_best_stream(d->ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::memset(*audio, 0, DemuxAudioBlockSize);
    std::memset(*video, 0, DemuxVideoBlockSize);
    if (d->audio >= 0) describeAudio(d->ctx->streams[d->audio]->codecpar, *audio);
    if (d->video >= 0) describeVideo(d->ctx->streams[d->video]->codecpar, *video);
    // A format that does not read through a byte stream has no pb and reports 0.
    if (value) *value = d->ctx->pb ? avio_size(d->ctx->pb) : 0;
    return d;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Hands out the next packet of the two chosen streams and skips the others. The data belongs to
// the handle's packet, so it is valid only until the next call or Codec_DemuxFree.
ZUV_EXPORT std::int32_t Codec_DemuxProcess(void* handle, const std::uint8_t** data, std::int32_t* length,
                                           std::int64_t* pos, double* time, std::int32_t* part) {
  auto* d = static_cast<TLibDemuxer*>(handle);
  if (!d || !data || !length) return DemuxResultError;
  av_packet_unref(d->packet);
  for (;;) {
    const int r = av_read_frame(d->ctx, d->packet);
    if (r == AVERROR(EAGAIN)) return DemuxResultNothing;
    if (r == AVERROR_EOF) return DemuxResultEnd;
    if (r < 0) return avio_feof(d->ctx->pb) ? DemuxResultEnd : DemuxResultError;
    const int index = d->packet->stream_index;
    if (index != d->audio && index != d->video) {
      av_packet_unref(d->packet);
      continue;
    }
    const AVStream* st = d->ctx->streams[index];
    // Display time is preferred and decode time stands in for it. A stamp of 180000 with time base
    // 1/90000 gives 2.0 seconds; with neither stamp the time is 0.0.
    const std::int64_t ts = d->packet->pts != AV_NOPTS_VALUE ? d->packet->pts : d->packet->dts;
    *data = d->packet->data;
    *length = d->packet->size;
    if (pos) *pos = d->packet->pos;
    if (time) *time = ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * av_q2d(st->time_base);
    if (part) *part = 0;
    return index == d->audio ? DemuxResultAudio : DemuxResultVideo;
  }
}

ZUV_EXPORT void Codec_DemuxFree(void* handle) { delete static_cast<TLibDemuxer*>(handle); }
