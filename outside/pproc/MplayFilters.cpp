// The fast SPP, PP7 and film-grain entry points of libmplay over libavfilter: each handle is a
// one-filter graph (buffer, filter, sink) made for a picture size and remade when it changes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/video_enc_params.h>
}
#include "outside/pproc/PProcModules.h"
#include "outside/pproc/PlaneCopy.h"

namespace {

class TFilterGraph {
 public:
  TFilterGraph(std::string filter, AVPixelFormat format) : FFilter(std::move(filter)), FFormat(format) {}
  ~TFilterGraph() { release(); }

  // One picture through the filter; false when the graph cannot be made or gives nothing.
  bool Run(const std::uint8_t* const src[], const std::int32_t srcStride[], std::uint8_t* const dst[],
           const std::int32_t dstStride[], int width, int height, const std::int8_t* qpTable, int qpStride) {
    if (width <= 0 || height <= 0) return false;
    if ((width != FWidth || height != FHeight) && !make(width, height)) return false;
    AVFrame* in = av_frame_alloc();
    if (!in) return false;
    in->width = width, in->height = height, in->format = FFormat;
    in->pts = FPts++;
    const int planes = FFormat == AV_PIX_FMT_GRAY8 ? 1 : 3;
    // Into the library's own padded buffers: its SIMD rows may read past the picture's width.
    bool ok = av_frame_get_buffer(in, 0) >= 0;
    if (ok) CopyPlanes420(src, srcStride, in->data, in->linesize, width, height, planes);
    if (ok && qpTable) attachQuantisers(in, width, height, qpTable, qpStride);
    ok = ok && av_buffersrc_add_frame(FSource, in) >= 0;
    av_frame_free(&in);
    AVFrame* out = av_frame_alloc();
    ok = ok && out && av_buffersink_get_frame(FSink, out) >= 0;
    if (ok) CopyPlanes420(out->data, out->linesize, dst, dstStride, width, height, planes);
    av_frame_free(&out);
    return ok;
  }

 private:
  static void attachQuantisers(AVFrame* frame, int width, int height, const std::int8_t* table, int stride) {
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

  bool make(int width, int height) {
    release();
    FGraph = avfilter_graph_alloc();
    if (!FGraph) return false;
    FGraph->nb_threads = 1;
    const std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                             ":pix_fmt=" + std::to_string(int(FFormat)) + ":time_base=1/25:pixel_aspect=1/1";
    AVFilterContext* filter = nullptr;
    const auto at = FFilter.find('=');
    const std::string name = FFilter.substr(0, at), options = at == std::string::npos ? "" : FFilter.substr(at + 1);
    bool ok = avfilter_graph_create_filter(&FSource, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, FGraph) >= 0 &&
              avfilter_graph_create_filter(&filter, avfilter_get_by_name(name.c_str()), "fx", options.c_str(), nullptr, FGraph) >= 0 &&
              avfilter_graph_create_filter(&FSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, FGraph) >= 0 &&
              avfilter_link(FSource, 0, filter, 0) >= 0 && avfilter_link(filter, 0, FSink, 0) >= 0 &&
              avfilter_graph_config(FGraph, nullptr) >= 0;
    if (!ok) {
      release();
      return false;
    }
    FWidth = width, FHeight = height;
    return true;
  }

  void release() {
    avfilter_graph_free(&FGraph);
    FSource = FSink = nullptr;
    FWidth = FHeight = 0;
  }

  std::string FFilter;
  AVPixelFormat FFormat;
  AVFilterGraph* FGraph = nullptr;
  AVFilterContext* FSource = nullptr;
  AVFilterContext* FSink = nullptr;
  int FWidth = 0, FHeight = 0;
  std::int64_t FPts = 0;
};

// The deblockers keep two graphs: one with the forced quantiser, one reading the table.
struct TDeblocker {
  std::unique_ptr<TFilterGraph> forced, table;
};

void* deblockerOpen(const std::string& filter, const std::string& tableFilter) {
  auto* d = new TDeblocker;
  d->forced = std::make_unique<TFilterGraph>(filter, AV_PIX_FMT_YUV420P);
  d->table = std::make_unique<TFilterGraph>(tableFilter, AV_PIX_FMT_YUV420P);
  return d;
}

void deblockerPut(void* handle, const std::uint8_t* src[3], const std::int32_t srcStride[3], std::uint8_t* dst[3],
                  const std::int32_t dstStride[3], std::int32_t width, std::int32_t height, std::int32_t qp,
                  const std::int8_t* qpTable, std::int32_t qpStride) {
  auto* d = static_cast<TDeblocker*>(handle);
  if (!d) return;
  const bool forced = qp > 0 || !qpTable;
  // A filter that fails leaves the picture as it was.
  if (!(forced ? d->forced : d->table)->Run(src, srcStride, dst, dstStride, width, height, forced ? nullptr : qpTable, qpStride))
    CopyPlanes420(src, srcStride, dst, dstStride, width, height);
}

void deblockerClose(void* handle) { delete static_cast<TDeblocker*>(handle); }

void* fsppOpen(std::int32_t quality, std::int32_t qp, std::int32_t strength) {
  const std::string common = "fspp=quality=" + std::to_string(std::clamp(quality, 4, 5)) +
                             ":strength=" + std::to_string(std::clamp(strength, -15, 32));
  return deblockerOpen(common + ":qp=" + std::to_string(std::clamp(qp, 1, 64)), common + ":qp=0");
}

void* pp7Open(std::int32_t qp, std::int32_t mode) {
  const std::string m = ":mode=" + std::to_string(mode ? 1 : 2);  // soft, or medium
  return deblockerOpen("pp7=qp=" + std::to_string(std::clamp(qp, 1, 64)) + m, "pp7=qp=0" + m);
}

void* noiseInit(std::int32_t strength, std::int32_t uniform, std::int32_t temporal, std::int32_t quality,
                std::int32_t averaged, std::int32_t pattern) {
  (void)quality;
  std::string flags;
  for (auto [on, f] : {std::pair{temporal, "t"}, {uniform, "u"}, {averaged, "a"}, {pattern, "p"}})
    if (on) flags += (flags.empty() ? "" : "+") + std::string(f);
  std::string filter = "noise=alls=" + std::to_string(std::clamp(strength, 0, 100));
  if (!flags.empty()) filter += ":allf=" + flags;
  return new TFilterGraph(filter, AV_PIX_FMT_GRAY8);
}

void noiseProcess(void* generator, const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStride,
                  std::int32_t dstStride, std::int32_t width, std::int32_t height) {
  auto* g = static_cast<TFilterGraph*>(generator);
  const std::uint8_t* const s[1] = {src};
  std::uint8_t* const d[1] = {dst};
  if (g) g->Run(s, &srcStride, d, &dstStride, width, height, nullptr, 0);
}

void noiseDone(void* generator) { delete static_cast<TFilterGraph*>(generator); }

}  // namespace

void AddMplayFilterExports(VirtualModuleExports& exports) {
  exports["fspp_open"] = ExportAddress(fsppOpen);
  exports["fspp_put_image"] = ExportAddress(deblockerPut);
  exports["fspp_uninit"] = ExportAddress(deblockerClose);
  exports["pp7_open"] = ExportAddress(pp7Open);
  exports["pp7_put_image"] = ExportAddress(deblockerPut);
  exports["pp7_uninit"] = ExportAddress(deblockerClose);
  exports["mp_noise_init"] = ExportAddress(noiseInit);
  exports["mp_noise_process"] = ExportAddress(noiseProcess);
  exports["mp_noise_done"] = ExportAddress(noiseDone);
}
