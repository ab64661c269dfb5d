#include "outside/libcodec/VideoDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/video_enc_params.h>
#include <libswscale/swscale.h>
}

#include "outside/libcodec/CodecIds.h"
#include "outside/libcodec/ColourNormalise.h"
#include "outside/libcodec/DepthReduce.h"
#include "outside/libcodec/DecoderExtradata.h"
#include "outside/libcodec/dxva/H264DxvaParser.h"
#include "outside/libcodec/dxva/Vc1DxvaParser.h"

namespace {

constexpr AVRational kTimeBase{1, 10000000};
constexpr int kMaxThreads = 16;
constexpr int kSmallPicture = 1280 * 720;
constexpr int kSmallPictureThreads = 4;
constexpr int kFullHdPicture = 1920 * 1088;
constexpr int kVp9FullHdThreads = 2;

// Every frame thread is a decoder of its own to set up, and holds pictures of its own: a
// picture of up to 720p decodes far faster than it plays on a few of them. VP9's threads each
// keep a reference set of their own (some 4 MB a thread at 1080p), and two of them decode up to
// 1080p several times faster than it plays.
int mostThreads(AVCodecID id, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return kMaxThreads;
  const std::int64_t area = std::int64_t(width) * height;
  if (id == AV_CODEC_ID_VP9 && area <= kFullHdPicture) return kVp9FullHdThreads;
  return area <= kSmallPicture ? kSmallPictureThreads : kMaxThreads;
}

// Formats the caller converts itself, by the library's numbering.
int callerFormat(int format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P: case AV_PIX_FMT_YUVJ420P: return kPixFmtYUV420P;
    case AV_PIX_FMT_YUV422P: case AV_PIX_FMT_YUVJ422P: return kPixFmtYUV422P;
    case AV_PIX_FMT_YUV444P: case AV_PIX_FMT_YUVJ444P: return kPixFmtYUV444P;
    case AV_PIX_FMT_YUV410P: return kPixFmtYUV410P;
    case AV_PIX_FMT_YUV411P: return kPixFmtYUV411P;
    case AV_PIX_FMT_GRAY8: return kPixFmtGray8;
    default: return -1;
  }
}

static_assert(int(kPixFmtYUV420P10) == int(AV_PIX_FMT_YUV420P10LE));

}  // namespace

TLibVideoDecoder::~TLibVideoDecoder() {
  SetAccel(false);
  if (FParser) av_parser_close(FParser);
  for (AVPacket*& pkt : FQueue) av_packet_free(&pkt);
  for (AVPacket*& pkt : FSpare) av_packet_free(&pkt);
  av_frame_free(&FFrame);
  av_frame_free(&FNext);
  av_frame_free(&FConverted);
  av_frame_free(&FNormalised);
  sws_freeContext(FSws);
  avcodec_free_context(&FCtx);
}

TLibVideoDecoder* TLibVideoDecoder::Open(std::uint32_t codecId, std::int32_t width, std::int32_t height,
                                         std::uint32_t fourcc, const std::uint8_t* header, std::int32_t headerLength,
                                         const AM_MEDIA_TYPE* mt) {
  const AVCodecID id = VideoCodecIdToAV(codecId, fourcc);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) return nullptr;
  auto* d = new TLibVideoDecoder;
  d->FCtx = avcodec_alloc_context3(codec);
  d->FFrame = av_frame_alloc();
  d->FNext = av_frame_alloc();
  d->FConverted = av_frame_alloc();
  d->FNormalised = av_frame_alloc();
  if (!d->FCtx || !d->FFrame || !d->FNext || !d->FConverted || !d->FNormalised) {
    delete d;
    return nullptr;
  }
  AVCodecContext* c = d->FCtx;
  c->width = width > 0 ? width : 0;
  c->height = height > 0 ? height : 0;
  c->codec_tag = fourcc;
  c->pkt_timebase = kTimeBase;
  const std::vector<std::uint8_t> extra = DecoderExtradata(id, header, headerLength, mt);
  if (!extra.empty()) {
    c->extradata = static_cast<std::uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!c->extradata) {
      delete d;
      return nullptr;
    }
    std::memcpy(c->extradata, extra.data(), extra.size());
    c->extradata_size = int(extra.size());
  }
  const int cpus = av_cpu_count();  // those this process may run on
  c->thread_count = cpus < 1 ? 1 : std::min(cpus, mostThreads(id, width, height));
  c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  // The MPEG family's quantisers, for the post-processor's deblocking. H.264's are not asked:
  // the deblocking never reads them, and at 4K they cost a serial pass over every macroblock.
  if (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO || id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_H263)
    c->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    delete d;
    return nullptr;
  }
  d->FCodecId = int(id);
  if (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO) d->FParser = av_parser_init(int(id));
  return d;
}

