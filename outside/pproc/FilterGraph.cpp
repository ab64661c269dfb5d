/*
 * Feeds planar pictures through a libavfilter graph and copies the result into the caller's
 * planes. Run keeps its graph between calls, so filters with memory see a continuing sequence, and
 * builds a new one only when the picture size changes or none exists. RunToEnd builds a graph for
 * its inputs alone, signals the end, keeps the last picture that comes out and then drops the
 * graph. Both go through make, which must succeed before push or the sink is used, since it is
 * what proves the library loaded and sets the source and sink.
 */
#include "outside/pproc/FilterGraph.h"

#include <algorithm>
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/macros.h>
#include <libavutil/video_enc_params.h>
#include <libavfilter/version_major.h>
}
#include "outside/pproc/PlaneCopy.h"
#include "platform/win32/NativeLibrary.h"

namespace {

// libavfilter is loaded when the first chain is made: it brings a long tail of libraries of its
// own (speech voices, GPU shader compilers) that playing without these filters never needs.
struct TAvFilterApi {
  // Types come from the headers' own declarations, so each pointer has the signature this was
  // compiled against.
  decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
  decltype(&avfilter_graph_free) graphFree = nullptr;
  decltype(&avfilter_graph_config) graphConfig = nullptr;
  decltype(&avfilter_graph_create_filter) createFilter = nullptr;
  decltype(&avfilter_graph_parse_ptr) parse = nullptr;
  decltype(&avfilter_get_by_name) byName = nullptr;
  decltype(&avfilter_inout_alloc) inoutAlloc = nullptr;
  decltype(&avfilter_inout_free) inoutFree = nullptr;
  decltype(&av_buffersrc_add_frame) addFrame = nullptr;
  decltype(&av_buffersink_get_frame) getFrame = nullptr;
};

// Null when the library or one of its calls is missing.
const TAvFilterApi* avFilter() {
  // Resolved once for the whole process; a failure is remembered too and not tried again.
  static const TAvFilterApi* const api = []() -> const TAvFilterApi* {
    // The file name carries the headers' major version, so a library with another binary interface
    // is not picked up. The handle is not closed, because the pointers are used until the process
    // ends.
    void* lib = dlopen("libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static TAvFilterApi a;
    const bool all = ResolveNativeSymbol(lib, "avfilter_graph_alloc", a.graphAlloc) &&
                     ResolveNativeSymbol(lib, "avfilter_graph_free", a.graphFree) &&
                     ResolveNativeSymbol(lib, "avfilter_graph_config", a.graphConfig) &&
                     ResolveNativeSymbol(lib, "avfilter_graph_create_filter", a.createFilter) &&
                     ResolveNativeSymbol(lib, "avfilter_graph_parse_ptr", a.parse) &&
                     ResolveNativeSymbol(lib, "avfilter_get_by_name", a.byName) &&
                     ResolveNativeSymbol(lib, "avfilter_inout_alloc", a.inoutAlloc) &&
                     ResolveNativeSymbol(lib, "avfilter_inout_free", a.inoutFree) &&
                     ResolveNativeSymbol(lib, "av_buffersrc_add_frame", a.addFrame) &&
                     ResolveNativeSymbol(lib, "av_buffersink_get_frame", a.getFrame);
    return all ? &a : nullptr;
  }();
  return api;
}

// Grey has just the luma plane; other formats are treated as three-plane 4:2:0.
int planesOf(AVPixelFormat format) { return format == AV_PIX_FMT_GRAY8 ? 1 : 3; }

void attachQuantisers(AVFrame* frame, int width, int height, const std::int8_t* table, int stride) {
  // Partly covered blocks count as whole: 720x576 gives 45x36, and a width of 100 gives 7. The
  // table must hold that many entries per row and rows.
  const int mbw = (width + 15) / 16, mbh = (height + 15) / 16;
  AVVideoEncParams* par = av_video_enc_params_create_side_data(frame, AV_VIDEO_ENC_PARAMS_MPEG2, unsigned(mbw * mbh));
  // Without the side data the picture still goes through, just with no quantisers.
  if (!par) return;
  // With a base of zero, each block's delta is its whole quantiser.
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
  // Timestamps count pictures in the source's 1/25 time base, so they keep rising for as long as
  // the graph lives.
  in->pts = FPts++;
  // Into the library's own padded buffers: its SIMD rows may read past the picture's width.
  bool ok = av_frame_get_buffer(in, 0) >= 0;
  if (ok) CopyPlanes420(src, srcStride, in->data, in->linesize, width, height, planesOf(FFormat));
  if (ok && qpTable) attachQuantisers(in, width, height, qpTable, qpStride);
  // On success the source takes over the picture's buffers and leaves the frame empty, so the free
  // below releases only the shell; on failure it releases the buffers as well.
  ok = ok && avFilter()->addFrame(FSource, in) >= 0;
  av_frame_free(&in);
  return ok;
}

bool TFilterGraph::Run(const std::uint8_t* const src[], const std::int32_t srcStride[], std::uint8_t* const dst[],
                       const std::int32_t dstStride[], int width, int height, const std::int8_t* qpTable, int qpStride) {
  if (width <= 0 || height <= 0) return false;
  // A remake discards whatever pictures the old graph's filters were holding.
  if ((width != FWidth || height != FHeight || !FGraph) && !make(width, height)) return false;
  if (!push(src, srcStride, width, height, qpTable, qpStride)) return false;
  AVFrame* out = av_frame_alloc();
  // A filter still waiting for input makes this fail, but the graph and the picture in it are kept
  // for the next call.
  const bool ok = out && avFilter()->getFrame(FSink, out) >= 0;
  // Copied at the input's size and format, so the chain must change neither.
  if (ok) CopyPlanes420(out->data, out->linesize, dst, dstStride, width, height, planesOf(FFormat));
  av_frame_free(&out);
  return ok;
}

bool TFilterGraph::RunToEnd(const std::vector<TFilterPicture>& inputs, std::uint8_t* const dst[],
                            const std::int32_t dstStride[], int width, int height) {
  // Made anew even at the same size, so no picture from an earlier call can affect this one.
  if (width <= 0 || height <= 0 || inputs.empty() || !make(width, height)) return false;
  bool ok = true;
  for (const TFilterPicture& p : inputs) ok = ok && push(p.planes, p.strides, width, height, nullptr, 0);
  // A null frame marks the end of the stream, which makes filters that look ahead give up what
  // they hold.
  ok = ok && avFilter()->addFrame(FSource, nullptr) >= 0;
  AVFrame* out = av_frame_alloc();
  AVFrame* last = av_frame_alloc();
  bool got = false;
  while (ok && out && last && avFilter()->getFrame(FSink, out) >= 0) {
    // av_frame_move_ref overwrites its target without releasing it, so the previous picture has to
    // be let go first.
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
  const TAvFilterApi* f = avFilter();
  if (!f || !(FGraph = f->graphAlloc())) return false;
  FGraph->nb_threads = 1;
  // For 720x576 in YUV420P: video_size=720x576:pix_fmt=0:time_base=1/25:pixel_aspect=1/1.
  const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                           ":pix_fmt=" + std::to_string(int(FFormat)) + ":time_base=1/25:pixel_aspect=1/1";
  bool ok = f->createFilter(&FSource, f->byName("buffer"), "in", args.c_str(), nullptr, FGraph) >= 0 &&
            f->createFilter(&FSink, f->byName("buffersink"), "out", nullptr, nullptr, FGraph) >= 0;
  if (ok) {
    AVFilterInOut* outputs = f->inoutAlloc();
    AVFilterInOut* inputs = f->inoutAlloc();
    ok = outputs && inputs;
    if (ok) {
      // Named from outside the chain: the source's output is the open end that feeds the chain's
      // "in", and the sink's input takes its "out". The names are duplicated because inoutFree
      // frees them.
      outputs->name = av_strdup("in"), outputs->filter_ctx = FSource, outputs->pad_idx = 0, outputs->next = nullptr;
      inputs->name = av_strdup("out"), inputs->filter_ctx = FSink, inputs->pad_idx = 0, inputs->next = nullptr;
      ok = f->parse(FGraph, FChain.c_str(), &inputs, &outputs, nullptr) >= 0 && f->graphConfig(FGraph, nullptr) >= 0;
    }
    // The parser updates both lists to the ends left unconnected, so they are freed here whether
    // or not it succeeded.
    f->inoutFree(&inputs);
    f->inoutFree(&outputs);
  }
  if (!ok) {
    release();
    return false;
  }
  // Recorded only once the graph is complete, so Run does not mistake a failed build for a usable
  // one.
  FWidth = width, FHeight = height;
  FPts = 0;
  return true;
}

void TFilterGraph::release() {
  // A graph exists only if the library loaded, so the call table is not null here. Freeing the
  // graph also frees its filters and clears FGraph; the source and sink pointers just need
  // resetting.
  if (FGraph) avFilter()->graphFree(&FGraph);
  FSource = FSink = nullptr;
  FWidth = FHeight = 0;
}
