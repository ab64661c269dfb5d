// The fast SPP, PP7 and film-grain entry points of libmplay over libavfilter: each handle is a
// one-filter graph (buffer, filter, sink) made for a picture size and remade when it changes.
#include <algorithm>
#include <memory>
#include <string>
#include "outside/pproc/FilterGraph.h"
#include "outside/pproc/PProcModules.h"
#include "outside/pproc/PlaneCopy.h"

namespace {

// The deblockers keep two graphs: one with the forced quantiser, one reading the table.
struct TDeblocker {
  // Both graphs live as long as the handle, so switching between forced and table quantisers from
  // picture to picture needs no new open.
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
  // The table graph runs only when qp is 0 or less and a table is given. With qp 0 and no table
  // the forced graph runs, and its own quantiser was clamped to at least 1 at open.
  const bool forced = qp > 0 || !qpTable;
  // A filter that fails leaves the picture as it was.
  if (!(forced ? d->forced : d->table)->Run(src, srcStride, dst, dstStride, width, height, forced ? nullptr : qpTable, qpStride))
    CopyPlanes420(src, srcStride, dst, dstStride, width, height);
}

// Serves the handles of both deblockers, as both opens return a TDeblocker; a null handle is
// accepted.
void deblockerClose(void* handle) { delete static_cast<TDeblocker*>(handle); }

// The forced text never says qp=0, because that is what marks the table graph. For example quality
// 7, qp 0, strength 40 gives "fspp=quality=5:strength=32:qp=1" for forced and the same text ending
// in ":qp=0" for table.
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
  // Only the first pair names its type; it fixes the element type for the bare braces after it.
  // Temporal and averaged together give "t+a".
  for (auto [on, f] : {std::pair{temporal, "t"}, {uniform, "u"}, {averaged, "a"}, {pattern, "p"}})
    if (on) flags += (flags.empty() ? "" : "+") + std::string(f);
  std::string filter = "noise=alls=" + std::to_string(std::clamp(strength, 0, 100));
  // With no flag set the allf option is left out altogether, so the text is just "noise=alls=20"
  // for a strength of 20.
  if (!flags.empty()) filter += ":allf=" + flags;
  return new TFilterGraph(filter, AV_PIX_FMT_GRAY8);
}

void noiseProcess(void* generator, const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStride,
                  std::int32_t dstStride, std::int32_t width, std::int32_t height) {
  auto* g = static_cast<TFilterGraph*>(generator);
  // The graph takes arrays of planes and strides; a grey picture has one plane, so one-element
  // arrays and the addresses of the two stride parameters will do.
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