void TLibVideoDecoder::SetThreadCount(std::int32_t threads) {
  // Only fewer threads than the decoder took for itself (one per processor) are given.
  if (threads <= 0 || !FCtx || threads >= FCtx->thread_count) return;
  const AVCodec* codec = FCtx->codec;
  AVCodecParameters* par = avcodec_parameters_alloc();
  AVCodecContext* c = avcodec_alloc_context3(codec);
  bool ok = par && c && avcodec_parameters_from_context(par, FCtx) >= 0 && avcodec_parameters_to_context(c, par) >= 0;
  avcodec_parameters_free(&par);
  if (ok) {
    c->pkt_timebase = FCtx->pkt_timebase;
    c->export_side_data = FCtx->export_side_data;
    c->thread_count = threads;
    c->thread_type = FCtx->thread_type;
    ok = avcodec_open2(c, codec, nullptr) >= 0;
  }
  // The decoder opened first stays when the new one cannot open.
  if (!ok) {
    avcodec_free_context(&c);
    return;
  }
  avcodec_free_context(&FCtx);
  FCtx = c;
}

bool TLibVideoDecoder::SetAccel(bool on) {
  FH264.reset();
  FVc1.reset();
  if (!on) return true;
  const std::size_t extra = FCtx->extradata_size > 0 ? std::size_t(FCtx->extradata_size) : 0;
  if (FCodecId == AV_CODEC_ID_H264) FH264 = std::make_unique<TH264DxvaParser>(FCtx->extradata, extra);
  else if (FCodecId == AV_CODEC_ID_VC1 || FCodecId == AV_CODEC_ID_WMV3)
    FVc1 = std::make_unique<TVc1DxvaParser>(FCodecId == AV_CODEC_ID_VC1, FCtx->extradata, extra, FCtx->width,
                                            FCtx->height);
  return FH264 || FVc1;
}

void TLibVideoDecoder::Flush() {
  if (FH264) FH264->Flush();
  // A new segment and a seek both ask; the second finds nothing to throw away.
  if (!FFed) return;
  FFed = false;
  avcodec_flush_buffers(FCtx);
  for (AVPacket*& pkt : FQueue) av_packet_free(&pkt);
  FQueue.clear();
  FDrainQueued = false;
  FDraining = false;
  FLastTime = AV_NOPTS_VALUE;
  FLastStep = 0;
  if (FParser) {
    av_parser_close(FParser);
    FParser = av_parser_init(FCodecId);
  }
}

void TLibVideoDecoder::QueueParsed(const std::uint8_t* data, std::int32_t len, std::int64_t pts) {
  // A null payload drains the picture the parser still holds.
  do {
    std::uint8_t* out = nullptr;
    int outLen = 0;
    const int used = av_parser_parse2(FParser, FCtx, &out, &outLen, data, len, pts, AV_NOPTS_VALUE, 0);
    if (used < 0) return;
    if (data) {
      data += used;
      len -= used;
    }
    pts = AV_NOPTS_VALUE;
    if (outLen <= 0) continue;
    AVPacket* pkt = TakePacket();
    if (!pkt || !FBuffers.Fill(pkt, out, outLen)) {
      av_packet_free(&pkt);
      return;
    }
    pkt->pts = FParser->pts;
    FQueue.push_back(pkt);
  } while (data && len > 0);
}

AVPacket* TLibVideoDecoder::TakePacket() {
  if (FSpare.empty()) return av_packet_alloc();
  AVPacket* pkt = FSpare.back();
  FSpare.pop_back();
  return pkt;
}

// Sends what waits, in order, until the decoder wants a picture taken out first.
void TLibVideoDecoder::SendQueued() {
  while (!FQueue.empty()) {
    if (avcodec_send_packet(FCtx, FQueue.front()) == AVERROR(EAGAIN)) return;
    // The decoder holds its own reference to the payload: the record is used again.
    av_packet_unref(FQueue.front());
    FSpare.push_back(FQueue.front());
    FQueue.pop_front();
  }
  if (FDrainQueued && !FDraining) {
    avcodec_send_packet(FCtx, nullptr);
    FDraining = true;
  }
}

