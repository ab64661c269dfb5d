#include "outside/pproc/FilterGraph.h"

#include <algorithm>
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/video_enc_params.h>
}
#include "outside/pproc/PlaneCopy.h"

namespace {

int planesOf(AVPixelFormat format) { return format == AV_PIX_FMT_GRAY8 ? 1 : 3; }

void attachQuantisers(AVFrame* frame, int width, int height, const std::int8_t* table, int stride) {
  const int mbw = (width + 15) / 16, mbh = (height + 15) / 16;
  AVVideoEncParams* par = av_video_enc_params_create_side_data(frame, AV_VIDEO_ENC_PARAMS_MPEG2, unsigned(mbw * mbh));
  if (!par) return;
  par->qp = 0;
  for (int y = 0; y < mbh; ++y)
    for (int x = 0; x < mbw; ++x) {
      AVVideoBlockParams* b = av_video_enc_params_block(par, unsigned(y * mbw + x));
      b->src_x = x * 16, b->src_y = y * 16, b->w = 16, b->h = 16;
      // MPEG-2 scale is twice our table's.
      b->delta_qp = table[std::ptrdiff_t(y) * stride + x] * 2;
    }
}

}  // namespace

bool TFilterGraph::push(const std::uint8_t* const src[], const std::int32_t srcStride[], int width, int height,
                        const std::int8_t* qpTable, int qpStride) {
  AVFrame* in = av_frame_alloc();
  if (!in) return false;
  in->width = width, in->height = height, in->format = FFormat;
  in->pts = FPts++;
  // Into the library's own padded buffers: its SIMD rows may read past the picture's width.
  bool ok = av_frame_get_buffer(in, 0) >= 0;
  if (ok) CopyPlanes420(src, srcStride, in->data, in->linesize, width, height, planesOf(FFormat));
  if (ok && qpTable) attachQuantisers(in, width, height, qpTable, qpStride);
  ok = ok && av_buffersrc_add_frame(FSource, in) >= 0;
  av_frame_free(&in);
  return ok;
}

bool TFilterGraph::Run(const std::uint8_t* const src[], const std::int32_t srcStride[], std::uint8_t* const dst[],
                       const std::int32_t dstStride[], int width, int height, const std::int8_t* qpTable, int qpStride) {
  if (width <= 0 || height <= 0) return false;
  if ((width != FWidth || height != FHeight || !FGraph) && !make(width, height)) return false;
  if (!push(src, srcStride, width, height, qpTable, qpStride)) return false;
  AVFrame* out = av_frame_alloc();
  const bool ok = out && av_buffersink_get_frame(FSink, out) >= 0;
  if (ok) CopyPlanes420(out->data, out->linesize, dst, dstStride, width, height, planesOf(FFormat));
  av_frame_free(&out);
  return ok;
}

bool TFilterGraph::RunToEnd(const std::vector<TFilterPicture>& inputs, std::uint8_t* const dst[],
                            const std::int32_t dstStride[], int width, int height) {
  if (width <= 0 || height <= 0 || inputs.empty() || !make(width, height)) return false;
  bool ok = true;
  for (const TFilterPicture& p : inputs) ok = ok && push(p.planes, p.strides, width, height, nullptr, 0);
  ok = ok && av_buffersrc_add_frame(FSource, nullptr) >= 0;
  AVFrame* out = av_frame_alloc();
  AVFrame* last = av_frame_alloc();
  bool got = false;
  while (ok && out && last && av_buffersink_get_frame(FSink, out) >= 0) {
    av_frame_unref(last);
    av_frame_move_ref(last, out);
    got = true;
  }
  if (got) CopyPlanes420(last->data, last->linesize, dst, dstStride, width, height, planesOf(FFormat));
  av_frame_free(&out);
  av_frame_free(&last);
  release();  // it has ended: the next call starts a fresh one
  return ok && got;
}

bool TFilterGraph::make(int width, int height) {
  release();
  FGraph = avfilter_graph_alloc();
  if (!FGraph) return false;
  FGraph->nb_threads = 1;
  const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                           ":pix_fmt=" + std::to_string(int(FFormat)) + ":time_base=1/25:pixel_aspect=1/1";
  bool ok = avfilter_graph_create_filter(&FSource, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, FGraph) >= 0 &&
            avfilter_graph_create_filter(&FSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, FGraph) >= 0;
  if (ok) {
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    ok = outputs && inputs;
    if (ok) {
      outputs->name = av_strdup("in"), outputs->filter_ctx = FSource, outputs->pad_idx = 0, outputs->next = nullptr;
      inputs->name = av_strdup("out"), inputs->filter_ctx = FSink, inputs->pad_idx = 0, inputs->next = nullptr;
      ok = avfilter_graph_parse_ptr(FGraph, FChain.c_str(), &inputs, &outputs, nullptr) >= 0 &&
           avfilter_graph_config(FGraph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
  }
  if (!ok) {
    release();
    return false;
  }
  FWidth = width, FHeight = height;
  FPts = 0;
  return true;
}

void TFilterGraph::release() {
  avfilter_graph_free(&FGraph);
  FSource = FSink = nullptr;
  FWidth = FHeight = 0;
}
