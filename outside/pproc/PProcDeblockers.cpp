// The second deblocker ("nic_") and the XviD post-processor of PProcDLL over libpostproc's
// deblock and dering filters: nic as the plain deblockers with a threshold per direction, XviD
// as the accurate ones.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>
#include "codecs/postprocess/OutsideFilterRecords.h"
#include "outside/pproc/PProcModules.h"
#include "outside/pproc/PostprocPass.h"

namespace {

std::atomic<std::int32_t> GNicX{20}, GNicY{40};

// A filter of the mode text on luma, chroma or both ("" when on neither).
std::string filterText(const char* name, bool luma, bool chroma) {
  if (!luma && !chroma) return {};
  return std::string(name) + (chroma ? ":c" : ":y") + (luma ? "" : ":n");
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& p : parts)
    if (!p.empty()) text += (text.empty() ? "" : "/") + p;
  return text;
}

void nicSetParameter(std::int32_t hThr, std::int32_t vThr) {
  GNicX = std::clamp(hThr, 1, 255);
  GNicY = std::clamp(vThr, 1, 255);
}

void nicPostprocess(std::uint8_t* const planes[3], const std::int32_t strides[3], std::int32_t width, std::int32_t height,
                    const std::int8_t* qp, std::int32_t qpStride, std::int32_t flags) {
  if (!planes || !strides) return;
  // A higher threshold deblocks more: it is the filters' difference factor.
  thread_local TPostprocPass horizontal, vertical;
  const std::string h = filterText("hb", flags & 0x02, flags & 0x20), v = filterText("vb", flags & 0x01, flags & 0x10);
  if (!h.empty()) horizontal.Run(planes, strides, width, height, h + ":" + std::to_string(GNicX) + ":39", qp, qpStride);
  if (!v.empty()) vertical.Run(planes, strides, width, height, v + ":" + std::to_string(GNicY) + ":39", qp, qpStride);
}

void nicDering(std::uint8_t* plane, std::int32_t stride, std::int32_t width, std::int32_t height, const std::int8_t* qp,
               std::int32_t qpStride, std::int32_t chroma) {
  if (!plane) return;
  thread_local TPostprocPass pass;
  if (!chroma || !qp) {
    pass.RunPlane(plane, stride, width, height, "dr:y", qp, qpStride);
    return;
  }
  // A chroma plane's 16x16 blocks span two macroblocks each way; the table has the luma
  // picture's macroblocks only.
  const int cols = (width + 15) / 16, rows = (height + 15) / 16;
  const int lumaCols = (width * 2 + 15) / 16, lumaRows = (height * 2 + 15) / 16;
  std::vector<std::int8_t> table(std::size_t(cols) * std::size_t(rows));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      table[std::size_t(y * cols + x)] =
          qp[std::ptrdiff_t(std::min(2 * y, lumaRows - 1)) * qpStride + std::min(2 * x, lumaCols - 1)];
  pass.RunPlane(plane, stride, width, height, "dr:y", table.data(), cols);
}

void xvidInit(TXVIDPostProc* tables) {
  if (!tables) return;
  tables->deblockStrength = 128;  // the accurate deblockers' own difference factor
  tables->deringStrength = 1;
  tables->initialised = 1;
}

void xvidPostprocess(const TXVIDPostProc* tables, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v, std::int32_t stride,
                     const std::int8_t* qp, std::int32_t qpStride, std::int32_t mbWidth, std::int32_t mbHeight,
                     std::int32_t flags) {
  if (!tables || !tables->initialised || !y || !u || !v || mbWidth <= 0 || mbHeight <= 0) return;
  const bool by = flags & kXvidDeblockY, buv = flags & kXvidDeblockUV;
  const std::string thresholds = ":" + std::to_string(tables->deblockStrength) + ":7";
  const std::string ha = filterText("ha", by, buv), va = filterText("va", by, buv);
  const std::string mode = joined({ha.empty() ? ha : ha + thresholds, va,
                                   filterText("dr", flags & kXvidDeringY, flags & kXvidDeringUV)});
  if (mode.empty()) return;
  thread_local TPostprocPass pass;
  std::uint8_t* const planes[3] = {y, u, v};
  const std::int32_t strides[3] = {stride, stride / 2, stride / 2};
  pass.Run(planes, strides, mbWidth * 16, mbHeight * 16, mode, qp, qpStride);
}

}  // namespace

void AddPProcDeblockerExports(VirtualModuleExports& exports) {
  exports["nic_setparamater"] = ExportAddress(nicSetParameter);
  exports["nic_postprocess"] = ExportAddress(nicPostprocess);
  exports["nic_dering"] = ExportAddress(nicDering);
  exports["init_postproc"] = ExportAddress(xvidInit);
  exports["image_postproc"] = ExportAddress(xvidPostprocess);
}