std::int32_t TLibVideoDecoder::Process(TCodecDecodeParam* p) {
  FFed = true;
  const bool drain = (p->vReserved[0] & kCodecDecodeDrain) != 0;
  if (drain) {
    if (FParser && !FDrainQueued) QueueParsed(nullptr, 0, AV_NOPTS_VALUE);
    FDrainQueued = true;
  } else if (p->pSource && p->cSource > 0 && FParser) {
    if (FDrainQueued) Flush();
    QueueParsed(p->pSource, std::int32_t(p->cSource), p->rtStart == kNoTime ? AV_NOPTS_VALUE : p->rtStart);
  } else if (p->pSource && p->cSource > 0) {
    if (FDrainQueued) Flush();  // data after an end of stream starts the stream anew
    // The decoder may read past the payload: the packet's own block ends in zeroed padding.
    AVPacket* pkt = TakePacket();
    if (!pkt || !FBuffers.Fill(pkt, p->pSource, int(p->cSource))) {
      av_packet_free(&pkt);
      return 1;
    }
    // Decode times leave the decoder reordered with their pictures.
    (p->vReserved[0] & kCodecDecodeTimeIsDts ? pkt->dts : pkt->pts) = p->rtStart == kNoTime ? AV_NOPTS_VALUE
                                                                                             : p->rtStart;
    pkt->duration = p->rtStart != kNoTime && p->rtStop != kNoTime && p->rtStop > p->rtStart ? p->rtStop - p->rtStart
                                                                                          : 0;
    FQueue.push_back(pkt);
  }
  SendQueued();
  if (ReceivePicture(p)) return 0;
  if (FQueue.empty()) return 1;
  SendQueued();
  return ReceivePicture(p) ? 0 : 1;
}

bool TLibVideoDecoder::ReceivePicture(TCodecDecodeParam* p) {
  // The picture handed out last stays referenced until another takes its place: the caller may
  // show it again (a repeat) after a call that found nothing.
  if (avcodec_receive_frame(FCtx, FNext) < 0) return false;
  av_frame_unref(FFrame);
  av_frame_move_ref(FFrame, FNext);
  FillOutput(p);
  return true;
}

// Formats the caller cannot take (10-bit, NV12, RGB ...) are made 4:2:0 here, by slices on
// the decoder's threads, into one buffer kept while the size and format stay.
bool TLibVideoDecoder::ConvertTo420(const AVFrame* f) {
  if (CanReduceTo8Bit(f->format)) {
    if (FConverted->buf[0] && (FConverted->width != f->width || FConverted->height != f->height))
      av_frame_unref(FConverted);
    if (!FConverted->buf[0]) {
      FConverted->format = AV_PIX_FMT_YUV420P;
      FConverted->width = f->width;
      FConverted->height = f->height;
      if (av_frame_get_buffer(FConverted, 64) < 0) return false;
    }
    return ReduceTo8Bit(f, FConverted);
  }
  if (!FSws || f->width != FSwsWidth || f->height != FSwsHeight || f->format != FSwsFormat) {
    sws_freeContext(FSws);
    FSws = sws_alloc_context();
    if (!FSws) return false;
    av_opt_set_int(FSws, "srcw", f->width, 0);
    av_opt_set_int(FSws, "srch", f->height, 0);
    av_opt_set_int(FSws, "src_format", f->format, 0);
    av_opt_set_int(FSws, "dstw", f->width, 0);
    av_opt_set_int(FSws, "dsth", f->height, 0);
    av_opt_set_int(FSws, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(FSws, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(FSws, "threads", FCtx->thread_count, 0);
    if (sws_init_context(FSws, nullptr, nullptr) < 0) {
      sws_freeContext(FSws);
      FSws = nullptr;
      return false;
    }
    FSwsWidth = f->width;
    FSwsHeight = f->height;
    FSwsFormat = f->format;
    av_frame_unref(FConverted);
  }
  if (!FConverted->buf[0]) {
    FConverted->format = AV_PIX_FMT_YUV420P;
    FConverted->width = f->width;
    FConverted->height = f->height;
    if (av_frame_get_buffer(FConverted, 64) < 0) return false;
  }
  return sws_scale_frame(FSws, FConverted, f) >= 0;
}

TColourSource TLibVideoDecoder::ColourSource() const {
  TColourSource source;
  source.bt709 = FFrame->colorspace == AVCOL_SPC_BT709;
  source.fullRange = FFrame->color_range == AVCOL_RANGE_JPEG || FFrame->format == AV_PIX_FMT_YUVJ420P ||
                     FFrame->format == AV_PIX_FMT_YUVJ422P || FFrame->format == AV_PIX_FMT_YUVJ444P;
  return source;
}

// BT.709 and full-range pictures in the BT.601 studio-range form the rest of the road assumes.
const AVFrame* TLibVideoDecoder::NormaliseColour(const AVFrame* f) {
  const TColourSource source = ColourSource();
  if (!source.NeedsChange()) return f;
  AVFrame* to = f == FConverted ? FConverted : FNormalised;
  if (to != f && (!to->buf[0] || to->width != f->width || to->height != f->height || to->format != f->format)) {
    av_frame_unref(to);
    to->format = f->format;
    to->width = f->width;
    to->height = f->height;
    if (av_frame_get_buffer(to, 64) < 0) return f;
  }
  int sx = 0, sy = 0;
  av_pix_fmt_get_chroma_sub_sample(AVPixelFormat(f->format), &sx, &sy);
  const bool gray = f->format == AV_PIX_FMT_GRAY8;
  TPlanarPicture from{{f->data[0], f->data[1], f->data[2]}, {f->linesize[0], f->linesize[1], f->linesize[2]},
                      f->width, f->height, sx, sy, gray};
  TPlanarPicture dest{{to->data[0], to->data[1], to->data[2]}, {to->linesize[0], to->linesize[1], to->linesize[2]},
                      f->width, f->height, sx, sy, gray};
  NormaliseToBt601Studio(from, dest, source);
  return to;
}

void TLibVideoDecoder::FillOutput(TCodecDecodeParam* p) {
  const AVFrame* f = FFrame;
  int format = callerFormat(f->format);
  // A caller that copies the picture anyway brings 10 bits to 8 in that copy, saving a pass over
  // the picture; colour that must change still goes the 8-bit way.
  if (format < 0 && (p->vReserved[0] & kCodecDecodeTakesDeep) && f->format == AV_PIX_FMT_YUV420P10LE &&
      !ColourSource().NeedsChange()) {
    format = kPixFmtYUV420P10;
  } else if (format < 0) {
    if (!ConvertTo420(f)) {
      p->nWidth = p->nHeight = 0;
      std::memset(p->data, 0, sizeof p->data);
      return;
    }
    f = FConverted;
    format = kPixFmtYUV420P;
  }
  if (format != kPixFmtYUV420P10) f = NormaliseColour(f);
  for (int i = 0; i < 8; ++i) {
    p->data[i] = i < AV_NUM_DATA_POINTERS ? f->data[i] : nullptr;
    p->linesize[i] = i < AV_NUM_DATA_POINTERS ? f->linesize[i] : 0;
  }
  p->pix_fmt = format;
  p->nWidth = f->width;
  p->nHeight = f->height;
  const AVRational sar = FFrame->sample_aspect_ratio;
  p->num = sar.num > 0 && sar.den > 0 ? sar.num : 0;
  p->den = sar.num > 0 && sar.den > 0 ? sar.den : 0;
  std::int64_t ts = FFrame->best_effort_timestamp;
  // The pictures drained after decode times have none of their own: they follow at the step
  // between the last two.
  if (ts == AV_NOPTS_VALUE && FLastTime != AV_NOPTS_VALUE && FLastStep > 0) ts = FLastTime + FLastStep;
  if (ts != AV_NOPTS_VALUE) {
    if (FLastTime != AV_NOPTS_VALUE && ts > FLastTime) FLastStep = ts - FLastTime;
    FLastTime = ts;
  }
  p->rtStart = ts == AV_NOPTS_VALUE ? kNoTime : ts;
  const std::int64_t duration = FFrame->pkt_duration > 0 ? FFrame->pkt_duration : p->rtAvrTimePerFrame;
  p->rtStop = p->rtStart == kNoTime || duration <= 0 ? kNoTime : p->rtStart + duration;
  p->frame_type = FFrame->pict_type;
  p->field_type = FFrame->interlaced_frame ? (FFrame->top_field_first ? 1 : 2) : 0;
  ExportQuantisers(p);
  p->got_picture = 1;
}

void TLibVideoDecoder::ExportQuantisers(TCodecDecodeParam* p) {
  p->qscale_table = nullptr;
  p->qstride = 0;
  p->qscale_type = 0;
  const AVFrameSideData* sd = av_frame_get_side_data(FFrame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
  if (!sd || FFrame->width <= 0 || FFrame->height <= 0) return;
  const auto* par = reinterpret_cast<const AVVideoEncParams*>(sd->data);
  if (par->type != AV_VIDEO_ENC_PARAMS_MPEG2) return;
  const int mbw = (FFrame->width + 15) / 16, mbh = (FFrame->height + 15) / 16;
  FQuants.assign(std::size_t(mbw) * std::size_t(mbh), 1);
  for (unsigned i = 0; i < par->nb_blocks; ++i) {
    const AVVideoBlockParams* b = av_video_enc_params_block(const_cast<AVVideoEncParams*>(par), i);
    int q = par->qp + b->delta_qp;  // MPEG-2's scale: the taker halves it
    q = q < 1 ? 1 : q > 127 ? 127 : q;
    for (int y = b->src_y / 16; y < (b->src_y + b->h + 15) / 16 && y < mbh; ++y)
      for (int x = b->src_x / 16; x < (b->src_x + b->w + 15) / 16 && x < mbw; ++x)
        if (x >= 0 && y >= 0) FQuants[std::size_t(y) * std::size_t(mbw) + std::size_t(x)] = std::int8_t(q);
  }
  p->qscale_table = FQuants.data();
  p->qstride = mbw;
  p->qscale_type = 1;
}
